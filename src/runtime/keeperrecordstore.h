// SPDX-License-Identifier: MIT
// The record files as the game reaches them: through the record keeper's socket.
#pragma once

#include "runtime/recordanswers.h"
#include "service/keeperprocess.h"

#include <QObject>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <string>

class QSocketNotifier;
class QTimer;

namespace quinzetta {

// The record files held by the record keeper. A request is sent at once and its answer comes
// from the event loop when the keeper's reply arrives; one request is out at a time.
class KeeperRecordStore final : public QObject, public RecordStore {
    Q_OBJECT
public:
    // socket: the game's end, from startRecordKeeper() or connectRecordKeeper(); -1 when no
    // keeper runs, which is then told as withoutKeeper.
    explicit KeeperRecordStore(int socket, RecordProblem withoutKeeper = RecordProblem::NoKeeper,
                               QObject* parent = nullptr);
    ~KeeperRecordStore() override;

    void read(ReadDone done) override;
    void save(std::int16_t score, const QString& name, SaveDone done) override;
    void clockStarted(const QString& playerName = {}) override;
    void answered(int factor, bool right, const QString& typed, int answerMs) override;
    void gameEnded(GameEnd how) override;

private:
    // Sends request, or keeps it to send as soon as the socket takes it, in order: the game
    // never waits for the keeper to read; an answer for the games kept may be dropped when
    // too many wait. False when the keeper is gone.
    bool tell(const std::string& request, bool mayDrop = false);
    void sendKept();
    // sent: the request reached the keeper, which may have acted on it though no reply came.
    using Answered = std::function<void(const std::optional<KeeperReply>& reply, bool sent)>;
    void ask(const std::string& request, Answered answered);
    void receive();
    // No answer in time, or the keeper is gone: it is not asked again.
    void giveUp();
    void deliver(const std::optional<KeeperReply>& reply, bool sent);

    int socket_;
    QSocketNotifier* ready_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    std::deque<std::string> unsent_;
    // The player's login as the game knows it (the keeper may not reach every user database),
    // looked up once, off the way to the first question (a user database's module can take
    // milliseconds to load).
    std::future<std::string> loginLookup_;
    std::optional<std::string> login_;
    QTimer* patience_ = nullptr;
    Answered pending_;
    bool problemLogged_ = false;
    RecordError noKeeper_;
};

} // namespace quinzetta
