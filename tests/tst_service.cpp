// SPDX-License-Identifier: MIT
// The keeper service's loop, turn by turn, over stand-ins for the system's sockets and clock:
// one user's churn of connections never keeps another's game waiting, closed connections are
// let go, the log counts instead of writing a line each; and whose a user ID is.
#include "service/keeperprocess.h"
#include "service/service.h"
#include "service/userowners.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <deque>
#include <fstream>
#include <map>
#include <set>

using namespace quinzetta;

namespace {

constexpr int kListener = 3;

// Sockets, peers and a clock that a test drives. A churning user connects again as soon as
// a connection is taken and closes each at once, without end.
class FakeCalls final : public ServiceCalls {
public:
    struct Socket {
        long long user = -1;
        std::deque<std::string> requests;
        std::vector<std::string> answers;
        bool peerClosed = false;
        bool closed = false; // by the service
    };

    // A game that connects now, behind the connections already waiting.
    int connect(long long user) {
        const int socket = nextSocket_++;
        sockets[socket].user = user;
        waiting.push_back(socket);
        return socket;
    }

    long long churner = -1; // the user that connects and closes without end, if any
    size_t churned = 0;     // connections the churner made that were taken
    std::map<int, Socket> sockets;
    std::deque<int> waiting; // connected, not yet taken
    std::vector<std::string> lines;
    long long now = 1000;
    size_t readyTurns = 0; // polls that found something to do: a busy loop's are many

    int accept(int) override {
        if (waiting.empty() && churner >= 0 && churnedThisTurn_ < kChurnPause) {
            const int socket = connect(churner);
            sockets[socket].peerClosed = true;
            ++churnedThisTurn_;
            ++churned;
        }
        if (waiting.empty()) {
            errno = EAGAIN;
            return -1;
        }
        const int socket = waiting.front();
        waiting.pop_front();
        return socket;
    }
    bool peer(int socket, long long& user, long long& process) override {
        user = sockets.at(socket).user;
        process = 4000 + socket;
        return true;
    }
    long receive(int socket, char* buffer, size_t size) override {
        Socket& at = sockets.at(socket);
        if (!at.requests.empty()) {
            const std::string request = at.requests.front();
            at.requests.pop_front();
            const size_t n = std::min(size, request.size());
            std::copy_n(request.data(), n, buffer);
            return long(n);
        }
        if (at.peerClosed)
            return 0;
        errno = EAGAIN;
        return -1;
    }
    long peek(int socket, char* buffer, size_t size) override {
        const Socket& at = sockets.at(socket);
        if (at.requests.empty()) {
            errno = EAGAIN;
            return -1;
        }
        const size_t n = std::min(size, at.requests.front().size());
        std::copy_n(at.requests.front().data(), n, buffer);
        return long(n);
    }
    bool send(int socket, std::string_view bytes) override {
        sockets.at(socket).answers.emplace_back(bytes);
        return true;
    }
    void close(int socket) override { sockets.at(socket).closed = true; }
    int poll(std::vector<pollfd>& fds, int timeoutMs) override {
        churnedThisTurn_ = 0;
        int ready = 0;
        for (pollfd& fd : fds) {
            fd.revents = 0;
            if (fd.fd == kListener) {
                if (!waiting.empty() || churner >= 0)
                    fd.revents = POLLIN;
            } else if (const auto at = sockets.find(fd.fd); at != sockets.end()) {
                if (!at->second.requests.empty() && (fd.events & POLLIN))
                    fd.revents = POLLIN;
                else if (at->second.peerClosed)
                    fd.revents = POLLHUP;
            }
            ready += fd.revents != 0;
        }
        now += ready || timeoutMs < 0 ? 1 : timeoutMs;
        readyTurns += ready > 0;
        return ready;
    }
    long long nowMs() override { return now; }
    void log(const std::string& line) override { lines.push_back(line); }

    size_t open() const {
        size_t count = 0;
        for (const auto& [fd, socket] : sockets)
            count +=
                !socket.closed && std::find(waiting.begin(), waiting.end(), fd) == waiting.end();
        return count;
    }

private:
    // A broken loop that takes connections until none waits would never end a turn against
    // a churner: the churn pauses after this many in one turn, so that the test fails instead.
    static constexpr size_t kChurnPause = 100000;
    size_t churnedThisTurn_ = 0;
    int nextSocket_ = 10;
};

// A store that answers a read at once with a record of 7 by Ada.
class FixedStore final : public ServiceStore {
public:
    void read(ReadDone done) override { done({{}, {"7\r\n", "Ada\r\n"}}); }
    void save(int, std::string_view, const Saver&, SaveDone done) override {
        done({SaveOutcome::NotBetter, {}, {}});
    }
};

// A store whose reads wait until the test answers them, as the school's server's do, and that
// keeps the games in a log of the test's.
class HeldStore final : public ServiceStore {
public:
    explicit HeldStore(GameLog& games)
        : games_(games) {}
    void read(ReadDone done) override { reads.push_back(std::move(done)); }
    void save(int, std::string_view, const Saver&, SaveDone done) override {
        done({SaveOutcome::NotBetter, {}, {}});
    }
    GameLog* games() override { return &games_; }
    std::vector<ReadDone> reads;

private:
    GameLog& games_;
};

UserOwners::Accounts accountsOf(const std::set<long long>& uids,
                                const std::map<std::string, long long>& logins) {
    return {[uids](long long uid) { return uids.count(uid) > 0; },
            [logins](std::string_view login) -> std::optional<long long> {
                const auto found = logins.find(std::string(login));
                if (found == logins.end())
                    return std::nullopt;
                return found->second;
            }};
}

// A service on fake system calls, for the users of the test's ranges: over a store that
// answers at once, or one that holds its reads over games kept in a folder of the test's.
enum class Answering { AtOnce, Held };
struct Served {
    Served(UserOwners owners, Answering answering, ServiceLimits limits = {})
        : whose(std::move(owners))
        , service(kListener,
                  answering == Answering::Held ? static_cast<ServiceStore&>(held) : fixed, whose,
                  limits, calls) {}
    FakeCalls calls;
    QTemporaryDir kept;
    GameLog games{kept.path().toStdString(), true};
    FixedStore fixed;
    HeldStore held{games};
    UserOwners whose;
    GameService service;
};

} // namespace

class TestService : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;
    QString ranges() const { return folder.filePath(QStringLiteral("subuid")); }
    void writeRanges(const char* text) { std::ofstream(ranges().toStdString()) << text; }
    UserOwners owners() {
        return UserOwners(ranges().toStdString(),
                          accountsOf({0, 1000, 1001, 1002, 200123},
                                     {{"ugo", 1000}, {"bea", 1001}, {"maestra", 1002}}));
    }

private slots:
    void init() { writeRanges("ugo:100000:65536\nbea:165536:65536\n"); }

    // While one user opens and closes connections as fast as the machine goes, another
    // user's game is taken in a few turns and answered in the next, and every churned
    // connection is let go: the service holds no more than the waiting game's.
    void churnNeverKeepsAGameWaiting() {
        Served served(owners(), Answering::AtOnce);
        served.calls.churner = 1000;
        served.service.step();
        const int game = served.calls.connect(1001);
        for (int turn = 0; turn < 10 && served.calls.sockets[game].answers.empty(); ++turn) {
            if (turn == 3)
                served.calls.sockets[game].requests.push_back(keeper::readRequest());
            served.service.step();
        }
        QCOMPARE(served.calls.sockets[game].answers.size(), size_t(1));
        const std::optional<KeeperReply> answer =
            keeper::parseReply(served.calls.sockets[game].answers[0]);
        QVERIFY(answer);
        QCOMPARE(answer->stored.name, std::string("Ada\r\n"));
        QVERIFY2(served.calls.churned < 100, "the churner was served instead of the waiting game");
        for (int turn = 0; turn < 20; ++turn) {
            served.service.step();
            // The waiting game, and what this turn took.
            QVERIFY(served.service.connections() <= 1 + ServiceLimits().newPerTurn);
        }
        QVERIFY(served.calls.churned >= 20);
        served.calls.churner = -1;
        served.service.step();
        QCOMPARE(served.service.connections(), size_t(1));
        QCOMPARE(served.calls.open(), size_t(1));
        // The churner's own game is still taken: its churn holds none of its connections.
        const int own = served.calls.connect(1000);
        served.calls.sockets[own].requests.push_back(keeper::readRequest());
        for (int turn = 0; turn < 3; ++turn)
            served.service.step();
        QCOMPARE(served.calls.sockets[own].answers.size(), size_t(1));
    }

    // While the store works on a game's request (the school's server, say), the game's answers
    // are still read and kept; a request after it waits for its answer, then is served.
    void answersAreReadWhileARequestWaits() {
        Served served(owners(), Answering::Held);
        const int game = served.calls.connect(1001);
        served.calls.sockets[game].requests = {
            keeper::clockStartedRequest("bea", "Bea"), keeper::readRequest(),
            keeper::answerRequest(3, false, 900, "16"), keeper::gameEndedRequest(GameEnd::Exit),
            keeper::readRequest()};
        for (int turn = 0; turn < 10; ++turn)
            served.service.step();
        QCOMPARE(served.held.reads.size(), size_t(1));
        QCOMPARE(served.calls.sockets[game].requests.size(), size_t(1)); // the second read waits
        // Waiting, it is not polled again: the loop sleeps instead of spinning on it.
        const size_t busy = served.calls.readyTurns;
        for (int turn = 0; turn < 50; ++turn)
            served.service.step();
        QCOMPARE(served.calls.readyTurns, busy);
        QVERIFY(!served.games.flush(0));
        const std::vector<KeptGame> played = served.games.games();
        QCOMPARE(played.size(), size_t(1));
        QCOMPARE(played[0].answers.size(), size_t(1));
        QCOMPARE(played[0].how, GameEnd::Exit);
        served.held.reads[0]({{}, {"7\r\n", "Ada\r\n"}});
        for (int turn = 0; turn < 3; ++turn)
            served.service.step();
        QCOMPARE(served.calls.sockets[game].answers.size(), size_t(1));
        QCOMPARE(served.held.reads.size(), size_t(2));
        QVERIFY(served.calls.sockets[game].requests.empty());
    }

    // Il registro asking page after page never keeps a game's answers waiting: each turn
    // gives it one page, and reads the game's next request too.
    void registroNeverKeepsAGameWaiting() {
        Served served(owners(), Answering::Held);
        const int registro = served.calls.connect(0);
        for (int page = 0; page < 50; ++page)
            served.calls.sockets[registro].requests.push_back(
                keeper::registroRequest(0, 100000, page));
        const int game = served.calls.connect(1001);
        served.calls.sockets[game].requests = {keeper::clockStartedRequest("bea", "Bea"),
                                               keeper::answerRequest(3, true, 900, "15")};
        for (int turn = 0; turn < 3; ++turn)
            served.service.step();
        QVERIFY(served.calls.sockets[game].requests.empty());
        QVERIFY(served.calls.sockets[registro].answers.size() <= 3);
        QVERIFY(!served.calls.sockets[registro].answers.empty());
        const std::optional<keeper::RegistroPage> page =
            keeper::parseRegistroReply(served.calls.sockets[registro].answers.back());
        QVERIFY(page);
        QCOMPARE(int(page->status), int(keeper::RegistroStatus::Page));
    }

    // The log tells a flood as counts, a line a second at most, naming each user and why
    // its games were turned away.
    void logCountsOncePerSecond() {
        Served served(owners(), Answering::AtOnce,
                      {.perUser = 2, .nobody = 1, .total = 512, .newPerTurn = 4});
        // Three of user 1001's games stay: the third is one more than it may have.
        for (int i = 0; i < 3; ++i)
            served.calls.connect(1001);
        served.calls.churner = 1000;
        const long long start = served.calls.now;
        for (int turn = 0; turn < 3000; ++turn)
            served.service.step();
        const long long seconds = (served.calls.now - start) / 1000;
        QVERIFY(seconds >= 2);
        QVERIFY2(
            qsizetype(served.calls.lines.size()) <= seconds + 1,
            qPrintable(
                QStringLiteral("%1 lines in %2 s").arg(served.calls.lines.size()).arg(seconds)));
        QVERIFY(served.calls.lines.front().find("user 1000: ") != std::string::npos);
        QVERIFY(served.calls.lines.front().find("games served") != std::string::npos);
        const auto said = [&served](const std::string& what) {
            for (const std::string& line : served.calls.lines)
                if (line.find(what) != std::string::npos)
                    return true;
            return false;
        };
        QVERIFY(said("user 1001: 2 games served, 1 turned away (it has as many games connected as "
                     "a user may)"));
    }

    // A connection from a subordinate ID is its owner's: one user's IDs together hold as many
    // connections as the user alone may. IDs nobody owns share one small allowance.
    void subordinateIdsCountAsTheirOwner() {
        Served served(owners(), Answering::AtOnce,
                      {.perUser = 3, .nobody = 2, .total = 512, .newPerTurn = 16});
        std::vector<int> games;
        for (long long id :
             {100000LL, 100001LL, 165535LL, 120000LL, 1001LL, 165536LL, 5555LL, 5556LL, 5557LL})
            games.push_back(served.calls.connect(id));
        served.service.step();
        served.service.step();
        std::vector<bool> kept;
        for (int game : games)
            kept.push_back(!served.calls.sockets[game].closed);
        // ugo's three IDs, then one too many; bea herself and one of her IDs; two IDs of
        // nobody's, then one too many.
        QCOMPARE(kept, (std::vector<bool>{true, true, true, false, true, true, true, true, false}));
    }

    // The ranges file as Debian writes it: login or uid, first ID, count; what cannot be read
    // is left out.
    void rangesFile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long long>("uid");
        QTest::addColumn<long long>("owner");
        QTest::newRow("first of a login's range") << "ugo:100000:65536\n" << 100000LL << 1000LL;
        QTest::newRow("last of a range") << "ugo:100000:65536\n" << 165535LL << 1000LL;
        QTest::newRow("past a range") << "ugo:100000:65536\n" << 165536LL << UserOwners::kNobody;
        QTest::newRow("range named by uid") << "1002:200000:10\n" << 200009LL << 1002LL;
        QTest::newRow("unknown login") << "eve:100000:10\n" << 100001LL << UserOwners::kNobody;
        QTest::newRow("broken lines")
            << "ugo:100000\n:1:2\nugo:x:5\nugo:100000:0\nbea:300000:5" << 300004LL << 1001LL;
        QTest::newRow("an account") << "" << 1001LL << 1001LL;
        // A directory's account whose ID lies in a local user's range is its own.
        QTest::newRow("an account in a range") << "maestra:165536:65536\n" << 200123LL << 200123LL;
        QTest::newRow("no account, in that range") << "maestra:165536:65536\n"
                                                   << 200124LL << 1002LL;
        QTest::newRow("neither") << "" << 4242LL << UserOwners::kNobody;
    }
    void rangesFile() {
        QFETCH(QString, text);
        QFETCH(long long, uid);
        QFETCH(long long, owner);
        writeRanges(text.toUtf8().constData());
        QCOMPARE(owners().ownerOf(uid), owner);
    }

    // A range added later is seen once the file has changed, without a restart.
    void rangesAreReadAgainWhenTheyChange() {
        writeRanges("");
        UserOwners whose = owners();
        QCOMPARE(whose.ownerOf(100000), UserOwners::kNobody);
        writeRanges("ugo:100000:65536\n# a longer file\n");
        whose.refresh(10000);
        QCOMPARE(whose.ownerOf(100000), 1000LL);
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
