// Judging the typed answer.
#pragma once

#include "game/state.h"

namespace quinzetta {

inline const QString kRightSound = QStringLiteral("Esatto.wav");
inline const QString kWrongSound = QStringLiteral("no.wav");

// Characters the answer box lets through as typed: digits and backspace. Enter judges.
enum class KeyAction { Keep, Judge, Discard };
KeyAction FilterKey(char16_t key);

struct Verdict {
    bool right = false;
    QString message;   // for the message line
    QString soundFile; // inside the sounds folder
};

// Counts the answer as right or wrong and says what to show and play.
Verdict JudgeAnswer(GameState& state, const QString& answerText);

// Captions of the three counts.
QString RightCountText(const GameState& state);
QString WrongCountText(const GameState& state);
QString TotalCountText(const GameState& state);

} // namespace quinzetta
