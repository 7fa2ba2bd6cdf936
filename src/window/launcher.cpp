#include "window/launcher.h"

#include "window/tavola.h"

namespace quinzetta {

Launcher::Launcher(Services& services)
    : services_(services) {
}

Launcher::~Launcher() {
    delete window_;
}

void Launcher::Start() {
    auto* window = new Tavola(services_);
    window_ = window;
    connect(
        window, &Tavola::restartRequested, this,
        [this, window] {
            window->hide();
            window->deleteLater();
            Start();
        },
        Qt::QueuedConnection);
    window->StartUp();
    window->showMaximized();
}

} // namespace quinzetta
