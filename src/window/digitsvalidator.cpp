// SPDX-License-Identifier: MIT
#include "window/digitsvalidator.h"

#include "game/answer.h"

namespace quinzetta {

// Judges the whole text, whatever the cursor position, and never answers Intermediate.
QValidator::State DigitsValidator::validate(QString& input, int&) const {
    return isAnswerText(input) ? Acceptable : Invalid;
}

} // namespace quinzetta
