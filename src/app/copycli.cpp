#include "copycli.h"

#include "commandline.h"
#include "core/clock.h"
#include "core/store/backup.h"
#include "core/store/copystable.h"
#include "core/store/database.h"
#include "core/store/filelock.h"
#include "core/store/schema.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <optional>

namespace tavolin {

int copyData(const QString& fromLocation, const QString& toLocation) {
    const std::string source = fromLocation.toStdString();
    const std::string target = toLocation.toStdString();
    // What messages name: a server's address without its password.
    const QString from = QString::fromStdString(shownLocation(source));
    const QString to = QString::fromStdString(shownLocation(target));
    const bool targetIsServer = isServerLocation(target);
    // A target file is locked as the window locks it: one another program has open is not written.
    std::optional<FileLock> lock;
    if (!targetIsServer) {
        lock.emplace(lockPathFor(target), target);
        if (lock->result() != FileLock::Result::Locked) {
            printError(
                lock->result() == FileLock::Result::HeldElsewhere
                    ? QStringLiteral("다른 Tavolin 프로그램이 이 데이터 파일을 사용하고 있습니다: %1").arg(to)
                    : QStringLiteral("데이터 파일의 폴더에 잠금 파일을 만들 수 없습니다: %1").arg(to));
            return 1;
        }
    }
    std::unique_ptr<Database> reading;
    try {
        reading = openForReading(source);
    } catch (const StoreError& error) {
        printError(QStringLiteral("복사할 데이터를 읽을 수 없습니다: %1\n원인: %2")
                       .arg(from, QString::fromStdString(error.what())));
        return 1;
    }

    const bool newFile = !targetIsServer && !QFileInfo::exists(toLocation);
    StableCopy copy;
    try {
        // A server database without a stable gets one first (tables and roles), as --create-data-file
        // makes it; a new file is made by opening it.
        if (targetIsServer)
            createServerStable(target);
        std::string backupFailure;
        const auto backup = backupBeforeMigration(today(), backupFailure);
        std::unique_ptr<Database> writing = openStore(target, [&](Database& file) {
            if (!newFile && !targetIsServer)
                backup(file);
        });
        copy = copyStable(*reading, *writing);
        if (!backupFailure.empty())
            printError(QStringLiteral("오늘의 백업 파일을 만들지 못했습니다: %1\n원인: %2")
                           .arg(QString::fromStdString(backupFolder(target)),
                                QString::fromStdString(backupFailure)));
    } catch (const StoreError& error) {
        if (newFile)
            QFile::remove(toLocation);
        printError(
            QStringLiteral("데이터를 복사하지 못했습니다. 대상에는 아무것도 쓰지 않았습니다: %1\n원인: %2")
                .arg(to, QString::fromStdString(error.what())));
        return 1;
    }
    if (!copy.refusal.empty()) {
        printError(
            QStringLiteral("대상에 이미 사용자의 데이터가 있어 복사하지 않았습니다: %1\n대상에 있는 것: %2")
                .arg(to, QString::fromStdString(copy.refusal)));
        return 1;
    }
    QString counts;
    for (const CopiedTable& table : copy.tables)
        counts +=
            QStringLiteral("%1%2 %3건")
                .arg(counts.isEmpty() ? QString() : QStringLiteral(", "), QString::fromStdString(table.table))
                .arg(table.rows);
    std::fputs(QStringLiteral("복사했습니다: %1 → %2\n%3\n").arg(from, to, counts).toUtf8().constData(),
               stdout);
    return 0;
}

} // namespace tavolin
