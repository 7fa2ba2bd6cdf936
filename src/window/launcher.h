// SPDX-License-Identifier: MIT
// Keeps one window on the game: the first, and a fresh one after each restart.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quinzetta {

class Game;
class Tavola;

class Launcher final : public QObject {
    Q_OBJECT
public:
    explicit Launcher(Game& game);
    ~Launcher() override;

    // Builds a window and starts the game; the window is shown maximized once start-up is done.
    void start();
    Tavola* window() const;

signals:
    // A window was built, before the game's start-up asks anything.
    void windowMade(QWidget* window);

private:
    Game& game_;
    QPointer<Tavola> window_;
};

} // namespace quinzetta
