/*
 * Decides whether a score beats the stored one, reading both from their texts, and builds the
 * Italian messages for time running out, a failed save and a restart without a limit.
 */
#include "game/ending.h"

#include "runtime/conversions.h"

#include <algorithm>

namespace quinzetta {

double StoredScore(const QString& storedText) {
    // A negative stored number counts as 0, so a score of 0 cannot beat it.
    return std::max(0.0, LeadingNumber(storedText));
}

bool BeatsRecord(const QString& storedText, const QString& scoreCaption) {
    const auto score = StrictNumber(scoreCaption);
    // Without a strict number in the caption there is no record, and a tie is none either: 12
    // against 12 fails, 13 passes.
    return score && StoredScore(storedText) < *score;
}

QString TimeUpMessage(std::int16_t secondsBudget) {
    return QStringLiteral("Ciao a presto. Ore ") + IntText(secondsBudget);
}

QString TimeUpCaption(const QString& today) {
    return QStringLiteral("Data ") + today;
}

QString TimeUpRecordMessage() {
    return kRecordMessage + u'"';
}

QString SaveFailedMessage(const QString& reason) {
    return QStringLiteral("Non sono riuscito a registrare il tuo record: ") + reason + u'.';
}

QString RestartNoLimitMessage(const QString& playerName) {
    return QStringLiteral(" ") + playerName +
           QStringLiteral(" siccome non hai scelto arriviamo fino al 10.");
}

} // namespace quinzetta
