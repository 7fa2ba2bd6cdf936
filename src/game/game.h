// SPDX-License-Identifier: MIT
// One game from start-up to its end: the state, the clock and every sequence of the rules.
// The window forwards the player's input here and shows what the signals tell it. No call
// waits for a dialog or the record keeper: each opens what it needs and returns, and the
// answer moves the game on from the phase it left it in.
#pragma once

#include "game/answer.h"
#include "game/services.h"
#include "game/state.h"

#include <QElapsedTimer>
#include <QObject>

class QTimer;

namespace quinzetta {

// Where the keyboard was when Enter was pressed.
enum class EnterAt { AnswerBox, ExitButton, OtherControl };

class Game final : public QObject {
    Q_OBJECT
public:
    explicit Game(Services& services, QObject* parent = nullptr);
    ~Game() override;

    const GameState& state() const { return state_; }
    bool clockTicking() const;

    // Start-up: the name, the greeting, the stored record, the clock. Ends with startedUp(),
    // once the record has been read.
    void start();
    // The window has become active: the first time after start-up, a question is posed.
    void windowActivated();
    // Enter: once the question is answered it poses the next one wherever it is pressed;
    // before, it judges what the answer box holds, or ends the game on the exit button.
    void enter(EnterAt where, const QString& typed = {});
    // The next-question button (the window enables it once the question is answered).
    void nextQuestion();
    // One second has passed on the clock.
    void tick();
    // The exit button.
    void exit();
    // The menu entry "nuovo".
    void restart();
    // The close box: the program ends at once, with no record check.
    void windowClosed();

signals:
    // The greeting is open: the player reads it until they answer.
    void greetingOpened();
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
    // What each dialog and the record keeper answer, in the phase the game waits in.
    void named(const QString& typed);
    void greeted();
    void recordRead(const StoredRecord& stored, const RecordError& problem);
    void beginPlaying();
    void restartAnswered(bool yes);
    void limitGiven(const QString& limit);
    void beginRestart();
    void saidGoodbye();
    void saved(const SaveResult& result, const QString& message);

    void poseQuestion();
    void judge(const QString& typed);
    void timeUp();
    // Ends the game, saving the record first if it beats the stored one. Where nothing is
    // saved the program ends at once, and a listener hears the farewell as it goes.
    void saveRecordAndEnd(const QString& message, const QString& farewell);
    // The one place where the clock stops: the game moves on to an ending, or ends.
    void stopClock(Phase next);
    void end();
    void endSaying(const QString& farewell);
    // The function a dialog or the keeper calls back: it does nothing once this game is gone
    // or has left the phase it waited in.
    template <typename... Args>
    std::function<void(Args...)> inPhase(Phase waiting, void (Game::*then)(Args...));

    Services& services_;
    GameState state_;
    QTimer* clockTimer_ = nullptr;
    bool recordsProblemTold_ = false; // the player hears about it once a run
    // For the games kept: the question on screen and since when, and whether the keeper was
    // told how this game ended.
    int factor_ = 0;
    QElapsedTimer questionShown_;
    bool endTold_ = true;
    void tellEnd(GameEnd how);
};

} // namespace quinzetta
