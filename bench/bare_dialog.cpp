// SPDX-License-Identifier: MIT
// A bare Qt Widgets program whose first window is a one-line question, like the game's name
// dialog: the least any program pays to show text, for comparison.
#include <QApplication>
#include <QInputDialog>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QInputDialog dialog;
    dialog.setLabelText(QStringLiteral("Come ti chiami?"));
    dialog.show();
    return app.exec();
}
