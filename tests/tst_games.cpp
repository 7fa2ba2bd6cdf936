// SPDX-License-Identifier: MIT
// The games kept beside the record: every answer of every game, as the keeper is told them,
// within the bounds a child's game keeps, and a file that a kill at any step of a write or a
// compaction leaves with every earlier game whole.
#include "partite/gamelog.h"
#include "rules/namerule.h"
#include "service/keeperprocess.h"
#include "service/servicestore.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace quinzetta;

namespace {

// Dies at one of the calls that change a file, counted from 1.
// Records the calls that change the games file, in order, and can fail every write from one
// on, part of it written first, as a disk that fills up does.
class RecordingOps final : public FileOps {
public:
    ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) override {
        calls.push_back("pwrite");
        if (fullAfter >= 0) {
            if (fullAfter == 0) {
                errno = ENOSPC;
                return -1;
            }
            const size_t some = std::min(size, size_t(fullAfter));
            fullAfter -= long(some);
            return FileOps::pwrite(fd, data, some, offset);
        }
        return FileOps::pwrite(fd, data, size, offset);
    }
    int fsync(int fd) override {
        calls.push_back("fsync");
        return FileOps::fsync(fd);
    }
    int renameat(int fromFolder, const char* from, int toFolder, const char* to) override {
        calls.push_back("rename");
        return FileOps::renameat(fromFolder, from, toFolder, to);
    }
    std::vector<std::string> calls;
    long fullAfter = -1; // bytes written before the disk is full; -1 never
};

class DyingOps final : public FileOps {
public:
    explicit DyingOps(int at)
        : at_(at) {}
    ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) override {
        step();
        return FileOps::pwrite(fd, data, size, offset);
    }
    int fsync(int fd) override {
        step();
        return FileOps::fsync(fd);
    }
    int renameat(int fromFolder, const char* from, int toFolder, const char* to) override {
        step();
        return FileOps::renameat(fromFolder, from, toFolder, to);
    }

private:
    void step() {
        if (++calls_ == at_)
            _exit(70);
    }
    int at_;
    int calls_ = 0;
};

GameAnswer answerOf(long long atMs, int factor, bool right, std::string typed) {
    GameAnswer answer;
    answer.atMs = atMs;
    answer.factor = factor;
    answer.right = right;
    answer.answerMs = 900;
    answer.typed = std::move(typed);
    return answer;
}

// One game of user with count answers, the last of them right, begun at started.
void writeGame(GameLog& log, const std::string& id, long long user, long long started, int count,
               bool ended = true) {
    log.begin(id, started, user, "bimbo", "Pia");
    for (int i = 0; i < count; ++i)
        log.answer(id, answerOf(1000LL * (i + 1), i % 10, i % 2 == 0, std::to_string(5 * i)));
    if (ended)
        log.end(id, started + 300, GameEnd::TimeUp, (count + 1) / 2, count / 2, (count + 1) / 2);
}

std::string fileOf(const QTemporaryDir& folder) {
    std::ifstream file((folder.path() + QStringLiteral("/partite/partite.log")).toStdString());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> idsOf(const std::vector<KeptGame>& games) {
    std::vector<std::string> ids;
    for (const KeptGame& game : games)
        ids.push_back(game.id);
    return ids;
}

// A keeper serving one connection of user 1001 from the record files and the games of a
// folder of its own: send() says why a request was refused (nothing when it was taken).
struct OneConnection {
    QTemporaryDir folder;
    RecordFiles files = RecordFiles::open(folder.path().toStdString(), true);
    GameLog log{folder.path().toStdString(), true};
    FileStore records{files, &log};
    keeper::Session session;
    int replies = 0;                             // a game's answers are never answered
    OneConnection() { session.user = getuid(); } // a user the system knows
    std::string send(const std::string& bytes, long long nowMs) {
        std::string why;
        keeper::respond(
            records, session, bytes, nowMs, [this](std::string) { ++replies; }, &why);
        return why;
    }
};

} // namespace

class TestGames : public QObject {
    Q_OBJECT

private slots:
    // A game is kept with every answer as it was: its factor, right or not, the typed text
    // (tabs, line ends and percent signs included), its times; one that went without a word
    // ends at its last answer; a line cut short by a crash is no fact.
    void everyAnswerKept() {
        QTemporaryDir folder;
        GameLog log(folder.path().toStdString(), true);
        QVERIFY(!log.problem());
        log.begin("g1", 1000, 1001, "bimbo", "Pia\t%0A\nBea");
        log.answer("g1", answerOf(1500, 7, true, "35"));
        log.answer("g1", answerOf(4000, 0, false, "5%\t"));
        log.end("g1", 1300, GameEnd::Exit, 1, 1, 1);
        log.begin("g2", 2000, 1002, "", "Ugo");
        log.answer("g2", answerOf(61000, 3, true, "15"));
        QVERIFY(!log.flush(2100));
        QVERIFY(!log.unflushed());
        {
            std::ofstream file(
                (folder.path() + QStringLiteral("/partite/partite.log")).toStdString(),
                std::ios::app);
            file << "A\tg2\t62000\t4\t1\t700\t20"; // no line end: a write a crash cut short
        }
        const std::vector<KeptGame> games = GameLog(folder.path().toStdString(), false).games();
        QCOMPARE(games.size(), size_t(2));
        const KeptGame& first = games[0];
        QCOMPARE(first.name, std::string("Pia\t%0A\nBea"));
        QCOMPARE(first.login, std::string("bimbo"));
        QCOMPARE(first.user, 1001LL);
        QCOMPARE(first.how, GameEnd::Exit);
        QCOMPARE(first.ended, 1300LL);
        QCOMPARE(first.answers.size(), size_t(2));
        QCOMPARE(first.answers[0].factor, 7);
        QVERIFY(first.answers[0].right);
        QCOMPARE(first.answers[0].typed, std::string("35"));
        QCOMPARE(first.answers[1].typed, std::string("5%\t"));
        QCOMPARE(first.answers[1].atMs, 4000LL);
        const KeptGame& gone = games[1];
        QCOMPARE(gone.how, GameEnd::Gone);
        QCOMPARE(gone.answers.size(), size_t(1));
        QCOMPARE(gone.ended, 2061LL);
        QCOMPARE(gone.right, 1);
        QCOMPARE(gone.wrong, 0);
    }

    // What a compaction keeps: the last 400 days, and of each user as much as their bound,
    // newest first, so that one user's games never push out another's.
    void compactionKeepsTheBounds() {
        QTemporaryDir folder;
        const long long now = 1800000000;
        const long long day = 24 * 3600;
        GameLog log(folder.path().toStdString(), true);
        writeGame(log, "old", 1001, now - (GameLog::kKeptDays + 1) * day, 3);
        writeGame(log, "recent", 1001, now - (GameLog::kKeptDays - 1) * day, 3);
        writeGame(log, "other", 1002, now - 2 * day, 3);
        QVERIFY(!log.flush(now));
        // A line longer than any the keeper writes (a disk's garbage, say) goes, and no other.
        {
            std::ofstream file(
                (folder.path() + QStringLiteral("/partite/partite.log")).toStdString(),
                std::ios::app);
            file << "A\t" << std::string(200000, 'x') << "\t1\n";
        }
        writeGame(log, "after", 1002, now - day, 3);
        // One user's games past their bound: the oldest of them go.
        int many = 0;
        while (fileOf(folder).size() < GameLog::kUserBytes + 65536) {
            writeGame(log, "hog" + std::to_string(many), 1003, now - day + many, 200);
            QVERIFY(!log.flush(now));
            ++many;
        }
        QVERIFY(!log.compact(now));
        const std::vector<KeptGame> games = GameLog(folder.path().toStdString(), false).games();
        const std::vector<std::string> ids = idsOf(games);
        const auto kept = [&ids](const std::string& id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };
        QVERIFY(!kept("old"));
        QVERIFY(kept("recent"));
        QVERIFY(kept("other"));
        QVERIFY(kept("after"));
        QVERIFY(fileOf(folder).find("xxx") == std::string::npos);
        QVERIFY(!kept("hog0"));
        QVERIFY(kept("hog" + std::to_string(many - 1)));
        size_t hogBytes = 0;
        const std::string text = fileOf(folder);
        for (size_t at = text.find("\thog"); at != std::string::npos;
             at = text.find("\thog", at + 1))
            hogBytes += text.find('\n', at) - text.rfind('\n', at);
        QVERIFY(hogBytes <= GameLog::kUserBytes);
        // Nothing more to drop: the file stays as it is.
        const std::string before = fileOf(folder);
        QVERIFY(!GameLog(folder.path().toStdString(), false).compact(now));
        QCOMPARE(fileOf(folder), before);
    }

    // A compaction writes the new file whole to the disk before it takes the old one's name:
    // a power cut then leaves the old file or the new, each whole.
    void compactionFlushesBeforeItRenames() {
        QTemporaryDir folder;
        RecordingOps ops;
        GameLog log(folder.path().toStdString(), true, ops);
        const long long now = std::time(nullptr);
        log.begin("old", now - (GameLog::kKeptDays + 1) * 24 * 3600, 1001, "bimbo", "Ugo");
        log.begin("g1", now - 60, 1001, "bimbo", "Pia");
        log.answer("g1", answerOf(1500, 7, true, "35"));
        QVERIFY(!log.flush(now));
        ops.calls.clear();
        QVERIFY(!log.compact(now)); // the old game goes: the file is written anew
        const auto rename = std::find(ops.calls.begin(), ops.calls.end(), "rename");
        QVERIFY(rename != ops.calls.end() && rename != ops.calls.begin());
        QCOMPARE(*(rename - 1), std::string("fsync"));
        QVERIFY(std::find(ops.calls.begin(), rename, "pwrite") < rename - 1);
    }

    // A write cut short by a full disk leaves half a line: the next write ends it first, so
    // that its own lines read whole, and the half line is no fact.
    void aFullDiskSpoilsNoLaterLine() {
        QTemporaryDir folder;
        RecordingOps ops;
        GameLog log(folder.path().toStdString(), true, ops);
        const long long now = std::time(nullptr);
        log.begin("g1", now - 60, 1001, "bimbo", "Pia");
        QVERIFY(!log.flush(now));
        ops.fullAfter = 9; // part of the next line, then no room at all
        log.answer("g1", answerOf(1500, 7, true, "35"));
        QVERIFY(log.flush(now));
        ops.fullAfter = -1; // room again
        log.begin("g2", now - 30, 1001, "bimbo", "Bea");
        log.answer("g2", answerOf(800, 3, true, "15"));
        QVERIFY(!log.flush(now));
        const std::vector<KeptGame> games = log.games();
        QCOMPARE(games.size(), size_t(2));
        QCOMPARE(games[0].answers.size(), size_t(0));
        QCOMPARE(games[1].name, std::string("Bea"));
        QCOMPARE(games[1].answers.size(), size_t(1));
    }

    // A keeper killed at each step of a compaction, and of a write after it: the games
    // written before are all there, whole, and the next keeper goes on from them.
    void killAtEachStep() {
        const long long now = 1800000000;
        for (int at = 1; at <= 8; ++at) {
            QTemporaryDir folder;
            {
                GameLog log(folder.path().toStdString(), true);
                writeGame(log, "old", 1001, now - (GameLog::kKeptDays + 5) * 24 * 3600, 4);
                writeGame(log, "kept", 1001, now - 3600, 4);
                writeGame(log, "gone", 1002, now - 60, 2, false);
                QVERIFY(!log.flush(now));
            }
            const pid_t pid = fork();
            if (pid == 0) {
                DyingOps ops(at);
                GameLog log(folder.path().toStdString(), false, ops);
                log.compact(now);
                writeGame(log, "new", 1002, now, 3);
                log.flush(now);
                _exit(0);
            }
            int status = 0;
            QCOMPARE(waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            GameLog after(folder.path().toStdString(), false);
            const std::vector<KeptGame> games = after.games();
            std::vector<std::string> ids = idsOf(games);
            std::erase(ids, std::string("old")); // gone once the compaction stands
            std::erase(ids, std::string("new")); // there once its write was flushed
            QCOMPARE(ids, (std::vector<std::string>{"kept", "gone"}));
            for (const KeptGame& game : games)
                QCOMPARE(game.answers.size(), size_t(game.id == "gone"  ? 2
                                                     : game.id == "new" ? 3
                                                                        : 4));
            if (WEXITSTATUS(status) == 0)
                QCOMPARE(idsOf(games), (std::vector<std::string>{"kept", "gone", "new"}));
            // The next keeper appends after whatever was left.
            writeGame(after, "next", 1001, now + 10, 1);
            QVERIFY(!after.flush(now + 10));
            QCOMPARE(idsOf(after.games()).back(), std::string("next"));
        }
    }

    // Forgetting a name: its games go, everywhere the machine keeps them (a dry run only
    // counts them), however the name was typed; another child's stay; in the record's
    // history the name becomes a mark, and the record itself stays.
    void forgettingAName() {
        QTemporaryDir folder;
        const std::string path = folder.path().toStdString();
        RecordFiles files = RecordFiles::open(path, true);
        QCOMPARE(files.save(3, "Pia Rossi", {1001, 300000, "bimbo"}).outcome, SaveOutcome::Saved);
        QCOMPARE(files.save(5, "Ugo", {1002, 300000, "ugo"}).outcome, SaveOutcome::Saved);
        GameLog log(path, true);
        log.begin("a", 1000, 1001, "bimbo", "Pia Rossi");
        log.answer("a", answerOf(900, 1, true, "5"));
        log.begin("b", 2000, 1002, "ugo", "Ugo");
        log.answer("b", answerOf(900, 1, true, "5"));
        log.begin("c", 3000, 1001, "bimbo", "  PIA  rossi");
        log.answer("c", answerOf(900, 1, true, "5"));
        QVERIFY(!log.flush(4000));
        const std::string wanted = foldedName("pia rossi");
        const auto hers = [&wanted](const KeptGame& game) {
            return foldedName(game.name) == wanted;
        };
        size_t forgotten = 0;
        QVERIFY(!log.forget(hers, forgotten, true));
        QCOMPARE(forgotten, size_t(2));
        QCOMPARE(idsOf(log.games()), (std::vector<std::string>{"a", "b", "c"}));
        QVERIFY(!log.forget(hers, forgotten));
        QCOMPARE(forgotten, size_t(2));
        QCOMPARE(idsOf(GameLog(path, false).games()), std::vector<std::string>{"b"});
        size_t lines = 0;
        QVERIFY(!files.forgetName(
            [&wanted](std::string_view name) { return foldedName(name) == wanted; }, lines));
        QCOMPARE(lines, size_t(2)); // her save, and Ugo's that beat her record
        const std::vector<HistoryEntry> history = RecordFiles::open(path, false).history();
        QCOMPARE(history.at(0).record.name, std::string(RecordFiles::kForgottenName) + "\r\n");
        QCOMPARE(history.at(1).before.name, std::string(RecordFiles::kForgottenName) + "\r\n");
        QCOMPARE(history.at(1).record.name, std::string("Ugo\r\n"));
        QCOMPARE(history.at(0).user, 1001LL);
        QCOMPARE(files.read().name, std::string("Ugo\r\n"));
        QVERIFY(fileOf(folder).find("Pia") == std::string::npos);
    }

    // A field as a spreadsheet reads it back: as it is, quoted, or kept from being a formula.
    void csvFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Pia"
                               << "Pia";
        QTest::newRow("a comma") << "Pia, Bea"
                                 << "\"Pia, Bea\"";
        QTest::newRow("quotes") << "Pia \"la\""
                                << "\"Pia \"\"la\"\"\"";
        QTest::newRow("a line end") << "Pia\nBea"
                                    << "\"Pia\nBea\"";
        QTest::newRow("a semicolon") << "Pia; Bea"
                                     << "\"Pia; Bea\"";
        QTest::newRow("a tab") << "Pia\tBea"
                               << "\"Pia\tBea\"";
        QTest::newRow("a formula") << "=HYPERLINK(1)"
                                   << "\u2060=HYPERLINK(1)";
        QTest::newRow("a formula with a comma") << "=SUM(1,2)"
                                                << "\"\u2060=SUM(1,2)\"";
        for (const char* start : {"+1", "-1", "@A1"})
            QTest::newRow(start) << start << QStringLiteral("\u2060") + start;
        QTest::newRow("empty") << ""
                               << "";
    }
    void csvFields() {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(QString::fromStdString(csvField(text.toStdString())), field);
    }

    // A game with no end yet is being played until nothing came of it for ten minutes; one the
    // keeper saw go is gone at once.
    void gamesStillPlayed() {
        QTemporaryDir folder;
        GameLog log(folder.path().toStdString(), true);
        const long long now = std::time(nullptr);
        GameAnswer answer;
        answer.factor = 3;
        answer.typed = "1";
        for (const auto& [id, started] : {std::pair<const char*, long long>{"now", now - 60},
                                          {"old", now - 3600},
                                          {"seen gone", now - 60}}) {
            log.begin(id, started, 1001, "bimbo", "Pia");
            answer.atMs = 30000;
            log.answer(id, answer);
        }
        log.end("seen gone", now - 30, GameEnd::Gone, 0, 1, 0);
        QVERIFY(!log.flush(now));
        QStringList words;
        for (const KeptGame& game : log.games())
            words << QString::fromUtf8(keptGameWords(game.how, game.open, game.ended, now));
        QCOMPARE(words, (QStringList{"in corso", "interrotta", "interrotta"}));
    }

    // The game's requests, as a raw client may send them too: each answer of a game kept in
    // order with the player's name and login and how the game ended; what no game sends, or
    // faster than a child, refused and counted, never answered, and the game's own kept.
    void keeperKeepsTheGame_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<long long>("atMs"); // after the clock's start
        QTest::addColumn<QString>("refused");
        const auto answer = [](int factor, bool right, std::string typed) {
            return QByteArray::fromStdString(keeper::answerRequest(factor, right, 800, typed));
        };
        QTest::newRow("an answer") << answer(3, true, "15") << 1000LL << "";
        QTest::newRow("a wrong one") << answer(3, false, "16") << 1000LL << "";
        QTest::newRow("at once") << answer(3, true, "15") << 0LL << "";
        QTest::newRow("5 x 10") << answer(10, true, "50") << 1000LL
                                << "an answer the game never sends";
        QByteArray twice = answer(3, true, "15");
        twice[2] = 2; // right, and more
        QTest::newRow("right is 2") << twice << 1000LL << "an answer the game never sends";
        QTest::newRow("a line end typed")
            << answer(3, false, "1\n5") << 1000LL << "an answer the game never sends";
        QTest::newRow("too long") << QByteArray::fromStdString(
                                         keeper::answerRequest(3, true, 800, "15") +
                                         std::string(GameLog::kTypedLimit, '5'))
                                  << 1000LL << "an answer the game never sends";
        // What the answer box lets a child type, judged as the game judges it.
        QTest::newRow("leading zeros") << answer(3, true, "0015") << 1000LL << "";
        QTest::newRow("nothing typed") << answer(3, false, "") << 1000LL << "";
        QTest::newRow("right, not the product")
            << answer(9, true, "0") << 1000LL << "an answer the game never sends";
        QTest::newRow("wrong, the product")
            << answer(3, false, "15") << 1000LL << "an answer the game never sends";
        QTest::newRow("nothing typed for 5 x 0") << answer(0, true, "") << 1000LL << "";
        QTest::newRow("wrong, nothing typed for 5 x 0")
            << answer(0, false, "") << 1000LL << "an answer the game never sends";
        QTest::newRow("not digits")
            << answer(3, false, "1a") << 1000LL << "an answer the game never sends";
        QTest::newRow("more digits than the box")
            << answer(3, false, "12345") << 1000LL << "an answer the game never sends";
        QTest::newRow("timed within the game's grace")
            << QByteArray::fromStdString(keeper::answerRequest(3, true, 2000 + kAnswerLateMs, "15"))
            << 2000LL << "";
        QTest::newRow("timed from before the game")
            << QByteArray::fromStdString(keeper::answerRequest(3, true, 2147483647, "15")) << 2000LL
            << "an answer timed from before its game";
        QTest::newRow("an end the keeper gives")
            << QByteArray::fromStdString(keeper::gameEndedRequest(GameEnd::Gone)) << 1000LL
            << "an end the game never sends";
    }
    void keeperKeepsTheGame() {
        QFETCH(QByteArray, request);
        QFETCH(long long, atMs);
        QFETCH(QString, refused);
        OneConnection connection;
        const auto send = [&connection](const std::string& bytes, long long nowMs) {
            return connection.send(bytes, nowMs);
        };
        GameLog& log = connection.log;
        QCOMPARE(send(keeper::answerRequest(1, true, 500, "5"), 0),
                 std::string("an answer outside a game"));
        send(keeper::clockStartedRequest("maestra", "Pia"), 10000); // a login not its own
        QCOMPARE(QString::fromStdString(send(request.toStdString(), 10000 + atMs)), refused);
        QCOMPARE(send(keeper::answerRequest(9, false, 700, "40"), 12000), std::string());
        QCOMPARE(send(keeper::gameEndedRequest(GameEnd::Restart), 13000), std::string());
        QCOMPARE(send(keeper::answerRequest(9, false, 700, "40"), 14000),
                 std::string("an answer outside a game"));
        QCOMPARE(connection.replies, 0);
        QVERIFY(!log.flush(std::time(nullptr)));
        const std::vector<KeptGame> games = log.games();
        QCOMPARE(games.size(), size_t(1));
        QCOMPARE(games[0].name, std::string("Pia"));
        // The login the system gives the connection's user, never the one told.
        QCOMPARE(games[0].login, loginOf(getuid()));
        QVERIFY(!games[0].login.empty());
        QCOMPARE(games[0].user, (long long)getuid());
        QCOMPARE(games[0].how, GameEnd::Restart);
        QCOMPARE(games[0].answers.size(), size_t(refused.isEmpty() ? 2 : 1));
        QCOMPARE(games[0].answers.back().typed, std::string("40"));
        QCOMPARE(games[0].wrong, refused.isEmpty() && request[2] == 0 ? 2 : 1);
    }

    // The bounds a raw client meets: no more answers than one per 20 ms, no more right ones
    // than the record's 400 ms allows, no more games an hour than a child plays; a game with
    // no answer is not kept.
    void boundsOfAGame() {
        OneConnection connection;
        GameLog& log = connection.log;
        int refusals = 0;
        const auto send = [&](const std::string& bytes, long long nowMs) {
            refusals += !connection.send(bytes, nowMs).empty();
        };
        send(keeper::clockStartedRequest("bimbo", "Pia"), 0);
        // One each half of the fastest pace: every other one taken.
        for (int i = 0; i < 20; ++i)
            send(keeper::answerRequest(1, false, 10, "1"), kFastestAnswerMs / 2 * i);
        QCOMPARE(refusals, 10);
        refusals = 0;
        send(keeper::clockStartedRequest("bimbo", "Pia"), 100000);
        for (int i = 0; i < 20; ++i) // right, one each 200 ms: every other one taken
            send(keeper::answerRequest(1, true, 10, "5"), 100000 + 200 * i);
        QCOMPARE(refusals, 10);
        send(keeper::clockStartedRequest("bimbo", "Pia"), 200000); // no answer: not kept
        refusals = 0;
        for (int game = 0; game < GameLog::kGamesPerUserHour + 5; ++game) {
            send(keeper::clockStartedRequest("bimbo", "Pia"), 300000 + 1000 * game);
            send(keeper::answerRequest(1, false, 10, "1"), 300000 + 1000 * game + 500);
        }
        QCOMPARE(refusals, 7); // the hour's games: two before, and 58 of these
        QVERIFY(!log.flush(std::time(nullptr)));
        const std::vector<KeptGame> games = log.games();
        QCOMPARE(games.size(), size_t(GameLog::kGamesPerUserHour));
        QCOMPARE(games[0].answers.size(), size_t(10));
        QCOMPARE(games[1].right, 10);
    }
};

QTEST_GUILESS_MAIN(TestGames)
#include "tst_games.moc"
