// SPDX-License-Identifier: MIT
// The box the answer is typed in.
#pragma once

#include <QLineEdit>

namespace quinzetta {

// A line box whose coming and going of the keyboard a screen reader hears once. The box
// selects its text when Tab brings the keyboard to it and lets the selection go when the
// keyboard leaves, as every line box does; told of those, a reader would say the old answer
// before the box itself, then again with it, and "text not selected" on the way out.
class AnswerBox final : public QLineEdit {
    Q_OBJECT
public:
    explicit AnswerBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace quinzetta
