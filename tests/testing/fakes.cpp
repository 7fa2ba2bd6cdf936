// SPDX-License-Identifier: MIT
#include "fakes.h"

#include <QFile>

namespace quinzetta::testing {

// Each dialog is recorded when it opens, then its reply goes through opened(), which runs it at
// once or queues it while holding. The script is read only when the reply runs, so a test can
// still fill it while a dialog waits.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed write returns -1 and a short one fewer bytes; neither equals the size.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

void ScriptedDialogs::opened(std::function<void()> answer) {
    if (holding)
        open_.push_back(std::move(answer));
    else
        answer();
}

bool ScriptedDialogs::answerOldest() {
    if (open_.empty())
        return false;
    // Taken off the queue before it runs, since the reply may open another dialog and change the
    // queue.
    const std::function<void()> answer = std::move(open_.front());
    open_.pop_front();
    answer();
    return true;
}

void ScriptedDialogs::inform(const QString& text, const QString& caption, const QString& spoken,
                             Closed closed) {
    messages.push_back({text, caption, false, spoken});
    if (onMessage)
        onMessage();
    opened(std::move(closed));
}

void ScriptedDialogs::askYesNo(const QString& text, const QString& caption, Answered answered) {
    messages.push_back({text, caption, true, {}});
    // The hook finds this question already last in messages, still unanswered.
    if (onMessage)
        onMessage();
    opened([this, answered = std::move(answered)] {
        // With yesNo {true}, a first question gets yes and a second no.
        bool yes = false;
        if (!yesNo.empty()) {
            yes = yesNo.front();
            yesNo.pop_front();
        }
        answered(yes);
    });
}

void ScriptedDialogs::askText(const QString& prompt, Typed typed) {
    asked.push_back(prompt);
    opened([this, typed = std::move(typed)] {
        QString text;
        if (!texts.empty()) {
            text = texts.front();
            texts.pop_front();
        }
        typed(text);
    });
}

float SequenceRandom::next() {
    if (values.empty())
        return 0;
    // Copied first: pop_front() destroys the element.
    const float value = values.front();
    values.pop_front();
    return value;
}

} // namespace quinzetta::testing
