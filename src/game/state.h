// SPDX-License-Identifier: MIT
// The state of one game: the numbers are the truth, the window only shows them.
#pragma once

#include <QString>
#include <cstdint>

namespace quinzetta {

// Where the game is. Every dialog the game opens has a phase of its own, and what arrives
// while it is open (a tick, the close box, a late answer) is judged by that phase.
enum class Phase {
    Naming,         // the name dialog is open
    Greeting,       // the greeting is open
    ReadingRecord,  // the stored record is being read
    TellingRecords, // the message that records cannot be kept is open
    Playing,        // questions and the clock
    AskingRestart,  // the restart's question is open; the clock goes on
    AskingLimit,    // the restart's second question is open; the clock goes on
    TellingLimit,   // the restart's message on the limit is open; the clock goes on
    Restarting,     // this game is done and a new one is about to begin
    SayingGoodbye,  // the clock has run out and its goodbye is open
    Saving,         // the record keeper is saving this game's record; nothing new happens
    TellingSaved,   // the message on the save is open; the program ends after it
    Ended,          // the program has been told to stop
};

struct GameState {
    Phase phase = Phase::Naming;
    std::int16_t product = 0;    // correct answer of the question on screen
    std::int16_t rightCount = 0; // right answers in this game: its score
    std::int16_t wrongCount = 0; // wrong answers in this game
    std::int16_t clockHours = 0;
    std::int16_t clockMinutes = 0;
    std::int16_t clockSeconds = 0;
    std::int16_t secondsBudget = 0;
    std::int16_t shade = 0; // brightness of the background gradient, 0 to 14
    QString playerName;
    // The stored record as read at start-up, line ends included, as it is shown.
    QString storedScore;
    QString storedName;
    // Start-up is done and the window's first activation has not yet posed the first question.
    bool questionPending = false;
    // The question on screen has been answered: Enter, or the next-question button, goes on.
    bool answered = false;

    int totalCount() const { return rightCount + wrongCount; }
    bool playing() const { return phase == Phase::Playing; }
    // The clock runs while the game is played, and while the restart's dialogs are open.
    bool clockRuns() const {
        return phase == Phase::Playing || phase == Phase::AskingRestart ||
               phase == Phase::AskingLimit || phase == Phase::TellingLimit;
    }
};

} // namespace quinzetta
