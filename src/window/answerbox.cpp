// SPDX-License-Identifier: MIT
#include "window/answerbox.h"

#include "startup/quietdescription.h"

namespace quinzetta {

AnswerBox::AnswerBox(QWidget* parent)
    : QLineEdit(parent) {
}

void AnswerBox::focusInEvent(QFocusEvent* event) {
    // The reader is told of the focus next, and reads the box, its selection included.
    changeUntold([&] { QLineEdit::focusInEvent(event); });
}

void AnswerBox::focusOutEvent(QFocusEvent* event) {
    changeUntold([&] { QLineEdit::focusOutEvent(event); });
}

} // namespace quinzetta
