// SPDX-License-Identifier: MIT
#include "window/digitsvalidator.h"

#include "game/limits.h"

namespace quinzetta {

QValidator::State DigitsValidator::validate(QString& input, int&) const {
    if (input.size() > kAnswerDigits)
        return Invalid;
    for (QChar c : input) {
        if (c < u'0' || c > u'9')
            return Invalid;
    }
    return Acceptable;
}

} // namespace quinzetta
