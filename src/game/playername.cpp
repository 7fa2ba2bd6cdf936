// SPDX-License-Identifier: MIT
#include "game/playername.h"

#include "rules/namerule.h"

namespace quinzetta {

QString playerNameFrom(const QString& typed) {
    // Code points, with a lone surrogate kept as its own value for the rule to drop.
    std::u32string points;
    points.reserve(size_t(typed.size()));
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        if (c.isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate()) {
            points += QChar::surrogateToUcs4(c, typed[i + 1]);
            ++i;
        } else {
            points += char32_t(c.unicode());
        }
    }
    const std::u32string name = plainPlayerName(points);
    return QString::fromUcs4(name.data(), qsizetype(name.size()));
}

} // namespace quinzetta
