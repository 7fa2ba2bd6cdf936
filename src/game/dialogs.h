// SPDX-License-Identifier: MIT
// Modal dialogs: a message, a yes-or-no question, and a question with one line to type in.
// Each is opened and left to the player; its answer comes later, from the event loop, through
// the function given (or at once, from dialogs that need no player). Nothing waits for it.
#pragma once

#include <QString>
#include <functional>

namespace quinzetta {

class Dialogs {
public:
    using Closed = std::function<void()>;
    using Answered = std::function<void(bool yes)>;
    using Typed = std::function<void(const QString& text)>;

    virtual ~Dialogs() = default;
    // A message with OK. An empty caption shows the program title. A screen reader says what
    // is spoken after the text; it is not shown.
    virtual void inform(const QString& text, const QString& caption, const QString& spoken,
                        Closed closed) = 0;
    void inform(const QString& text, const QString& caption, Closed closed) {
        inform(text, caption, QString(), std::move(closed));
    }
    // Yes or No, with No the default and the answer when the dialog is closed.
    virtual void askYesNo(const QString& text, const QString& caption, Answered answered) = 0;
    // The typed text (at most kNameMaxLength characters), or the empty text when the dialog
    // is cancelled or closed.
    virtual void askText(const QString& prompt, Typed typed) = 0;
};

} // namespace quinzetta
