// SPDX-License-Identifier: MIT
// A bare Qt Widgets program showing the game's three first windows in turn, with Qt's own
// widgets and nothing else: a one-line question for the name, a message, then a maximized
// window with a menu bar, a question and an answer box. The game's start to its first question is
// measured against it.
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0); // as steady as the game's, so the window settles
    const QString title = QStringLiteral("Quinzetta del 5");
    const QString name = QInputDialog::getText(nullptr, title, QStringLiteral("Come ti chiami?"));
    QMessageBox::information(nullptr, title,
                             name + QStringLiteral(" vediamo se sei un vero campione"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Giochiamo con la quinzetta del 5"));
    window.menuBar()->addMenu(title)->addAction(QStringLiteral("La tabellina del 5 per giocare"));
    window.menuBar()->addAction(QStringLiteral("nuovo"));
    auto* surface = new QWidget;
    window.setCentralWidget(surface);
    auto* layout = new QVBoxLayout(surface);
    layout->addWidget(new QLabel(QStringLiteral("5 X 7 =")));
    auto* answer = new QLineEdit;
    layout->addWidget(answer);
    window.showMaximized();
    answer->setFocus();
    return app.exec();
}
