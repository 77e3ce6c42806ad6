#include "app/appearance.h"
#include "app/mainwindow.h"
#include "app/messages.h"
#include "reports/feedreport.h"
#include "store/database.h"
#include "store/schema.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <string_view>

namespace {

// horse.db beside the program; where that folder cannot be written (an installed program), the user's
// application-data folder.
QString defaultDatabasePath() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable())
        return QDir(programFolder).filePath(QStringLiteral("horse.db"));
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    return QDir(dataFolder).filePath(QStringLiteral("horse.db"));
}

constexpr std::string_view kExportFeedReport = "export-feed-report";

bool exportRequested(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with("--") && argument.substr(2).starts_with(kExportFeedReport))
            return true;
    }
    return false;
}

void printError(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// Writes the feed nutrient report of the database at `databasePath` to `pdfPath` without opening a window;
// the database is only read. Gives the program's exit code.
int exportFeedReport(const QString& databasePath, const QString& pdfPath) {
    if (!QFileInfo(databasePath).isFile()) {
        printError(QStringLiteral("데이터 파일이 없습니다: %1").arg(databasePath));
        return 1;
    }
    try {
        tavolin::Database db(databasePath.toStdString(), tavolin::Database::Mode::ReadOnly);
        tavolin::validateSchema(db);
        QString error;
        if (!tavolin::exportFeedReportPdf(db, pdfPath, &error)) {
            printError(error);
            return 1;
        }
    } catch (const tavolin::StoreError& error) {
        printError(QStringLiteral("데이터 파일을 읽을 수 없습니다: %1\n원인: %2")
                       .arg(databasePath, QString::fromStdString(error.what())));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // An export draws no window, so it needs no display.
    if (exportRequested(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavolin::applyAppearance(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavolin - 말 사양 관리"));
    parser.addHelpOption();
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("사용할 데이터 파일 (기본: 프로그램 폴더의 horse.db)"),
        QStringLiteral("FILE"));
    parser.addOption(databaseOption);
    const QCommandLineOption exportOption(
        QString::fromLatin1(kExportFeedReport.data(), kExportFeedReport.size()),
        QStringLiteral("등록 사료 영양소 보고서를 PDF 파일로 저장하고 마칩니다"), QStringLiteral("PDF"));
    parser.addOption(exportOption);
    parser.process(app);

    const QString path = parser.isSet(databaseOption) ? parser.value(databaseOption) : defaultDatabasePath();
    if (parser.isSet(exportOption))
        return exportFeedReport(path, parser.value(exportOption));

    tavolin::MainWindow window(QFileInfo(path).absoluteFilePath());
    if (window.startupFailed())
        return 1;
    window.showMaximized();
    return app.exec();
}
