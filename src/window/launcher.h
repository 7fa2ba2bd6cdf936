// SPDX-License-Identifier: MIT
// Keeps one game window going: the first, and a fresh one after each restart.
#pragma once

#include "runtime/services.h"

#include <QObject>
#include <QPointer>

namespace quinzetta {

class Tavola;

class Launcher final : public QObject {
    Q_OBJECT
public:
    explicit Launcher(Services& services);
    ~Launcher() override;

    // Builds a window, runs its start-up and shows it maximized.
    void start();
    Tavola* window() const { return window_; }

private:
    Services& services_;
    QPointer<Tavola> window_;
};

} // namespace quinzetta
