// SPDX-License-Identifier: MIT
// The smallest Qt Widgets program that shows a window, maximized like the game's: what the
// game is compared with.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.showMaximized();
    return app.exec();
}
