#include "commandline.h"

#include "core/clock.h"
#include "core/filewrite.h"
#include "core/store/backup.h"
#include "core/store/database.h"
#include "core/store/filelock.h"
#include "core/store/refresh.h"
#include "core/store/schema.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <string_view>

namespace tavolin {

namespace {

void printLine(std::FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
}

// QCommandLineParser writes its headings in English, or in Korean when Qt's translations are installed;
// the help is the same either way. The options' own texts are Korean already.
QString koreanHelpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    const qsizetype firstLineEnd = text.indexOf(QLatin1Char('\n'));
    // The first line is "<Usage>: <program> <[options]> <arguments>": rewritten with the program's name.
    const QString program = QCoreApplication::arguments().value(0);
    const QString usage = text.left(firstLineEnd);
    const qsizetype programAt = usage.indexOf(program);
    QStringList rest = usage.mid(programAt + program.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!rest.isEmpty())
        rest.removeFirst(); // "[options]"
    rest.prepend(QStringLiteral("[옵션]"));
    text.replace(
        0, firstLineEnd,
        QStringLiteral("사용법: %1 %2").arg(QFileInfo(program).fileName(), rest.join(QLatin1Char(' '))));
    text.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\n옵션:\n"));
    text.replace(QStringLiteral("\nArguments:\n"), QStringLiteral("\n인자:\n"));
    return text;
}

// One Korean line for what the parser found wrong.
QString commandLineError(const QCommandLineParser& parser, const QStringList& arguments) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        QStringList shown;
        for (const QString& name : unknown)
            shown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        return QStringLiteral("알 수 없는 옵션입니다: %1 (옵션 목록: tavolin --help)")
            .arg(shown.join(QStringLiteral(", ")));
    }
    // The parser's text is English or, with Qt's translations, Korean; only the option it quotes is used:
    // given as "--name=value" the option takes no value, otherwise its value is missing.
    const auto quoted = QRegularExpression(QStringLiteral("'([^']+)'")).match(parser.errorText());
    if (quoted.hasMatch()) {
        const QString option = quoted.captured(1);
        for (const QString& argument : arguments)
            if (argument.startsWith(option + QLatin1Char('=')))
                return QStringLiteral("%1 옵션은 값을 받지 않습니다 (tavolin --help)").arg(option);
        return QStringLiteral("%1 옵션 다음에 값이 없습니다 (tavolin --help)").arg(option);
    }
    return QStringLiteral("명령줄을 읽을 수 없습니다 (tavolin --help)");
}

} // namespace

bool textOnlyRequest(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "-h" || argument == "--help" || argument == "-v" || argument == "--version" ||
            argument == "--create-data-file")
            return true;
    }
    return false;
}

bool noDisplayNamed() {
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void addHelpAndVersionOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("이 도움말을 보이고 마칩니다")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("프로그램 판(버전)을 보이고 마칩니다")));
}

std::optional<int> readCommandLine(QCommandLineParser& parser, const QStringList& arguments) {
    if (!parser.parse(arguments)) {
        printLine(stderr, QStringLiteral("tavolin: ") + commandLineError(parser, arguments));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(koreanHelpText(parser).toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        printLine(stdout, QStringLiteral("Tavolin %1").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

namespace {

// A server stable has no lock (several programs share it) and no backup beside it (its administrator
// keeps those); an older layout is brought up to date by openStore as on a file.
int createStableOnServer(const QString& uri) {
    const QString shown = shownDatabase(uri);
    bool made = false;
    try {
        made = createServerStable(uri.toStdString());
        openStore(uri.toStdString());
    } catch (const StoreError& error) {
        printLine(stderr, QStringLiteral("서버의 데이터베이스를 열 수 없습니다: %1\n원인: %2")
                              .arg(shown, QString::fromStdString(error.what())));
        return 1;
    }
    printLine(stdout, made ? QStringLiteral("서버의 데이터베이스에 새 목장을 만들었습니다: %1").arg(shown)
                           : QStringLiteral("서버의 데이터베이스에 목장이 이미 있습니다: %1").arg(shown));
    return 0;
}

} // namespace

bool dataFileMissing(const QString& path) {
    return !isServerLocation(path.toStdString()) && !QFileInfo(path).isFile();
}

QString shownDatabase(const QString& path) {
    return QString::fromStdString(shownLocation(path.toStdString()));
}

QString cannotReadMessage(const QString& path, const QString& cause) {
    return QStringLiteral("%1을 읽을 수 없습니다: %2\n원인: %3")
        .arg(isServerLocation(path.toStdString()) ? QStringLiteral("서버의 목장")
                                                  : QStringLiteral("데이터 파일"),
             shownDatabase(path), cause);
}

int createDataFile(const QString& path) {
    if (isServerLocation(path.toStdString()))
        return createStableOnServer(path);
    // The same lock the window takes: a file another program has open is not touched.
    FileLock lock(lockPathFor(path.toStdString()), path.toStdString());
    if (lock.result() != FileLock::Result::Locked) {
        printLine(
            stderr,
            lock.result() == FileLock::Result::HeldElsewhere
                ? QStringLiteral("다른 Tavolin 프로그램이 이 데이터 파일을 사용하고 있습니다: %1").arg(path)
                : QStringLiteral("데이터 파일의 폴더에 잠금 파일을 만들 수 없습니다: %1").arg(path));
        return 1;
    }
    const bool existed = QFileInfo::exists(path);
    // As at the window's start: today's backup before an older file is migrated (a new file needs none).
    std::string backupFailure;
    const auto backup = backupBeforeMigration(today(), backupFailure);
    try {
        openStore(path.toStdString(), [&](Database& file) {
            if (existed)
                backup(file);
        });
    } catch (const StoreError& error) {
        printLine(stderr, QStringLiteral("데이터 파일을 열 수 없습니다: %1\n원인: %2")
                              .arg(path, QString::fromStdString(error.what())));
        return 1;
    }
    if (!backupFailure.empty())
        printLine(stderr, QStringLiteral("오늘의 백업 파일을 만들지 못했습니다: %1\n원인: %2")
                              .arg(QString::fromStdString(backupFolder(path.toStdString())),
                                   QString::fromStdString(backupFailure)));
    printLine(stdout, existed ? QStringLiteral("데이터 파일이 이미 있습니다: %1").arg(path)
                              : QStringLiteral("새 데이터 파일을 만들었습니다: %1").arg(path));
    return 0;
}

void printError(const QString& text) {
    printLine(stderr, text);
}

int writeExportFile(const std::string& content, const QString& path) {
    try {
        writeFileWhole(QFile::encodeName(path).toStdString(), content);
    } catch (const FileWriteError& error) {
        printError(QString::fromUtf8(error.what()));
        return 1;
    }
    return 0;
}

std::unique_ptr<Database> copyWithTodaysAges(Database& file) {
    std::unique_ptr<Database> copy = copyIntoMemory(file);
    const RefreshResult refreshed = refreshHorseAges(*copy, today());
    if (!refreshed.skipped.empty()) {
        QStringList numbers;
        for (const auto number : refreshed.skipped)
            numbers << QString::number(number);
        printError(QStringLiteral("생년월일이나 분만일이 올바른 날짜가 아닌 개체는 월령과 사양단계를 "
                                  "저장된 그대로 썼습니다. 해당 개체 번호: %1")
                       .arg(numbers.join(QStringLiteral(", "))));
    }
    return copy;
}

} // namespace tavolin
