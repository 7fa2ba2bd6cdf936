// SPDX-License-Identifier: MIT
#include "fakes.h"

#include <QFile>

namespace quinzetta::testing {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

void ScriptedDialogs::inform(const QString& text, const QString& caption) {
    messages.push_back({text, caption, false});
    if (onMessage)
        onMessage();
}

bool ScriptedDialogs::askYesNo(const QString& text, const QString& caption) {
    messages.push_back({text, caption, true});
    if (onMessage)
        onMessage();
    if (yesNo.empty())
        return false;
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
}

QString ScriptedDialogs::askText(const QString& prompt) {
    asked.push_back(prompt);
    if (texts.empty())
        return {};
    const QString answer = texts.front();
    texts.pop_front();
    return answer;
}

float SequenceRandom::next() {
    if (values.empty())
        return 0;
    const float value = values.front();
    values.pop_front();
    return value;
}

} // namespace quinzetta::testing
