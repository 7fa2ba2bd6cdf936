// SPDX-License-Identifier: MIT
#include "game/game.h"

#include "game/clock.h"
#include "game/playername.h"
#include "game/question.h"
#include "game/record.h"
#include "game/texts.h"

#include <QPointer>
#include <QTimer>
#include <utility>

namespace quinzetta {

// The timer is a child of the game, so Qt deletes it along with the game. It is only set up here;
// its ticks begin in beginPlaying().
Game::Game(Services& services, QObject* parent)
    : QObject(parent)
    , services_(services) {
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("clockTimer"));
    clockTimer_->setInterval(kTickMs);
    connect(clockTimer_, &QTimer::timeout, this, &Game::tick);
}

Game::~Game() = default;

bool Game::clockTicking() const {
    return clockTimer_->isActive();
}

template <typename... Args>
std::function<void(Args...)> Game::inPhase(Phase waiting, void (Game::*then)(Args...)) {
    // The QPointer turns null when the game is destroyed, so a late answer is dropped and never
    // reaches a dead object. The phase is compared when the answer comes, not when this function
    // is made: a Yes to the restart question that arrives after timeUp() has set SayingGoodbye
    // does nothing.
    QPointer<Game> self(this);
    return [self, waiting, then](Args... args) {
        if (self && self->state_.phase == waiting)
            (self.data()->*then)(args...);
    };
}

void Game::start() {
    // recordsProblemTold_ and endTold_ lie outside GameState, so this reset leaves them as they
    // were.
    state_ = GameState{}; // no answers yet, the name dialog first
    clockTimer_->stop();
    services_.dialogs.askText(texts::kNamePrompt, inPhase(Phase::Naming, &Game::named));
}

void Game::named(const QString& typed) {
    state_.playerName = playerNameFrom(typed);
    // The phase changes before the dialog opens, because a dialog may answer at once, and
    // inPhase() drops an answer that finds the old phase. The other steps that wait keep the same
    // order.
    state_.phase = Phase::Greeting;
    services_.dialogs.inform(texts::greeting(state_.playerName), {},
                             inPhase(Phase::Greeting, &Game::greeted));
    // An answer given inside inform() has already run greeted() and moved the phase on; the signal
    // would then announce a greeting that is over.
    if (state_.phase == Phase::Greeting) // not answered at once
        emit greetingOpened();
}

void Game::greeted() {
    emit playerNamed(state_.playerName);
    startClock(state_);
    state_.phase = Phase::ReadingRecord;
    services_.records.read(inPhase(Phase::ReadingRecord, &Game::recordRead));
}

void Game::recordRead(const StoredRecord& stored, const RecordError& problem) {
    state_.storedScore = stored.score; // shown once the game begins
    state_.storedName = stored.name;
    // Said before the clock runs, so that no second passes while it is read.
    if (problem && !recordsProblemTold_) {
        recordsProblemTold_ = true;
        state_.phase = Phase::TellingRecords;
        services_.dialogs.inform(texts::recordsCannotBeKept(problem), {},
                                 inPhase(Phase::TellingRecords, &Game::beginPlaying));
        return;
    }
    beginPlaying();
}

void Game::beginPlaying() {
    emit recordShown(state_.storedScore, state_.storedName);
    clockTimer_->start();
    services_.records.clockStarted(state_.playerName); // the keeper times the game from now
    // Cleared only here, so each clockStarted() is matched by at most one gameEnded(), and a
    // window closed during the name or the greeting reports no end.
    endTold_ = false;
    completeClockStartup(state_);
    emit clockChanged(clockText(state_));
    state_.phase = Phase::Playing;
    // Set before startedUp() goes out, since a listener that shows the window may bring
    // windowActivated() about within the emit.
    state_.questionPending = true;
    emit startedUp();
}

void Game::windowActivated() {
    if (!state_.playing() || !state_.questionPending)
        return;
    // Cleared first, so that coming back to the window later keeps the question already on screen.
    state_.questionPending = false;
    poseQuestion();
}

void Game::poseQuestion() {
    const std::int16_t factor = newQuestion(state_, services_.random);
    // Kept for judge(), which reports the factor and the milliseconds since this moment to the
    // keeper.
    factor_ = factor;
    questionShown_.start();
    state_.answered = false;
    emit questionPosed(kFirstFactor, factor, state_.shade);
}

void Game::nextQuestion() {
    if (state_.playing())
        poseQuestion();
}

void Game::enter(EnterAt where, const QString& typed) {
    if (!state_.playing())
        return;
    // Tested before the place of the key press: Enter on the exit button after an answer poses a
    // question and does not end the game. It also keeps one question from being counted twice.
    if (state_.answered) {
        poseQuestion();
        return;
    }
    switch (where) {
    case EnterAt::AnswerBox:
        judge(typed);
        break;
    case EnterAt::ExitButton:
        exit();
        break;
    case EnterAt::OtherControl:
        break;
    }
}

void Game::judge(const QString& typed) {
    // This already raises the count in the state, so with 3 right answers before, countsChanged()
    // below sends 4.
    const Verdict verdict = judgeAnswer(state_, typed);
    state_.answered = true;
    services_.records.answered(factor_, verdict.right, typed, int(questionShown_.elapsed()));
    services_.sound.play(verdict.cue);
    emit countsChanged(state_.rightCount, state_.wrongCount, state_.totalCount());
    emit answered(verdict);
}

void Game::tick() {
    if (!state_.clockRuns())
        return;
    // The tick that brings the clock to 00:00:00 is still shown. From 00:05:00 that is the 300th
    // tick, and the 301st ends the game.
    if (countDown(state_) == TickOutcome::TimeUp) {
        timeUp();
        return;
    }
    emit clockChanged(clockText(state_));
}

void Game::stopClock(Phase next) {
    clockTimer_->stop();
    state_.phase = next;
}

void Game::exit() {
    if (!state_.playing())
        return;
    tellEnd(GameEnd::Exit);
    // Nothing is shown when no record is saved: a listener is still told the game is over.
    saveRecordAndEnd(texts::kRecordMessage,
                     texts::spokenGoodbye(state_.rightCount, state_.wrongCount));
}

void Game::timeUp() {
    // A restart's dialog still open is answered in vain: this game is over.
    stopClock(Phase::SayingGoodbye);
    tellEnd(GameEnd::TimeUp);
    services_.dialogs.inform(texts::timeUpMessage(state_.secondsBudget),
                             texts::timeUpCaption(services_.today()),
                             texts::spokenFinalScore(state_.rightCount, state_.wrongCount),
                             inPhase(Phase::SayingGoodbye, &Game::saidGoodbye));
}

void Game::saidGoodbye() {
    saveRecordAndEnd(texts::kTimeUpRecordMessage, QString()); // the goodbye said the score
}

void Game::saveRecordAndEnd(const QString& message, const QString& farewell) {
    // Only one of the two texts is used: the farewell when nothing is saved, the message when the
    // keeper reports the record saved.
    if (!beatsRecord(state_.storedScore, state_.rightCount)) {
        endSaying(farewell);
        return;
    }
    // The record keeper reads the stored score again and decides once more: another game
    // may have set a record as good or better since this one started.
    stopClock(Phase::Saving);
    QPointer<Game> self(this);
    // Written out where inPhase() would otherwise serve, because the message must travel along
    // with the result. It is captured by value, as the caller's string may be gone when the keeper
    // answers.
    services_.records.save(state_.rightCount, state_.playerName,
                           [self, message](const SaveResult& result) {
                               if (self && self->state_.phase == Phase::Saving)
                                   self->saved(result, message);
                           });
}

void Game::saved(const SaveResult& result, const QString& message) {
    QString said;
    switch (result.outcome) {
    case SaveOutcome::Saved:
        said = message;
        break;
    case SaveOutcome::NotBetter:
        said = texts::kRecordMeanwhile;
        break;
    case SaveOutcome::Failed:
        said = texts::saveFailed(result.error);
        break;
    case SaveOutcome::Pending:
        said = texts::recordPending(result.error);
        break;
    }
    // All four outcomes lead to the same end: the player reads the text, then the program stops. A
    // failed save is not tried again.
    state_.phase = Phase::TellingSaved;
    services_.dialogs.inform(said, {}, inPhase(Phase::TellingSaved, &Game::end));
}

void Game::end() {
    endSaying(QString());
}

void Game::endSaying(const QString& farewell) {
    // Closing windows can lead back here through windowClosed(); the phase, set before
    // endProgram(), makes that second call do nothing.
    if (state_.phase == Phase::Ended)
        return;
    stopClock(Phase::Ended);
    services_.ending.endProgram(farewell);
}

void Game::windowClosed() {
    tellEnd(GameEnd::Closed);
    end();
}

void Game::tellEnd(GameEnd how) {
    // The exchange sets the flag and gives its old value, so the first reason wins: after exit()
    // has told Exit, closing the window reports nothing more.
    if (std::exchange(endTold_, true))
        return; // told already, or no clock started
    services_.records.gameEnded(how);
}

void Game::restart() {
    if (!state_.playing())
        return;
    // The clock timer is left running, so time can run out while the question is open.
    state_.phase = Phase::AskingRestart;
    services_.dialogs.askYesNo(texts::kRestartQuestion, texts::kRestartCaption,
                               inPhase(Phase::AskingRestart, &Game::restartAnswered));
}

void Game::restartAnswered(bool yes) {
    if (!yes) {
        state_.phase = Phase::Playing;
        emit resumed();
        return;
    }
    state_.phase = Phase::AskingLimit;
    services_.dialogs.askText(texts::kRestartLimitQuestion,
                              inPhase(Phase::AskingLimit, &Game::limitGiven));
}

void Game::limitGiven(const QString& limit) {
    // An empty text, which a cancelled dialog also gives, only adds a message before the restart.
    if (!limit.isEmpty()) {
        beginRestart();
        return;
    }
    state_.phase = Phase::TellingLimit;
    services_.dialogs.inform(texts::restartNoLimit(state_.playerName), {},
                             inPhase(Phase::TellingLimit, &Game::beginRestart));
}

void Game::beginRestart() {
    // This game is done: nothing of it may run again.
    stopClock(Phase::Restarting);
    tellEnd(GameEnd::Restart);
    // Emitted last, since a listener may call start(), which replaces the state.
    emit restarting();
}

} // namespace quinzetta
