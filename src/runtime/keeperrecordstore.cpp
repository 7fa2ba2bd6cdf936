// SPDX-License-Identifier: MIT
#include "runtime/keeperrecordstore.h"

#include "game/texts.h"
#include "runtime/logging.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace quinzetta {

namespace {

// How long the game waits for the keeper's answer: well beyond the keeper's own wait for
// another game's lock.
constexpr int kAnswerWaitMs = RecordFiles::kLockWaitMs + 15000;
// Requests kept while the keeper does not read them.
constexpr size_t kMostUnsent = 64;

} // namespace

// With a negative socket no notifier and no login lookup are made, and noKeeper_ holds the
// caller's reason. With an open one noKeeper_ is NoKeeper from the start, ready for the day the
// keeper goes away.
KeeperRecordStore::KeeperRecordStore(int socket, RecordProblem withoutKeeper, QObject* parent)
    : QObject(parent)
    , socket_(socket)
    , noKeeper_{socket < 0 ? withoutKeeper : RecordProblem::NoKeeper, 0} {
    patience_ = new QTimer(this);
    patience_->setSingleShot(true);
    patience_->setInterval(kAnswerWaitMs);
    connect(patience_, &QTimer::timeout, this, &KeeperRecordStore::giveUp);
    if (socket_ >= 0) {
        // Runs on a thread of its own and touches no member, so it needs no lock. A failed lookup,
        // or a user without an entry, gives an empty login.
        loginLookup_ = std::async(std::launch::async, [] {
            std::vector<char> buffer(16384);
            passwd entry{};
            passwd* found = nullptr;
            if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
                return std::string();
            return std::string(found->pw_name);
        });
        ready_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
        // Both notifiers stay off until there is something to wait for: a socket that can take
        // data would otherwise wake the event loop again and again.
        ready_->setEnabled(false);
        connect(ready_, &QSocketNotifier::activated, this, &KeeperRecordStore::receive);
        writable_ = new QSocketNotifier(socket_, QSocketNotifier::Write, this);
        writable_->setEnabled(false);
        connect(writable_, &QSocketNotifier::activated, this, &KeeperRecordStore::sendKept);
    }
}

KeeperRecordStore::~KeeperRecordStore() {
    if (socket_ >= 0)
        ::close(socket_); // the keeper ends with it, once a save under way is done
}

// True means taken, not delivered: the request was sent, queued or, with mayDrop, thrown away.
// With 64 requests waiting an answer is dropped, while a save still joins as the 65th.
bool KeeperRecordStore::tell(const std::string& request, bool mayDrop) {
    if (socket_ < 0)
        return false;
    // Sending directly is right only with an empty queue; otherwise this request would overtake
    // older ones.
    if (unsent_.empty()) {
        ssize_t n = -1;
        do {
            n = send(socket_, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n >= 0)
            return true;
        // Only a full socket leads to the queue. Any other error returns false, so that ask()
        // answers its caller at once.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
    }
    // The keeper is busy: kept, answers a few at most (a game's answers of a few seconds).
    if (mayDrop && unsent_.size() >= kMostUnsent)
        return true; // an answer for the games kept is lost; the game goes on
    unsent_.push_back(request);
    writable_->setEnabled(true);
    return true;
}

void KeeperRecordStore::sendKept() {
    while (!unsent_.empty()) {
        // The reference points into the queue, so the request must stay there until send() has
        // finished with it. A full socket leaves it in front, to go first next time.
        const std::string& request = unsent_.front();
        const ssize_t n =
            send(socket_, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;          // woken again when it takes more
        unsent_.pop_front(); // sent, or the keeper is gone: its reader hears that
    }
    // The queue is empty here, and a notifier left on would keep firing.
    writable_->setEnabled(false);
}

// A caller that finds another request pending, or the keeper gone, is answered before this
// returns; the others are answered later from the event loop.
void KeeperRecordStore::ask(const std::string& request, Answered answered) {
    if (pending_ || !tell(request)) {
        answered(std::nullopt, false);
        return;
    }
    // Set only once tell() has taken the request, so a refused one leaves nothing pending and no
    // timer running.
    pending_ = std::move(answered);
    ready_->setEnabled(true);
    patience_->start();
}

void KeeperRecordStore::receive() {
    // One byte more than the longest reply: an oversized datagram then shows as too long instead
    // of being cut to a length that could pass for a whole one.
    std::string bytes(keeper::kMaxReply + 1, '\0');
    ssize_t n = -1;
    do {
        n = recv(socket_, bytes.data(), bytes.size(), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // A wake with nothing to read leaves the request pending and its timer running.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    // Zero means the keeper closed its end; it is handled like a read error.
    if (n <= 0) {
        giveUp();
        return;
    }
    bytes.resize(size_t(n));
    deliver(keeper::parseReply(bytes), true);
}

// Closing the socket also keeps a late reply from being taken for the answer to a later request.
void KeeperRecordStore::giveUp() {
    if (socket_ >= 0) {
        // The notifiers are turned off while the descriptor is still open, since its number may be
        // reused after close().
        ready_->setEnabled(false);
        writable_->setEnabled(false);
        ::close(socket_);
        // With -1 every later tell() returns false, and the destructor does not close the
        // descriptor a second time.
        socket_ = -1;
    }
    unsent_.clear();
    deliver(std::nullopt, true);
}

void KeeperRecordStore::deliver(const std::optional<KeeperReply>& reply, bool sent) {
    patience_->stop();
    if (ready_)
        ready_->setEnabled(false);
    // pending_ is emptied before the call, so the callback may itself start a new request. With
    // nothing pending, nobody is called.
    if (Answered answered = std::exchange(pending_, nullptr))
        answered(reply, sent);
}

void KeeperRecordStore::clockStarted(const QString& playerName) {
    // A future gives its value only once, so login_ keeps it for later games. get() waits if the
    // lookup is still running; without a socket there was no lookup and the login is empty.
    if (!login_)
        login_ = loginLookup_.valid() ? loginLookup_.get() : std::string();
    tell(keeper::clockStartedRequest(*login_, playerName.toStdString()));
}

void KeeperRecordStore::answered(int factor, bool right, const QString& typed, int answerMs) {
    // The one kind of request that may be dropped when the queue is full.
    tell(keeper::answerRequest(factor, right, answerMs, typed.toStdString()), true);
}

void KeeperRecordStore::gameEnded(GameEnd how) {
    tell(keeper::gameEndedRequest(how));
}

void KeeperRecordStore::read(ReadDone done) {
    ask(keeper::readRequest(), [this, done](const std::optional<KeeperReply>& reply, bool) {
        const RecordError problem = reply ? reply->error : noKeeper_;
        // Logged once per store, however often the record is read; the caller is told of the
        // problem each time.
        if (problem && !problemLogged_) {
            problemLogged_ = true;
            qCInfo(lcRecords).noquote()
                << "records cannot be kept:" << texts::recordProblem(problem) << "(problem"
                << int(problem.problem) << "error" << problem.error << strerror(problem.error)
                << ")";
        }
        done(reply ? storedRecordOf(reply->stored) : StoredRecord{}, problem);
    });
}

void KeeperRecordStore::save(std::int16_t score, const QString& name, SaveDone done) {
    // A reply decides the result by itself. Without one, sent separates a save whose fate is
    // unknown, told as NoAnswer, from one that was never taken.
    ask(keeper::saveRequest(score, name.toStdString()),
        [this, done](const std::optional<KeeperReply>& reply, bool sent) {
            if (reply)
                done(saveResultOf(reply->outcome, reply->error));
            else if (sent) // the keeper finishes a save it got: it may have been made
                done(saveResultOf(SaveOutcome::Failed, {RecordProblem::NoAnswer, 0}));
            else
                done(saveResultOf(SaveOutcome::Failed, noKeeper_));
        });
}

} // namespace quinzetta
