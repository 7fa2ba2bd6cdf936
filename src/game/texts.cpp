// SPDX-License-Identifier: MIT
#include "game/texts.h"

#include "rules/counting.h"

#include <cerrno>

#include <QStringList>

#include <cstring>

namespace quinzetta::texts {

// Builds the Italian sentences that depend on a name, a number, a date or an error. Nothing here
// keeps state between calls, so they may come in any order. Error texts are layered:
// recordProblem() gives a bare clause, in lower case and without a final stop, which
// recordsCannotBeKept() and saveFailed() set inside a full sentence. Spoken texts are layered too:
// spokenCounts() and spokenRecord() end without a stop, which their callers add. A change to an
// inner text therefore shows in several sentences.
QString greeting(const QString& playerName) {
    return u' ' + playerName + QStringLiteral(" vediamo se sei un vero campione  ");
}

// The closing exclamation mark matters to spokenVerdict(), which looks at the last character to
// decide whether a stop is needed before the counts.
QString rightAnswer(const QString& playerName) {
    return QStringLiteral("Esatto! ") + playerName + QStringLiteral(" sei forte!");
}

QString wrongAnswer(std::int16_t product) {
    return QStringLiteral("Sbagliato!! ") + QString::number(product);
}

QString timeUpMessage(std::int16_t secondsBudget) {
    return QStringLiteral("Ciao a presto. Ore ") + QString::number(secondsBudget);
}

QString today(QDate date, const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::Italian, QLocale::Italy).toString(date, QLocale::ShortFormat);
    return locale.toString(date, QLocale::ShortFormat);
}

QString timeUpCaption(QDate date, const QLocale& locale) {
    return QStringLiteral("Data ") + today(date, locale);
}

QString recordProblem(const RecordError& error) {
    // There is no default case, so a compiler that checks switches can point out an enumerator
    // added without a text here. A new clause must read well both inside brackets and before a
    // full stop.
    switch (error.problem) {
    // No clause at all: recordsCannotBeKept() would put "()" in its sentence, so it needs a real
    // problem as its argument.
    case RecordProblem::None:
        return {};
    case RecordProblem::FolderMissing:
        return QStringLiteral("la cartella dei record non esiste");
    case RecordProblem::FileMissing:
        return QStringLiteral("mancano i file dei record, che si creano installando il gioco");
    case RecordProblem::NoPermission:
        return QStringLiteral("non ho il permesso di scrivere nella cartella dei record");
    case RecordProblem::NotAFile:
        return QStringLiteral("al posto di un file dei record c'è qualcos'altro");
    case RecordProblem::Moved:
        return QStringLiteral("i file dei record sono stati spostati o sostituiti");
    case RecordProblem::Unreadable:
        return QStringLiteral("il record salvato non si riesce a leggere");
    case RecordProblem::DiskFull:
        return QStringLiteral("il disco è pieno");
    case RecordProblem::DiskError:
        return QStringLiteral("errore del disco nello scrivere i record");
    case RecordProblem::Busy:
        return QStringLiteral("un'altra partita sta usando i record da troppo tempo");
    case RecordProblem::LockError:
        // error.error is read as an errno value. strerror() answers in the encoding of the C
        // locale, hence fromLocal8Bit(), and its buffer may be overwritten by a later call, so the
        // text is copied into a QString at once.
        return QStringLiteral("non riesco a riservarmi i file dei record (%1)")
            .arg(QString::fromLocal8Bit(strerror(error.error)));
    case RecordProblem::BadRequest:
        return QStringLiteral("il punteggio o il nome non sono validi");
    case RecordProblem::NoKeeper:
        return QStringLiteral("il custode dei record non risponde");
    case RecordProblem::NoJournal:
        // ENOENT tells a file that is not there from one that exists but cannot be used. The
        // brackets around the choice are needed: + binds tighter than ?:, so without them the
        // file's name would follow only the second text.
        return (error.error == ENOENT ? QStringLiteral("manca il file di appoggio dei record")
                                      : QStringLiteral("il file di appoggio dei record non si "
                                                       "può usare")) +
               QStringLiteral(" (tavrec5.journal), senza il quale un salvataggio interrotto "
                              "potrebbe rovinare il record");
    case RecordProblem::NoHistory:
        // Same choice by errno as for the journal, with the same need for the brackets.
        return (error.error == ENOENT ? QStringLiteral("manca il registro dei record")
                                      : QStringLiteral("il registro dei record non si può usare")) +
               QStringLiteral(" (tavrec5.history), dove si annota ogni record salvato");
    case RecordProblem::NoService:
        return QStringLiteral("il servizio che custodisce i record (quinzetta-keeper) non è in "
                              "funzione: chiedi a chi cura il computer di avviarlo");
    case RecordProblem::FolderClosed:
        return QStringLiteral("la cartella dei record è chiusa: il gioco non può controllare i "
                              "suoi file (deve essere attraversabile da tutti)");
    case RecordProblem::TooFast:
        return QStringLiteral("tante risposte esatte in così poco tempo non sono possibili");
    case RecordProblem::NoAnswer:
        return QStringLiteral("il custode dei record non ha ancora risposto");
    case RecordProblem::SchoolUnreachable:
        return QStringLiteral("il server della scuola non risponde");
    case RecordProblem::SchoolRefused:
        return QStringLiteral("il server della scuola non accetta questo computer: dillo a chi "
                              "cura il laboratorio");
    case RecordProblem::ServiceSilent:
        return QStringLiteral("il servizio che custodisce i record (quinzetta-keeper) non "
                              "risponde: chiedi a chi cura il computer di controllarlo");
    // Leaves the switch for the general text below, which also serves a value outside the
    // enumerators.
    case RecordProblem::Other:
        break;
    }
    return QStringLiteral("errore del sistema: %1")
        .arg(QString::fromLocal8Bit(strerror(error.error)));
}

QString recordsCannotBeKept(const RecordError& error) {
    // The two sentences promise different things: with a school problem a record is compared
    // later, with the others the score is not registered at all. The order of the test matters
    // only in that the second text is the one for everything else.
    if (isSchoolProblem(error))
        return QStringLiteral("Il record della scuola per ora non si raggiunge (%1), ma si gioca "
                              "lo stesso. Un tuo record sarà confrontato con quello della scuola "
                              "appena il server risponderà.")
            .arg(recordProblem(error));
    return QStringLiteral("I record non si possono conservare (%1): si gioca lo stesso, ma il "
                          "punteggio non sarà registrato.")
        .arg(recordProblem(error));
}

QString saveFailed(const RecordError& error) {
    // The outcome differs by problem: unknown for NoAnswer, a refusal for TooFast, a failure for
    // the rest. Only the NoAnswer text leaves out the clause of recordProblem(), as it already
    // says that the keeper has not answered.
    switch (error.problem) {
    case RecordProblem::NoAnswer: // sent, unanswered: it may yet have been made
        return QStringLiteral("Il custode dei record non ha ancora risposto: non so se il tuo "
                              "record è stato registrato. Alla prossima partita la riga del "
                              "record ti dirà com'è andata.");
    case RecordProblem::TooFast: // refused by the keeper, not a failure to write
        return QStringLiteral("Il tuo punteggio non è stato registrato: ") + recordProblem(error) +
               u'.';
    default:
        return QStringLiteral("Non sono riuscito a registrare il tuo record: ") +
               recordProblem(error) + u'.';
    }
}

QString recordPending(const RecordError& error) {
    // A server that refuses this machine gets its own text, because waiting for it to answer would
    // not help; any other problem gives the fixed sentence.
    if (error.problem != RecordProblem::SchoolRefused)
        return kRecordPending;
    return QStringLiteral("Il server della scuola non accetta questo computer: il tuo punteggio "
                          "aspetta su questo computer. Sarà confrontato con il record della "
                          "scuola appena il server lo accetterà.");
}

QString restartNoLimit(const QString& playerName) {
    return QStringLiteral(" ") + playerName +
           QStringLiteral(" siccome non hai scelto arriviamo fino al 10.");
}

// Each arg() fills the lowest numbered placeholder left, so the order of the calls is the order of
// the factors: 5 and 9 give "5 per 9".
QString spokenQuestion(int firstFactor, int secondFactor) {
    return QStringLiteral("%1 per %2").arg(firstFactor).arg(secondFactor);
}

namespace {

// "1 esatta", "2 esatte": a number and its word, singular or plural.
QString countedText(int count, const char* one, const char* many) {
    // fromStdString() reads UTF-8, so the words passed as one and many must be in that encoding.
    return QString::fromStdString(counted(count, one, many));
}

} // namespace

// The total is worked out here, not passed in, so it cannot disagree with the two counts: 3 and 1
// give "3 esatte, 1 sbagliata, 4 in tutto".
QString spokenCounts(int right, int wrong) {
    return countedText(right, "esatta", "esatte") + QStringLiteral(", ") +
           countedText(wrong, "sbagliata", "sbagliate") + QStringLiteral(", ") +
           QString::number(right + wrong) + QStringLiteral(" in tutto");
}

// Units that are zero are left out, and the last one kept is joined with "e": 1, 2, 3 gives "1
// ora, 2 minuti e 3 secondi", while 0, 5, 0 gives just "5 minuti".
QString spokenTimeLeft(int hours, int minutes, int seconds) {
    QStringList parts;
    if (hours > 0)
        parts << countedText(hours, "ora", "ore");
    if (minutes > 0)
        parts << countedText(minutes, "minuto", "minuti");
    // Zero seconds are said only when there is nothing else to say. This also guarantees at least
    // one part, which takeLast() below requires.
    if (seconds > 0 || parts.isEmpty())
        parts << countedText(seconds, "secondo", "secondi");
    const QString last = parts.takeLast();
    // After takeLast(), an empty list means a single unit, said without a comma or "e".
    return QStringLiteral("Tempo restante: ") +
           (parts.isEmpty() ? last
                            : parts.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last);
}

QString spokenRecord(const QString& storedScore, const QString& storedName) {
    // As the record line shows them, without their line ends.
    const QString score = storedScore.trimmed();
    const QString name = storedName.trimmed();
    // The score alone decides whether there is a record: with an empty score a stored name is
    // ignored.
    if (score.isEmpty())
        return QStringLiteral("Nessun record ancora");
    // The score is compared as text, so only exactly "1" takes the singular. An empty name drops
    // ", di " as well, so the sentence does not end on a dangling preposition.
    return QStringLiteral("Record: ") + score +
           (score == u"1" ? QStringLiteral(" punto") : QStringLiteral(" punti")) +
           (name.isEmpty() ? QString() : QStringLiteral(", di ") + name);
}

QString spokenStatus(const GameState& state) {
    return spokenTimeLeft(state.clockHours, state.clockMinutes, state.clockSeconds) +
           QStringLiteral(". ") + spokenCounts(state.rightCount, state.wrongCount) +
           QStringLiteral(". ") + spokenRecord(state.storedScore, state.storedName) + u'.';
}

QString spokenVerdict(const QString& message, int right, int wrong) {
    // "Esatto! Luca sei forte!" ends a sentence already; "Sbagliato!! 40" needs a stop.
    const bool ended = message.endsWith(u'!') || message.endsWith(u'.');
    // With 3 right and 1 wrong, "Sbagliato!! 40" becomes "Sbagliato!! 40. 3 esatte, 1 sbagliata, 4
    // in tutto." Without the stop, 40 and 3 would run together when read aloud.
    return message + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) +
           spokenCounts(right, wrong) + u'.';
}

// The score is the number of right answers, so right is said twice: first as points, then among
// the counts.
QString spokenFinalScore(int right, int wrong) {
    return QStringLiteral("Punteggio finale: ") + countedText(right, "punto", "punti") +
           QStringLiteral(". ") + spokenCounts(right, wrong) + u'.';
}

QString spokenGoodbye(int right, int wrong) {
    return QStringLiteral("Gara finita, ciao a presto. ") + spokenFinalScore(right, wrong);
}

// The version replaces %1. A literal percent sign followed by a digit added to this text would be
// taken for a placeholder too.
QString help(const QString& version) {
    return QStringLiteral(
               "Uso: quinzetta [--help | --version]\n"
               "\n"
               "Quinzetta del 5 %1: un gioco per esercitarsi con la tabellina del 5.\n"
               "Chiede il tuo nome, poi propone 5 × n: scrivi il risultato e premi Invio.\n"
               "Una gara dura cinque minuti; il record del computer resta salvato con il nome\n"
               "di chi l'ha fatto, per tutti gli utenti.\n"
               "\n"
               "  -h, --help     mostra questo aiuto ed esce\n"
               "  -v, --version  mostra la versione ed esce\n"
               "\n"
               "Il gioco si usa con la tastiera: cifre, Invio, Tab, F10 per il menu. Altre\n"
               "informazioni: man 6 quinzetta.\n"
               "\n"
               "Per segnalare un problema: con il pacchetto Debian, reportbug quinzetta;\n"
               "altrimenti come dice il file README.\n")
        .arg(version);
}

QString version(const QString& version) {
    return QStringLiteral("quinzetta %1\n"
                          "Copyright (c) 2026 The Quinzetta del 5 developers\n"
                          "Licenza MIT: software libero, senza alcuna garanzia.\n")
        .arg(version);
}

} // namespace quinzetta::texts
