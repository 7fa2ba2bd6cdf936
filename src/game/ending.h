// How a game ends, and when it sets a new record.
#pragma once

#include <QString>
#include <cstdint>

namespace quinzetta {

inline const QString kRecordMessage =
    QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E");

// The stored score as a number: what does not start with a number, or starts with a negative
// one, is no record and counts as 0.
double StoredScore(const QString& storedText);

// True when the game's score (the right answers' caption) beats the stored one. A tie keeps the
// old record.
bool BeatsRecord(const QString& storedText, const QString& scoreCaption);

// The goodbye when time is up, with its caption, and the record message that follows it.
QString TimeUpMessage(std::int16_t secondsBudget);
QString TimeUpCaption(const QString& today);
QString TimeUpRecordMessage();

// Said when a record could not be saved.
QString SaveFailedMessage(const QString& reason);

// Restart from the menu.
inline const QString kRestartQuestion = QStringLiteral("INIZIAMO UNA NUOVA GARA  ?");
inline const QString kRestartCaption = QStringLiteral("INIZIARE NUOVA GARA");
inline const QString kRestartLimitQuestion = QStringLiteral("Tavola pitagorica fino al numero? ");
QString RestartNoLimitMessage(const QString& playerName);

} // namespace quinzetta
