// SPDX-License-Identifier: MIT
#include "game/answer.h"

#include "game/numbers.h"
#include "game/texts.h"

namespace quinzetta {

KeyAction filterKey(char16_t key) {
    if (key == 8 || (key >= u'0' && key <= u'9'))
        return KeyAction::Keep;
    if (key == 13)
        return KeyAction::Judge;
    return KeyAction::Discard;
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
