// SPDX-License-Identifier: MIT
#include "game/game.h"

#include "game/clock.h"
#include "game/playername.h"
#include "game/question.h"
#include "game/record.h"
#include "game/texts.h"

#include <QPointer>
#include <QTimer>

namespace quinzetta {

Game::Game(Services& services, QObject* parent)
    : QObject(parent)
    , services_(services) {
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("clockTimer"));
    clockTimer_->setInterval(kTickMs);
    connect(clockTimer_, &QTimer::timeout, this, &Game::tick);
}

Game::~Game() = default;

void Game::start() {
    state_ = GameState{}; // Starting, no answers yet
    clockTimer_->stop();
    state_.playerName = playerNameFrom(services_.dialogs.askText(texts::kNamePrompt));
    services_.dialogs.inform(texts::greeting(state_.playerName));
    emit playerNamed(state_.playerName);
    startClock(state_);
    QPointer<Game> self(this);
    services_.records.read([self](const StoredRecord& stored, const RecordError& problem) {
        if (self)
            self->readStoredRecord(stored, problem);
    });
}

void Game::readStoredRecord(const StoredRecord& stored, const RecordError& problem) {
    if (state_.phase != Phase::Starting)
        return;
    // Said before the clock runs, so that no second passes while it is read.
    if (problem && !recordsProblemTold_) {
        recordsProblemTold_ = true;
        services_.dialogs.inform(texts::recordsCannotBeKept(problem));
        if (state_.phase != Phase::Starting)
            return;
    }
    state_.storedScore = stored.score;
    state_.storedName = stored.name;
    emit recordShown(state_.storedScore, state_.storedName);
    clockTimer_->start();
    services_.records.clockStarted(); // the keeper times the game from now
    completeClockStartup(state_);
    emit clockChanged(clockText(state_));
    state_.phase = Phase::Playing;
    state_.questionPending = true;
    emit startedUp();
}

void Game::windowActivated() {
    if (!state_.playing() || !state_.questionPending)
        return;
    state_.questionPending = false;
    nextQuestion();
}

void Game::nextQuestion() {
    if (!state_.playing())
        return;
    const std::int16_t factor = newQuestion(state_, services_.random);
    emit questionPosed(kFirstFactor, factor, state_.shade);
}

void Game::answer(const QString& text) {
    if (!state_.playing())
        return;
    const Verdict verdict = judgeAnswer(state_, text);
    services_.sound.play(verdict.cue);
    emit countsChanged(state_.rightCount, state_.wrongCount, state_.totalCount());
    emit answered(verdict);
}

void Game::tick() {
    if (!state_.playing())
        return;
    if (quinzetta::tick(state_) == TickOutcome::TimeUp) {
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
    saveRecordAndEnd(texts::kRecordMessage);
}

void Game::timeUp() {
    stopClock(Phase::Ending);
    services_.dialogs.inform(texts::timeUpMessage(state_.secondsBudget),
                             texts::timeUpCaption(services_.today()));
    if (state_.phase != Phase::Ending)
        return; // the window was closed while the goodbye was open
    saveRecordAndEnd(texts::kTimeUpRecordMessage);
}

void Game::saveRecordAndEnd(const QString& message) {
    stopClock(Phase::Ending);
    if (!beatsRecord(state_.storedScore, state_.rightCount)) {
        end();
        return;
    }
    // The record keeper reads the stored score again and decides once more: another game
    // may have set a record as good or better since this one started.
    state_.phase = Phase::Saving;
    QPointer<Game> self(this);
    services_.records.save(state_.rightCount, state_.playerName,
                           [self, message](const SaveResult& result) {
                               if (self)
                                   self->saved(result, message);
                           });
}

void Game::saved(const SaveResult& result, const QString& message) {
    if (state_.phase != Phase::Saving)
        return; // the window was closed while the save went on
    state_.phase = Phase::Ending;
    switch (result.outcome) {
    case SaveOutcome::Saved:
        services_.dialogs.inform(message);
        break;
    case SaveOutcome::NotBetter:
        services_.dialogs.inform(texts::kRecordMeanwhile);
        break;
    case SaveOutcome::Failed:
        services_.dialogs.inform(texts::saveFailed(result.error));
        break;
    }
    end();
}

void Game::end() {
    if (state_.phase == Phase::Ended)
        return;
    stopClock(Phase::Ended);
    services_.ending.endProgram();
}

void Game::windowClosed() {
    end();
}

void Game::restart() {
    if (!state_.playing())
        return;
    Dialogs& dialogs = services_.dialogs;
    const bool yes = dialogs.askYesNo(texts::kRestartQuestion, texts::kRestartCaption);
    if (!state_.playing())
        return;
    if (!yes) {
        emit resumed();
        return;
    }
    const QString limit = dialogs.askText(texts::kRestartLimitQuestion);
    if (!state_.playing())
        return;
    if (limit.isEmpty()) {
        dialogs.inform(texts::restartNoLimit(state_.playerName));
        if (!state_.playing())
            return;
    }
    // This game is done: nothing of it may run again.
    stopClock(Phase::Ending);
    emit restarting();
}

} // namespace quinzetta
