#include "game/answer.h"

#include "runtime/conversions.h"

namespace quinzetta {

KeyAction FilterKey(char16_t key) {
    if (key == 8 || (key >= u'0' && key <= u'9'))
        return KeyAction::Keep;
    if (key == 13)
        return KeyAction::Judge;
    return KeyAction::Discard;
}

Verdict JudgeAnswer(GameState& state, const QString& answerText) {
    // A number too large for the game's integers can never be the product.
    const auto answer = ToInt16(LeadingNumber(answerText));
    if (answer && *answer == state.Product) {
        state.RightCount = Incremented(state.RightCount);
        return {true, QStringLiteral("Esatto! ") + state.PlayerName + QStringLiteral(" sei forte!"),
                kRightSound};
    }
    state.WrongCount = Incremented(state.WrongCount);
    return {false, QStringLiteral("Sbagliato!! ") + FormatNumber(state.Product, u"####0"),
            kWrongSound};
}

QString RightCountText(const GameState& state) {
    return FormatNumber(state.RightCount, u"####0");
}
QString WrongCountText(const GameState& state) {
    return FormatNumber(state.WrongCount, u"###0");
}
QString TotalCountText(const GameState& state) {
    return FormatNumber(state.WrongCount + state.RightCount, u"####0");
}

} // namespace quinzetta
