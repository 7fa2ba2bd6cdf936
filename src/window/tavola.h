// SPDX-License-Identifier: MIT
// The game's one window: the question row, the clock, the counts, the record line. It wires
// events to the rules and shows their results; the state holds the numbers.
#pragma once

#include "game/state.h"
#include "runtime/services.h"
#include "window/controls.h"

#include <QMainWindow>

class QTimer;

namespace quinzetta {

class Surface;

class Tavola final : public QMainWindow {
    Q_OBJECT
public:
    explicit Tavola(Services& services, QWidget* parent = nullptr);
    ~Tavola() override;

    // Greets the player and sets up a new game; the window is shown after it.
    void startUp();

    const GameState& state() const { return state_; }
    Surface* surface() const { return surface_; }
    const Controls& controls() const { return controls_; }
    QTimer* clockTimer() const { return clockTimer_; }

public slots:
    void newQuestion();
    void judgeAnswer();
    void tick();
    void exitGame();
    void timeUpEnd();
    void restart();

signals:
    // The player asked for a new game: this window is done and another takes its place.
    void restartRequested();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void setCaption(QLabel* label, const QString& text);
    void showCounts();
    // What a screen reader reads in the answer box beside the question: time, counts, record.
    void updateListenerStatus();
    void restoreFocus();
    bool openMenuBar(QKeyEvent* key);
    void warnIfNoRecords();
    void showStoredRecord();
    // The one place where the clock stops: the game moves on to an ending, or ends.
    void stopGame(Phase next);
    bool over() const { return state_.phase == Phase::Ending || state_.phase == Phase::Ended; }
    void saveRecordAndEnd(const QString& message);
    void end();
    bool forwardEnterToNext(QKeyEvent* key);

    Services& services_;
    GameState state_;
    Surface* surface_ = nullptr;
    Controls controls_;
    QTimer* clockTimer_ = nullptr;
    bool polished_ = false;        // artwork and sizes are ready for the first showing
    bool questionPending_ = false; // the first activation after start-up poses a question
};

} // namespace quinzetta
