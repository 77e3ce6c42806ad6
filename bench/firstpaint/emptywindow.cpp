// The yardstick of the first-paint probe: an empty Qt 6 main window, shown maximized as Tavolin's is.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.show();
    return app.exec();
}
