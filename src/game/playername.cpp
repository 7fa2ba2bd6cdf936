// SPDX-License-Identifier: MIT
#include "game/playername.h"

namespace quinzetta {

QString playerNameFrom(const QString& typed) {
    QString name;
    name.reserve(std::min<qsizetype>(typed.size(), kNameMaxLength));
    for (qsizetype i = 0; i < typed.size() && name.size() < kNameMaxLength; ++i) {
        const QChar c = typed[i];
        if (c == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n')
            continue; // CR LF is one line break: the LF makes the blank
        const bool control = c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                             c == QChar::ParagraphSeparator;
        if (control) {
            name += u' ';
        } else if (c.isHighSurrogate()) {
            if (name.size() + 2 > kNameMaxLength)
                break;
            name += c;
            if (i + 1 < typed.size() && typed[i + 1].isLowSurrogate())
                name += typed[++i];
        } else {
            name += c;
        }
    }
    return name;
}

} // namespace quinzetta
