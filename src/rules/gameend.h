// SPDX-License-Identifier: MIT
// How a game ended, as the game tells its record keeper and the keeper keeps it.
#pragma once

namespace quinzetta {

enum class GameEnd : char {
    TimeUp = 'T',  // its clock ran out
    Exit = 'X',    // the Exit button
    Restart = 'R', // a restart from the menu
    Closed = 'C',  // the window closed
    Gone = 'G',    // the game went away without a word (the keeper's word for it)
};

inline bool isGameEnd(char how) {
    return how == char(GameEnd::TimeUp) || how == char(GameEnd::Exit) ||
           how == char(GameEnd::Restart) || how == char(GameEnd::Closed) ||
           how == char(GameEnd::Gone);
}

// How a game ended, in the words the administrator and il registro read.
inline const char* gameEndWords(GameEnd how) {
    switch (how) {
    case GameEnd::TimeUp:
        return "tempo scaduto";
    case GameEnd::Exit:
        return "Esci";
    case GameEnd::Restart:
        return "ricominciata";
    case GameEnd::Closed:
        return "finestra chiusa";
    case GameEnd::Gone:
        break;
    }
    return "interrotta";
}

// A game with no end that nothing came of for this long went without a word; until then it
// may still be being played.
constexpr long long kGoneAfterSeconds = 600;

// How a kept game ended, in words, as of now (seconds since 1970): one with no end yet
// (open) whose last answer came less than kGoneAfterSeconds ago is still being played.
inline const char* keptGameWords(GameEnd how, bool open, long long lastAnswerAt, long long now) {
    if (open && lastAnswerAt > now - kGoneAfterSeconds)
        return "in corso";
    return gameEndWords(how);
}

} // namespace quinzetta
