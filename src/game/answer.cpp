// SPDX-License-Identifier: MIT
#include "game/answer.h"

#include "game/numbers.h"
#include "game/texts.h"
#include "rules/limits.h"

#include <algorithm>

namespace quinzetta {

bool isAnswerText(QStringView text) {
    return text.size() <= kAnswerDigits &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

Verdict judgeAnswer(GameState& state, const QString& answerText) {
    // A number too large for the game's integers can never be the product.
    const auto answer = toInt16(leadingNumber(answerText));
    if (answer && *answer == state.product) {
        state.rightCount = incremented(state.rightCount);
        return {true, texts::rightAnswer(state.playerName), Cue::Right};
    }
    state.wrongCount = incremented(state.wrongCount);
    return {false, texts::wrongAnswer(state.product), Cue::Wrong};
}

} // namespace quinzetta
