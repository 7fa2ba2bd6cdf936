// SPDX-License-Identifier: MIT
// One game from start-up to its end: the state, the clock and every sequence of the rules.
// The window forwards the player's input here and shows what the signals tell it.
#pragma once

#include "game/answer.h"
#include "game/services.h"
#include "game/state.h"

#include <QObject>

class QTimer;

namespace quinzetta {

class Game final : public QObject {
    Q_OBJECT
public:
    explicit Game(Services& services, QObject* parent = nullptr);
    ~Game() override;

    const GameState& state() const { return state_; }
    QTimer* clockTimer() const { return clockTimer_; }

    // Start-up: the name, the greeting, the stored record, the clock. Ends with startedUp(),
    // once the record has been read.
    void start();
    // The window has become active: the first time after start-up, a question is posed.
    void windowActivated();
    // The next-question button.
    void nextQuestion();
    // Enter in the answer box, with the text it holds.
    void answer(const QString& text);
    // One second has passed on the clock.
    void tick();
    // The exit button.
    void exit();
    // The menu entry "nuovo".
    void restart();
    // The close box: the program ends at once, with no record check.
    void windowClosed();

signals:
    void playerNamed(const QString& name);
    void recordShown(const QString& storedScore, const QString& storedName);
    void clockChanged(const QString& text);
    // Start-up is done: the window is shown, and its first activation poses a question.
    void startedUp();
    void questionPosed(int firstFactor, int secondFactor, int shade);
    void answered(const Verdict& verdict);
    void countsChanged(int right, int wrong, int total);
    // A question of the game's own (the restart's) was answered No: the game goes on.
    void resumed();
    // A new game begins: this one's window is done, and start() runs again.
    void restarting();

private:
    void readStoredRecord(const StoredRecord& stored, const RecordError& problem);
    void timeUp();
    void saveRecordAndEnd(const QString& message);
    void saved(const SaveResult& result, const QString& message);
    // The one place where the clock stops: the game moves on to an ending, or ends.
    void stopClock(Phase next);
    void end();

    Services& services_;
    GameState state_;
    QTimer* clockTimer_ = nullptr;
    bool recordsProblemTold_ = false; // the player hears about it once a run
};

} // namespace quinzetta
