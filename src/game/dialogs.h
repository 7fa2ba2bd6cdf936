// SPDX-License-Identifier: MIT
// Modal dialogs: a message, a yes-or-no question, and a question with one line to type in.
#pragma once

#include <QString>

namespace quinzetta {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with OK. An empty caption shows the program title.
    virtual void inform(const QString& text, const QString& caption = {}) = 0;
    // Yes or No, with No the default and the answer when the dialog is closed.
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
    // The typed text (at most kNameMaxLength characters), or the empty text when the dialog
    // is cancelled or closed.
    virtual QString askText(const QString& prompt) = 0;
};

} // namespace quinzetta
