#include "cli.h"
#include "commandline.h"
#include "core/store/database.h"
#include "gui/app/appearance.h"
#include "gui/app/mainwindow.h"
#include "gui/app/messages.h"
#include "gui/app/qttranslations.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <variant>

int main(int argc, char* argv[]) {
    // An export, the help and the version draw no window, so they need no display; without any display
    // the command line is still answered and a window is refused with a message.
    const bool headless = tavolin::noDisplayNamed();
    if ((headless || tavolin::exportRequested(argc, argv) || tavolin::textOnlyRequest(argc, argv)) &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavolin::applyAppearance(app);
    tavolin::installQtKoreanTranslations(app);
    app.setApplicationVersion(QStringLiteral(TAVOLIN_VERSION));

    const std::variant<int, QString> answer = tavolin::answerCommandLine(app.arguments());
    if (const int* exitCode = std::get_if<int>(&answer))
        return *exitCode;
    const QString path = std::get<QString>(answer);

    if (headless) {
        tavolin::printError(
            QStringLiteral("화면(디스플레이)이 없어 창을 열 수 없습니다. 명령줄 기능은 tavolin --help를 "
                           "보십시오."));
        return 1;
    }
    // A server's address is passed on as given; a file's is made absolute.
    const bool server = tavolin::isServerLocation(path.toStdString());
    const QString absolutePath = server ? path : QFileInfo(path).absoluteFilePath();
    const bool newFile = !server && !QFileInfo::exists(absolutePath);
    tavolin::MainWindow window(absolutePath);
    if (window.startupFailed())
        return 1;
    window.showMaximized();
    if (newFile) // said once the window is up, so that the message stands over it
        QTimer::singleShot(0, &window,
                           [&window, absolutePath] { tavolin::reportNewDataFile(&window, absolutePath); });
    return app.exec();
}
