/*
 * Reaches the stored record in two ways: through record files opened in this process, or by
 * requests sent over a socket to a keeper. Both end in the same helpers, which turn bytes into
 * QStrings and errors into Italian text for the player. With the keeper, reads and saves go
 * through one exchange(), and read() also brings the status that problem() reports. An exchange
 * that gets no answer closes the socket for good, so later ones fail at once.
 */
#include "runtime/records.h"

#include "runtime/keeper.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace quinzetta {

namespace {

StoredRecord recordOf(const StoredPair& pair) {
    return {QString::fromUtf8(pair.score), QString::fromUtf8(pair.name)};
}

SaveResult resultOf(SaveOutcome outcome, const RecordError& error) {
    switch (outcome) {
    case SaveOutcome::Saved:
        return {SaveResult::Saved, {}};
    case SaveOutcome::NotBetter:
        return {SaveResult::NotBetter, {}};
    case SaveOutcome::Failed:
        break;
    }
    return {SaveResult::Failed, describeRecordProblem(error)};
}

QString problemOf(const RecordError& error) {
    if (!error)
        return {};
    return QStringLiteral("I record non si possono conservare (%1): si gioca lo stesso, ma il "
                          "punteggio non sarà registrato.")
        .arg(describeRecordProblem(error));
}

// How long the game waits for the keeper's answer: well beyond the keeper's own wait for
// another game's lock.
constexpr int kAnswerWaitMs = RecordFiles::kLockWaitMs + 15000;

} // namespace

// Each text is a lower-case fragment, since problemOf() puts it inside a sentence; None gives an
// empty string.
QString describeRecordProblem(const RecordError& error) {
    switch (error.problem) {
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
        return QStringLiteral("non riesco a riservarmi i file dei record (%1)")
            .arg(QString::fromLocal8Bit(strerror(error.error)));
    case RecordProblem::BadRequest:
        return QStringLiteral("il punteggio o il nome non sono validi");
    case RecordProblem::NoKeeper:
        return QStringLiteral("il custode dei record non risponde");
    case RecordProblem::Other:
        break;
    }
    return QStringLiteral("errore del sistema: %1")
        .arg(QString::fromLocal8Bit(strerror(error.error)));
}

LocalRecordStore::LocalRecordStore(const QString& folder, bool mayCreate)
    : folder_(folder)
    , files_(RecordFiles::open(folder.toStdString(), mayCreate)) {
}

QString LocalRecordStore::problem() {
    return problemOf(files_.keepProblem());
}

StoredRecord LocalRecordStore::read() {
    return recordOf(files_.read());
}

SaveResult LocalRecordStore::save(std::int16_t score, const QString& name) {
    const SaveReport report = files_.save(score, name.toStdString());
    return resultOf(report.outcome, report.error);
}

// Takes over the socket: the store closes it, in the destructor or after a failed wait. A negative
// one is accepted and makes each exchange fail.
KeeperRecordStore::KeeperRecordStore(int socket, const QString& folder)
    : socket_(socket)
    , folder_(folder) {
}

KeeperRecordStore::~KeeperRecordStore() {
    if (socket_ >= 0)
        ::close(socket_); // the keeper ends with it
}

// Sends one request and waits for its answer. With an event loop running, the wait runs it,
// so the window keeps being painted while another game's save holds the records.
bool KeeperRecordStore::exchange(const std::string& request, std::string& reply) {
    if (socket_ < 0)
        return false;
    // Without MSG_NOSIGNAL, writing to a keeper that has ended could raise SIGPIPE and kill the
    // game.
    if (send(socket_, request.data(), request.size(), MSG_NOSIGNAL) < 0)
        return false;
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QSocketNotifier ready(socket_, QSocketNotifier::Read);
        QObject::connect(&ready, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        QTimer::singleShot(kAnswerWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The spare byte lets a reply over the limit show as too long instead of being cut to a
    // permitted length.
    reply.assign(keeper::kMaxReply + 1, '\0');
    // After the event loop, either the answer is there or the time is up, so recv() must not
    // block: with nothing to read it fails, which counts as no answer. Without an application,
    // recv() does the waiting.
    const bool wait = !QCoreApplication::instance();
    ssize_t n = -1;
    do {
        n = recv(socket_, reply.data(), reply.size(), wait ? 0 : MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // No answer in time, or the keeper is gone: it is not asked again.
        ::close(socket_);
        // An answer arriving late would be taken for the answer to the next request. The -1 also
        // keeps the destructor from closing the descriptor twice.
        socket_ = -1;
        return false;
    }
    reply.resize(size_t(n));
    return true;
}

QString KeeperRecordStore::problem() {
    // Only read() fills keepProblem_; the record it returns is dropped here.
    if (!statusKnown_)
        read();
    return problemOf(keepProblem_);
}

StoredRecord KeeperRecordStore::read() {
    std::string bytes;
    std::optional<keeper::Reply> reply;
    if (exchange(keeper::readRequest(), bytes))
        reply = keeper::parseReply(bytes);
    // Set even when no answer came, so that problem() does not wait for a silent keeper again.
    statusKnown_ = true;
    if (!reply) {
        keepProblem_ = {RecordProblem::NoKeeper, 0};
        return {};
    }
    keepProblem_ = reply->error;
    return recordOf(reply->stored);
}

SaveResult KeeperRecordStore::save(std::int16_t score, const QString& name) {
    std::string bytes;
    std::optional<keeper::Reply> reply;
    if (exchange(keeper::saveRequest(score, name.toStdString()), bytes))
        reply = keeper::parseReply(bytes);
    // A lost or unreadable answer counts as a failure, though the keeper may have written the
    // record by then.
    if (!reply)
        return resultOf(SaveOutcome::Failed, {RecordProblem::NoKeeper, 0});
    return resultOf(reply->outcome, reply->error);
}

} // namespace quinzetta
