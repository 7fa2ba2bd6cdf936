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

    // Starts the game; its window is built when the player is named and shown maximized once
    // start-up is done.
    void start();
    Tavola* window() const; // none until the player is named

signals:
    // A window was built, after the start-up dialogs.
    void windowMade(QWidget* window);

private:
    Game& game_;
    QPointer<Tavola> window_;
};

} // namespace quinzetta
