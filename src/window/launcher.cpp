// SPDX-License-Identifier: MIT
#include "window/launcher.h"

#include "runtime/windowmanager.h"
#include "startup/quietdescription.h"
#include "window/artwork.h"
#include "window/tavola.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

namespace quinzetta {

Launcher::Launcher(Game& game)
    : game_(game) {
    // The window is built and filled in before it is shown.
    keepHiddenWindowsQuiet();
    // Its pictures of fixed size are drawn while the name dialog waits (the first drawing
    // loads the SVG engine too); its buttons' once the player is named, since their sizes
    // depend on a face the name dialog does not need. The first start once the event loop
    // runs, the name dialog made, so that their drawing never holds up the dialog's making
    // (the threads share the GUI's heap).
    const qreal ratio = qApp->devicePixelRatio();
    QTimer::singleShot(
        0, this, [ratio] { Artwork::drawAhead([ratio] { return Tavola::fixedArtwork(ratio); }); });
    // The window is built once the player has a name, while the greeting is read: once the
    // greeting is on screen, so that nothing of the window (its faces, its artwork) delays
    // the first dialogs, and before it is answered, so that the window then only has to be
    // shown. A greeting answered sooner builds it then.
    connect(&game_, &Game::greetingOpened, this, [this, ratio] {
        Artwork::drawAhead([ratio] { return declaredButtonPictures(ratio); });
        greeting_ = QApplication::activeModalWidget();
        if (greeting_)
            greeting_->installEventFilter(this);
        else
            build();
    });
    connect(&game_, &Game::playerNamed, this, &Launcher::build);
    connect(&game_, &Game::startedUp, this, [this] {
        if (!window_)
            return;
        window_->showMaximized();
        // Maximized means the whole screen, even where no window manager gives it.
        if (!windowManagerRunning())
            window_->setGeometry(window_->screen()->availableGeometry());
        // Without a window manager nothing else would give the window the keyboard, nor
        // the activation that poses the first question.
        window_->activateWindow();
    });
    // Once the old window has finished with the restart's dialogs.
    connect(&game_, &Game::restarting, this, &Launcher::start, Qt::QueuedConnection);
}

Launcher::~Launcher() {
    delete window_;
}

bool Launcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == greeting_ && event->type() == QEvent::Paint) {
        greeting_->removeEventFilter(this);
        greeting_ = nullptr;
        QTimer::singleShot(0, this, &Launcher::build); // once the drawing is on screen
    }
    return QObject::eventFilter(watched, event);
}

void Launcher::build() {
    if (window_)
        return;
    if (greeting_)
        greeting_->removeEventFilter(this);
    greeting_ = nullptr;
    // Whether a screen reader runs, asked of the desktop without waiting, while the greeting
    // is read: answered long before the first question. The window follows it.
    ScreenReaderWatch::start();
    window_ = new Tavola(game_);
    window_->ensurePolished(); // its pictures and cursors, before it is shown
    emit windowMade(window_);
}

Tavola* Launcher::window() const {
    return window_;
}

void Launcher::start() {
    if (window_) {
        window_->hide();
        window_->deleteLater();
        window_ = nullptr;
    }
    game_.start();
}

} // namespace quinzetta
