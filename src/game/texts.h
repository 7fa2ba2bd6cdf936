// SPDX-License-Identifier: MIT
// Every sentence the game says to the player, in Italian, in one place. The controls' own
// captions are in the window's declaration.
#pragma once

#include "game/state.h"
#include "rules/recordproblem.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>

namespace quinzetta::texts {

inline const QString kProgramTitle = QStringLiteral("Quinzetta del 5");
inline const QString kWindowCaption = QStringLiteral("Giochiamo con la quinzetta del 5");
inline const QString kMinimizedCaption = QStringLiteral("Giocare con la tavola pitagorica");

inline const QString kNamePrompt = QStringLiteral("Come ti chiami?");
QString greeting(const QString& playerName);

QString rightAnswer(const QString& playerName);
QString wrongAnswer(std::int16_t product);

inline const QString kRecordMessage =
    QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E");
// The goodbye when time is up, with its caption, and the record message that follows it.
QString timeUpMessage(std::int16_t secondsBudget);
// The date in the locale's short date format (the system's, unless given). The C and POSIX
// locales, which have no language, give the Italian short date, as the game speaks Italian.
QString today(QDate date, const QLocale& locale = QLocale::system());
QString timeUpCaption(QDate date, const QLocale& locale = QLocale::system());
inline const QString kTimeUpRecordMessage = kRecordMessage + u'"';

// Why a record could not be kept or saved.
QString recordProblem(const RecordError& error);
QString recordsCannotBeKept(const RecordError& error);
// A save that was not made, or not known to be: a save sent to the record keeper with no
// answer in time may yet have been made; a score the keeper does not believe (more right
// answers than the time allows) is refused, not failed.
QString saveFailed(const RecordError& error);
// A save the keeper keeps until the school's server takes it.
inline const QString kRecordPending =
    QStringLiteral("Il server della scuola ora non risponde: il tuo punteggio aspetta su questo "
                   "computer. Sarà confrontato con il record della scuola appena il server "
                   "risponderà.");
// The same, told as the start was when the server turns this machine away.
QString recordPending(const RecordError& error);
inline const QString kRecordMeanwhile =
    QStringLiteral("Nel frattempo un'altra partita ha fatto un record uguale o più alto: il "
                   "tuo punteggio non è stato registrato.");

// Restart from the menu.
inline const QString kRestartQuestion = QStringLiteral("INIZIAMO UNA NUOVA GARA  ?");
inline const QString kRestartCaption = QStringLiteral("INIZIARE NUOVA GARA");
inline const QString kRestartLimitQuestion = QStringLiteral("Tavola pitagorica fino al numero? ");
QString restartNoLimit(const QString& playerName);

// What a screen reader says of the next-question button before any answer.
inline const QString kNextDescription = QStringLiteral("Pone una nuova domanda");

// What a listener hears beside the screen: the question as a child says it ("5 per 9"), the
// counts, the time left and the record, in short sentences.
QString spokenQuestion(int firstFactor, int secondFactor);
QString spokenCounts(int right, int wrong);
QString spokenTimeLeft(int hours, int minutes, int seconds);
// The stored record as read from its files, line ends and all.
QString spokenRecord(const QString& storedScore, const QString& storedName);
// The time left, the counts and the record, as a listener hears them beside the question.
QString spokenStatus(const GameState& state);
// The verdict, then the counts.
QString spokenVerdict(const QString& message, int right, int wrong);
// Said with the goodbye: the score the game ends with, then the counts.
QString spokenFinalScore(int right, int wrong);
// Heard as the program ends with nothing shown: the game is over, and its score.
QString spokenGoodbye(int right, int wrong);

// The command line.
QString help(const QString& version);
QString version(const QString& version);
inline const QString kNoWaylandPlugin =
    QStringLiteral("quinzetta: c'è solo uno schermo Wayland, e per aprirvi la finestra manca il "
                   "pacchetto qt6-wayland: installalo (sudo apt install qt6-wayland).");
inline const QString kNoDisplay =
    QStringLiteral("quinzetta: non trovo uno schermo su cui aprire la finestra (DISPLAY e "
                   "WAYLAND_DISPLAY non indicano uno schermo raggiungibile): avvia il gioco dal "
                   "desktop.");

} // namespace quinzetta::texts
