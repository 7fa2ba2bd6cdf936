// SPDX-License-Identifier: MIT
// A bare program that shows the game's window with none of the game: the same dialogs
// (Qt's own, answered in turn), then the same 25 controls with the same faces and halos, the
// same style and menu bar, but no pictures, no clock and no rules. It paints as the game
// does: the button-face colour first, then, when the window first becomes active, the
// gradient and the question. The game's start to its first question is measured against it.
#include "window/controls.h"
#include "window/picturebutton.h"
#include "window/surface.h"

#include <QApplication>
#include <QEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>

#include <optional>

namespace {

using namespace quinzetta;

class SameWindow final : public QMainWindow {
public:
    SameWindow() {
        setWindowTitle(QStringLiteral("Giochiamo con la quinzetta del 5"));
        QMenuBar* bar = menuBar();
        bar->addMenu(QStringLiteral("Quinzetta del 5"))
            ->addAction(QStringLiteral("La tabellina del 5 per giocare"));
        bar->addAction(QStringLiteral("Software libero, licenza MIT"));
        bar->addAction(QStringLiteral("Scrivici: vedi il file README"));
        bar->addAction(QStringLiteral("nuovo"));
        surface_ = new Surface(this);
        setCentralWidget(surface_);
        controls_ = buildControls(surface_);
        for (QPushButton* button : {controls_.nextButton, controls_.exitButton}) {
            if (auto* pictured = dynamic_cast<PictureButton*>(button))
                pictured->setPictures({}, {}, {}); // no pictures
        }
        for (QLabel* label : controls_.autoSized)
            label->resize(label->sizeHint());
    }

protected:
    void changeEvent(QEvent* event) override {
        QMainWindow::changeEvent(event);
        if (event->type() != QEvent::ActivationChange || !isActiveWindow() || asked_)
            return;
        asked_ = true; // the first question, as the game poses it
        controls_.firstFactor->setText(QStringLiteral("5"));
        controls_.secondFactor->setText(QStringLiteral("7"));
        for (QLabel* label : {controls_.firstFactor, controls_.secondFactor})
            label->resize(label->sizeHint());
        surface_->paintGradient(0);
        controls_.answerBox->setFocus();
    }

private:
    Surface* surface_ = nullptr;
    Controls controls_;
    bool asked_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setCursorFlashTime(0); // as steady as the game's, so the window settles
    const QString title = QStringLiteral("Quinzetta del 5");
    // --built-first: the window built before the name dialog, as the game once did.
    std::optional<SameWindow> window;
    const bool builtFirst = argc > 1 && QByteArray(argv[1]) == "--built-first";
    if (builtFirst)
        window.emplace();
    const QString name = QInputDialog::getText(nullptr, title, QStringLiteral("Come ti chiami?"));
    QMessageBox::information(nullptr, title,
                             u' ' + name + QStringLiteral(" vediamo se sei un vero campione  "));
    if (!builtFirst)
        window.emplace();
    window->showMaximized();
    window->activateWindow();
    return app.exec();
}
