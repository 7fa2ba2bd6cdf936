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

    // Starts the game; its window is built while the greeting is read (or, at the latest,
    // once it is answered) and shown maximized once start-up is done.
    void start();
    Tavola* window() const; // none until the player is named

signals:
    // A window was built, once the player was named.
    void windowMade(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();

    Game& game_;
    QPointer<Tavola> window_;
    QPointer<QWidget> greeting_; // watched until it is first drawn
};

} // namespace quinzetta
