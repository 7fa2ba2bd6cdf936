// The smallest Qt Widgets program that shows a window: what the game is compared with.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(320, 200);
    window.show();
    return app.exec();
}
