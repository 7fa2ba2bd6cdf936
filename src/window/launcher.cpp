// SPDX-License-Identifier: MIT
#include "window/launcher.h"

#include "runtime/windowmanager.h"
#include "window/tavola.h"

#include <QScreen>

namespace quinzetta {

Launcher::Launcher(Game& game)
    : game_(game) {
    // The window is built once the start-up dialogs have a name: nothing of it (its faces,
    // its artwork) then delays the first dialog.
    connect(&game_, &Game::playerNamed, this, [this] {
        window_ = new Tavola(game_);
        emit windowMade(window_);
    });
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
