// SPDX-License-Identifier: MIT
#include "runtime/keeperrecordstore.h"

#include "runtime/keeper.h"
#include "runtime/logging.h"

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

// How long the game waits for the keeper's answer: well beyond the keeper's own wait for
// another game's lock.
constexpr int kAnswerWaitMs = RecordFiles::kLockWaitMs + 15000;

} // namespace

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
    if (send(socket_, request.data(), request.size(), MSG_NOSIGNAL) < 0)
        return false;
    const bool eventLoop = QCoreApplication::instance() != nullptr;
    if (eventLoop) {
        QEventLoop loop;
        QSocketNotifier ready(socket_, QSocketNotifier::Read);
        QObject::connect(&ready, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        QTimer::singleShot(kAnswerWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    reply.assign(keeper::kMaxReply + 1, '\0');
    ssize_t n = -1;
    do {
        n = recv(socket_, reply.data(), reply.size(), eventLoop ? MSG_DONTWAIT : 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // No answer in time, or the keeper is gone: it is not asked again.
        ::close(socket_);
        socket_ = -1;
        return false;
    }
    reply.resize(size_t(n));
    return true;
}

RecordError KeeperRecordStore::problem() {
    if (!statusKnown_)
        read();
    return keepProblem_;
}

StoredRecord KeeperRecordStore::read() {
    std::string bytes;
    std::optional<keeper::Reply> reply;
    if (exchange(keeper::readRequest(), bytes))
        reply = keeper::parseReply(bytes);
    const bool known = statusKnown_;
    statusKnown_ = true;
    keepProblem_ = reply ? reply->error : RecordError{RecordProblem::NoKeeper, 0};
    if (keepProblem_ && !known) {
        qCInfo(lcRecords) << "records cannot be kept in" << folder_ << ": problem"
                          << int(keepProblem_.problem) << "error" << keepProblem_.error
                          << strerror(keepProblem_.error);
    }
    if (!reply)
        return {};
    return storedRecordOf(reply->stored);
}

SaveResult KeeperRecordStore::save(std::int16_t score, const QString& name) {
    std::string bytes;
    std::optional<keeper::Reply> reply;
    if (exchange(keeper::saveRequest(score, name.toStdString()), bytes))
        reply = keeper::parseReply(bytes);
    if (!reply)
        return saveResultOf(SaveOutcome::Failed, {RecordProblem::NoKeeper, 0});
    return saveResultOf(reply->outcome, reply->error);
}

} // namespace quinzetta
