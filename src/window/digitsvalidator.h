// SPDX-License-Identifier: MIT
// What the answer box accepts, however text arrives.
#pragma once

#include <QValidator>

namespace quinzetta {

// Accepts up to kAnswerDigits ASCII digits and nothing else, typed, pasted or dropped.
class DigitsValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

} // namespace quinzetta
