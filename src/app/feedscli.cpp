#include "feedscli.h"
#include "commandline.h"

#include "core/clock.h"
#include "core/csv.h"
#include "core/feeds/feedcsv.h"
#include "core/store/backup.h"
#include "core/store/database.h"
#include "core/store/filelock.h"
#include "core/store/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace tavolin {

namespace {

void printLine(std::FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
}

// A name from the file as a message repeats it: a long one is cut.
QString shown(const std::string& name) {
    return QString::fromStdString(textForMessage(name));
}

} // namespace

int exportFeedsCsv(const QString& databasePath, const QString& csvPath) {
    if (dataFileMissing(databasePath)) {
        printLine(stderr, QStringLiteral("데이터 파일이 없습니다: %1").arg(shownDatabase(databasePath)));
        return 1;
    }
    std::string csv;
    try {
        auto db = openForReading(databasePath.toStdString());
        csv = writeFeedCatalogueCsv(readFeedCatalogue(*db));
    } catch (const StoreError& error) {
        printLine(stderr, cannotReadMessage(databasePath, QString::fromStdString(error.what())));
        return 1;
    }
    return writeExportFile(csv, csvPath);
}

int exportFeedsTemplate(const QString& csvPath) {
    return writeExportFile(writeFeedTemplateCsv(), csvPath);
}

int importFeedsCsv(const QString& databasePath, const QString& csvPath) {
    QFile input(csvPath);
    if (!input.open(QIODevice::ReadOnly)) {
        printLine(
            stderr,
            QStringLiteral("CSV 파일을 열 수 없습니다: %1\n원인: %2").arg(csvPath, input.errorString()));
        return 1;
    }
    const QByteArray bytes = input.readAll();
    const ImportedFeedFile imported = readFeedImportCsv(std::string_view(bytes.constData(), bytes.size()));
    if (!imported.error.empty()) {
        printLine(stderr,
                  QStringLiteral("사료 목록을 읽을 수 없습니다. 아무것도 저장하지 않았습니다: %1\n원인: %2")
                      .arg(csvPath, QString::fromStdString(imported.error)));
        return 1;
    }

    // The same lock the window takes: a file another program has open is not written. A server stable
    // takes none: its writes are transactions among the others'.
    const bool server = isServerLocation(databasePath.toStdString());
    std::optional<FileLock> lock;
    if (!server)
        lock.emplace(lockPathFor(databasePath.toStdString()), databasePath.toStdString());
    if (lock && lock->result() != FileLock::Result::Locked) {
        printLine(stderr,
                  lock->result() == FileLock::Result::HeldElsewhere
                      ? QStringLiteral("다른 Tavolin 프로그램이 이 데이터 파일을 사용하고 있습니다: %1")
                            .arg(shownDatabase(databasePath))
                      : QStringLiteral("데이터 파일의 폴더에 잠금 파일을 만들 수 없습니다: %1")
                            .arg(shownDatabase(databasePath)));
        return 1;
    }
    try {
        // As at start-up: today's backup before an older file is migrated.
        auto db = openStore(databasePath.toStdString(), [](Database& file) {
            try {
                dailyBackup(file, today());
            } catch (const std::exception&) {
                // The import still runs in one transaction; the window reports a failed backup.
            }
        });
        const auto plan = planFeedImport(imported, readFeedCatalogue(*db));
        QStringList refused;
        for (const auto& row : plan) {
            if (row.status == ImportRowStatus::Refused)
                refused << QStringLiteral("%1행 (%2): %3")
                               .arg(row.row)
                               .arg(shown(row.name), QString::fromStdString(row.reason));
            else if (row.status == ImportRowStatus::SameName)
                refused << QStringLiteral(
                               "%1행 (%2): 같은 이름의 사료가 이미 있습니다 (명령줄에서는 새 이름만 "
                               "가져옵니다).")
                               .arg(row.row)
                               .arg(shown(row.name));
        }
        if (!refused.isEmpty()) {
            printLine(stderr, QStringLiteral("가져올 수 없는 행이 있어 아무것도 저장하지 않았습니다.\n%1")
                                  .arg(refused.join(QLatin1Char('\n'))));
            return 1;
        }
        const FeedImportResult result = applyFeedImport(*db, plan, SameNameChoice::Skip);
        printLine(stdout,
                  QStringLiteral("새 사료 %1종을 가져왔습니다 (이미 같은 값으로 있는 사료 %2종은 그대로 "
                                 "두었습니다).")
                      .arg(result.added)
                      .arg(result.unchanged));
        return 0;
    } catch (const StoreError& error) {
        printLine(stderr,
                  QStringLiteral("사료 목록을 저장하지 못했습니다. 아무것도 바뀌지 않았습니다: %1\n원인: %2")
                      .arg(shownDatabase(databasePath), QString::fromStdString(error.what())));
        return 1;
    }
}

} // namespace tavolin
