#include "app/appearance.h"
#include "app/mainwindow.h"
#include "app/messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tavolin::applyAppearance(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavolin - 말 사양 관리"));
    parser.addHelpOption();
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("사용할 데이터 파일 (기본: 프로그램 폴더의 horse.db)"),
        QStringLiteral("FILE"));
    parser.addOption(databaseOption);
    parser.process(app);

    const QString path = parser.isSet(databaseOption) ? parser.value(databaseOption) : defaultDatabasePath();

    tavolin::MainWindow window(QFileInfo(path).absoluteFilePath());
    if (window.startupFailed())
        return 1;
    window.showMaximized();
    return app.exec();
}
