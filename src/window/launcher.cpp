// SPDX-License-Identifier: MIT
#include "window/launcher.h"

#include "window/tavola.h"

namespace quinzetta {

Launcher::Launcher(Services& services)
    : services_(services) {
}

Launcher::~Launcher() {
    delete window_;
}

void Launcher::start() {
    auto* window = new Tavola(services_);
    window_ = window;
    connect(
        window, &Tavola::restartRequested, this,
        [this, window] {
            window->hide();
            window->deleteLater();
            start();
        },
        Qt::QueuedConnection);
    window->startUp();
    window->showMaximized();
}

} // namespace quinzetta
