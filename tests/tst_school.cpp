// SPDX-License-Identifier: MIT
// The school's record, short of a server: the saves a machine keeps until the server takes
// them, the last record it knows, and what libpq is given to reach the server.
#include "partite/gamelog.h"
#include "school/pendingsaves.h"
#include "school/schoolserver.h"
#include "school/schoolstore.h"
#include "service/keeperprocess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>

using namespace quinzetta;

namespace {

// Pairs the two parallel lists by index so that a test can look a value up by its keyword. The
// loop is bounded by the keywords alone, so there must be a value for each of them; a keyword
// given twice keeps its last value.
std::map<std::string, std::string> keywordsOf(const SchoolConnection& connection) {
    std::map<std::string, std::string> given;
    for (size_t i = 0; i < connection.keywords.size(); ++i)
        given[connection.keywords[i]] = connection.values[i];
    return given;
}

// Replaces whatever the file held, since WriteOnly truncates, and the bytes reach the disk when
// the QFile closes at the end of the scope. A failed QVERIFY returns from this helper only: the
// test is marked failed, but its caller runs on.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A school's server a test drives: away or there, holding its answers until let go, and the
// saves it was offered, in order.
class FakeServer final : public SchoolServer {
public:
    RecordError read(StoredPair& record) override {
        std::unique_lock lock(mutex_);
        held_.wait(lock, [this] { return !holding; });
        ++reads;
        if (refusing)
            return {RecordProblem::SchoolRefused, 0};
        if (!reachable)
            return {RecordProblem::SchoolUnreachable, ECONNREFUSED};
        record = record_;
        return {};
    }
    RecordError addGame(const KeptGame& game, std::string& outcome) override {
        std::unique_lock lock(mutex_);
        if (!reachable)
            return {RecordProblem::SchoolUnreachable, ECONNREFUSED};
        gamesTaken.push_back(game.id);
        outcome = "kept";
        return {};
    }
    RecordError save(const PendingSave& save, SaveOutcome& outcome, StoredPair& record) override {
        std::unique_lock lock(mutex_);
        held_.wait(lock, [this] { return !holding; });
        offered.push_back(save.score);
        if (!reachable)
            return {RecordProblem::SchoolUnreachable, ECONNREFUSED};
        if (savesTaken >= savesAllowed)
            return {RecordProblem::SchoolUnreachable, EBUSY}; // this machine's minute is spent
        ++savesTaken;
        const bool better = record_.score.empty() || save.score > std::atoi(record_.score.c_str());
        if (better)
            record_ = {std::to_string(save.score) + "\r\n", save.name + "\r\n"};
        outcome = better ? SaveOutcome::Saved : SaveOutcome::NotBetter;
        record = record_;
        return {};
    }
    const std::string& lastMessage() const override { return message_; }
    void letGo() {
        {
            const std::lock_guard lock(mutex_);
            holding = false;
        }
        held_.notify_all();
    }
    int readsSoFar() {
        const std::lock_guard lock(mutex_);
        return reads;
    }
    std::vector<int> offeredSoFar() {
        const std::lock_guard lock(mutex_);
        return offered;
    }
    std::vector<std::string> gamesSoFar() {
        const std::lock_guard lock(mutex_);
        return gamesTaken;
    }

    bool reachable = true;
    bool holding = false;
    std::atomic<int> savesAllowed = 1 << 30; // how many saves it takes, as its rate allows
    int savesTaken = 0;
    std::atomic<bool> refusing = false; // turns this machine away, as with a wrong password
    int reads = 0;
    std::vector<int> offered;
    std::vector<std::string> gamesTaken;

private:
    std::mutex mutex_;
    std::condition_variable held_;
    StoredPair record_{"4\r\n", "Ada\r\n"};
    std::string message_ = "the test's server";
};

// The time as the store sees it: moved on by the test alone.
std::atomic<long long> fakeNow{1000000};
long long fakeClock() {
    return fakeNow.load();
}

// A flush of the folder that fails: the second fsync of a kept save's write.
class FailingFolderFlush final : public FileOps {
public:
    int fsync(int fd) override {
        if (++calls_ % 2 == 0) {
            errno = EIO;
            return -1;
        }
        return FileOps::fsync(fd);
    }

private:
    int calls_ = 0;
};

// Gives the store's answers once its thread has posted them, or its waits are over.
void settle(SchoolStore& store) {
    pollfd wake{store.wakeDescriptor(), POLLIN, 0};
    poll(&wake, 1, 5000);
    store.dispatch();
}

// A save and a read through the store, given their answers as the store's loop would (a few
// turns at most); none when the store gave none.
std::optional<KeeperReply> saveThrough(SchoolStore& store, int score, std::string_view name,
                                       const Saver& saver) {
    std::optional<KeeperReply> answer;
    store.save(score, name, saver, [&answer](const KeeperReply& given) { answer = given; });
    for (int i = 0; i < 3 && !answer; ++i)
        settle(store);
    return answer;
}
std::optional<RecordRead> readThrough(SchoolStore& store) {
    std::optional<RecordRead> answer;
    store.read([&answer](const RecordRead& given) { answer = given; });
    for (int i = 0; i < 3 && !answer; ++i)
        settle(store);
    return answer;
}

} // namespace

class TestSchool : public QObject {
    Q_OBJECT

private slots:
    // The school's store over a server that answers, is away, or holds its answer past the
    // wait: a save the server cannot take now is kept and told pending, never failed; a read
    // past its wait is answered from the last known record, as the server being away, and
    // the wait wakes the loop; saves kept behind one the server cannot take wait with it; a
    // kept save whose folder cannot be flushed after it is in place is still kept.
    void storeOverAServer_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("holding");
        QTest::addColumn<int>("keptBefore"); // saves an earlier run left for the server
        QTest::addColumn<bool>("flushFails");
        QTest::addColumn<bool>("reading");       // a read, else a save of 9
        QTest::addColumn<int>("outcome");        // the save's SaveOutcome, or the read's problem
        QTest::addColumn<QList<int>>("offered"); // the scores offered to the server, in order
        QTest::addColumn<int>("keptAfter");      // saves still kept on the machine
        QTest::newRow("a save the server takes") << true << false << 0 << false << false
                                                 << int(SaveOutcome::Saved) << QList<int>{9} << 0;
        QTest::newRow("a save while the server is away is pending")
            << false << false << 0 << false << false << int(SaveOutcome::Pending) << QList<int>{9}
            << 1;
        QTest::newRow("a save past its wait is pending")
            << true << true << 0 << false << false << int(SaveOutcome::Pending) << QList<int>{9}
            << 0;
        QTest::newRow("a read past its wait is the server away")
            << true << true << 0 << false << true << int(RecordProblem::SchoolUnreachable)
            << QList<int>{} << 0;
        QTest::newRow("a read from the server")
            << true << false << 0 << false << true << int(RecordProblem::None) << QList<int>{} << 0;
        QTest::newRow("kept saves wait, the best tried first, while the server cannot take one")
            << false << false << 2 << false << false << int(SaveOutcome::Pending)
            << QList<int>{6, 9} << 3;
        QTest::newRow("kept saves go first, the best first, once the server is there")
            << true << false << 2 << false << false << int(SaveOutcome::Saved)
            << QList<int>{6, 5, 9} << 0;
        QTest::newRow("a kept save whose folder cannot be flushed")
            << false << false << 0 << true << false << int(SaveOutcome::Pending) << QList<int>{9}
            << 1;
    }
    void storeOverAServer() {
        QFETCH(bool, reachable);
        QFETCH(bool, holding);
        QFETCH(int, keptBefore);
        QFETCH(bool, flushFails);
        QFETCH(bool, reading);
        QFETCH(int, outcome);
        QFETCH(QList<int>, offered);
        QFETCH(int, keptAfter);
        QTemporaryDir folder;
        const std::string path = folder.filePath(QStringLiteral("school")).toStdString();
        {
            PendingSaves earlier(path);
            QVERIFY(!earlier.setLastKnown({"4\r\n", "Ada\r\n"}));
            for (int i = 0; i < keptBefore; ++i) {
                PendingSave save;
                save.score = 5 + i;
                save.name = "Bea";
                QVERIFY(!earlier.add(save));
            }
        }
        auto owned = std::make_unique<FakeServer>();
        FakeServer& server = *owned;
        server.reachable = reachable;
        server.holding = holding;
        FailingFolderFlush failing;
        FileOps& ops = flushFails ? static_cast<FileOps&>(failing) : FileOps::system();
        SchoolStore store(std::move(owned), path, &fakeClock, ops);
        struct LetGo {
            FakeServer& server;
            ~LetGo() { server.letGo(); } // before the store waits for its thread
        } letGo{server};
        if (keptBefore > 0)
            settle(store); // the earlier run's saves are offered at once
        std::optional<KeeperReply> answer;
        if (reading)
            store.read([&answer](const RecordRead& given) {
                answer = KeeperReply{SaveOutcome::Failed, given.error, given.stored};
            });
        else
            store.save(9, "Pia", {1000, 60000, "pia"},
                       [&answer](const KeeperReply& given) { answer = given; });
        if (holding) {
            // The wait wakes the loop by itself, and once it is over the answer is given.
            const int wait = store.nextWakeMs();
            QVERIFY(wait >= 0 && wait <= SchoolStore::kAnswerWaitMs);
            fakeNow += SchoolStore::kAnswerWaitMs + 1;
            QVERIFY(store.nextWakeMs() == 0);
            store.dispatch();
        } else {
            for (int i = 0; i < 3 && !answer; ++i)
                settle(store);
        }
        QVERIFY(answer);
        if (reading) {
            QCOMPARE(int(answer->error.problem), outcome);
            QCOMPARE(answer->stored, (StoredPair{"4\r\n", "Ada\r\n"}));
        } else {
            QCOMPARE(int(answer->outcome), outcome);
        }
        server.letGo();
        // What the server took is forgotten here; the rest waits.
        for (int i = 0; i < 20 && int(PendingSaves(path).all().size()) != keptAfter; ++i)
            QTest::qWait(50);
        QCOMPARE(int(PendingSaves(path).all().size()), keptAfter);
        QList<int> seen;
        for (const int score : server.offeredSoFar()) {
            if (!seen.contains(score))
                seen.append(score);
        }
        QCOMPARE(seen, offered);
    }

    // The school's server times a save by the keeper's own numbers: the fastest right answer
    // and the longest game.
    void schemaTimesAGameAsTheKeeper() {
        QFile schema(QStringLiteral(QUINZETTA_SCHOOL_SCHEMA));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(schema.readAll());
        const QRegularExpression bound(QStringLiteral(
            R"(p_score > LEAST\(GREATEST\(COALESCE\(p_elapsed_ms, 0\), 0\), (\d+)\) / (\d+))"));
        const QRegularExpressionMatch found = bound.match(text);
        QVERIFY2(found.hasMatch(), "the schema bounds no save by its game's time");
        QCOMPARE(found.captured(1).toLongLong(), keeper::kLongestGameMs);
        QCOMPARE(found.captured(2).toLongLong(), keeper::kFastestRightAnswerMs);
        QVERIFY(text.contains(QStringLiteral("at least %1 ms, a game at most %2 s")
                                  .arg(keeper::kFastestRightAnswerMs)
                                  .arg(keeper::kLongestGameMs / 1000)));
        // A game's answers: the same fastest pace and grace for a late answer as the keeper's,
        // and the answer box's digits.
        const QRegularExpression pace(QStringLiteral(
            R"(fields\[4\]::bigint > at \+ (\d+) OR at > (\d+)\s+OR at < last_at OR n > 1 \+ )"
            R"(at / (\d+) OR rights > \(at \+ (\d+)\) / (\d+))"));
        const QRegularExpressionMatch game = pace.match(text);
        QVERIFY2(game.hasMatch(), "the schema bounds no game's answers by their pace");
        QCOMPARE(game.captured(1).toInt(), kAnswerLateMs);
        QCOMPARE(game.captured(2).toLongLong(), keeper::kLongestGameMs);
        QCOMPARE(game.captured(3).toInt(), kFastestAnswerMs);
        QCOMPARE(game.captured(4).toLongLong(), keeper::kFastestRightAnswerMs);
        QCOMPARE(game.captured(5).toLongLong(), keeper::kFastestRightAnswerMs);
        // A game's length and dates: its clock and the grace, and the days games are kept.
        const QRegularExpression length(QStringLiteral(
            R"(p_ended > p_started \+ (\d+)\s+OR p_started > extract\(epoch FROM now\(\)\)::bigint )"
            R"(\+ 86400\s+OR p_started < extract\(epoch FROM now\(\) - interval '(\d+) days'\))"));
        const QRegularExpressionMatch bounds = length.match(text);
        QVERIFY2(bounds.hasMatch(), "the schema bounds no game's length and dates");
        QCOMPARE(bounds.captured(1).toLongLong(),
                 (keeper::kLongestGameMs + kAnswerLateMs) / 1000 + 1);
        QCOMPARE(bounds.captured(2).toLongLong(), (long long)GameLog::kKeptDays);
        QVERIFY(text.contains(QStringLiteral("fields[5] !~ '^[0-9]{0,%1}$'").arg(kAnswerDigits)));
        QVERIFY(text.contains(
            QStringLiteral("one each %1 ms (Enter held down)").arg(kFastestAnswerMs)));
    }

    // One user's flood of saves while the server takes no more this minute: one of them is
    // kept, reads are still answered by the server, and once it takes saves again another
    // child's better one goes first.
    void floodWaitsForNobody() {
        QTemporaryDir folder;
        const std::string path = folder.filePath(QStringLiteral("school")).toStdString();
        auto owned = std::make_unique<FakeServer>();
        FakeServer& server = *owned;
        server.savesAllowed = 0;
        SchoolStore store(std::move(owned), path, &fakeClock);
        int pending = 0;
        for (int score = 0; score < 40; ++score) {
            const std::optional<KeeperReply> answer =
                saveThrough(store, score, "Mallory", {1004, 300000, "mallory"});
            QVERIFY(answer);
            pending += answer->outcome == SaveOutcome::Pending;
        }
        QCOMPARE(pending, 40);
        QCOMPARE(PendingSaves(path).all().size(), size_t(1));
        const std::optional<RecordRead> read = readThrough(store);
        QVERIFY(read);
        QCOMPARE(int(read->error.problem), int(RecordProblem::None));
        const size_t before = server.offeredSoFar().size();
        server.savesAllowed = 1; // a new minute: one save
        const std::optional<KeeperReply> saved =
            saveThrough(store, 60, "Pia", {1001, 300000, "pia"});
        QVERIFY(saved);
        QCOMPARE(int(saved->outcome), int(SaveOutcome::Saved));
        QCOMPARE(server.offeredSoFar().at(before), 60);
    }

    // A user's save made while their better one is on its way goes with it: not sent, and
    // answered once the better one is, as not better when that one is the record.
    void aLesserSaveGoesWithTheBetter() {
        QTemporaryDir folder;
        const std::string path = folder.filePath(QStringLiteral("school")).toStdString();
        auto owned = std::make_unique<FakeServer>();
        FakeServer& server = *owned;
        server.holding = true;
        SchoolStore store(std::move(owned), path, &fakeClock);
        struct LetGo {
            FakeServer& server;
            ~LetGo() { server.letGo(); }
        } letGo{server};
        std::optional<KeeperReply> better;
        std::optional<KeeperReply> lesser;
        store.save(9, "Pia", {1000, 300000, "pia"},
                   [&better](const KeeperReply& given) { better = given; });
        store.save(5, "Pia", {1000, 300000, "pia"},
                   [&lesser](const KeeperReply& given) { lesser = given; });
        QVERIFY(!better && !lesser);
        server.letGo();
        for (int i = 0; i < 3 && !lesser; ++i)
            settle(store);
        QVERIFY(better && lesser);
        QCOMPARE(int(better->outcome), int(SaveOutcome::Saved));
        QCOMPARE(int(lesser->outcome), int(SaveOutcome::NotBetter));
        QCOMPARE(server.offeredSoFar(), std::vector<int>{9});
        // Once the better one is answered it is no longer kept: the user's next save is sent.
        const std::optional<KeeperReply> next = saveThrough(store, 7, "Pia", {1000, 300000, "pia"});
        QVERIFY(next);
        QCOMPARE(int(next->outcome), int(SaveOutcome::NotBetter));
        QCOMPARE(server.offeredSoFar(), (std::vector<int>{9, 7}));
    }

    // What a machine keeps for the server is bounded: one save a user, their best, and so
    // many in all, the lowest giving way to a better one.
    void keptSavesAreBounded() {
        QTemporaryDir folder;
        PendingSaves saves(folder.filePath(QStringLiteral("school")).toStdString());
        const auto keep = [&saves](long long user, int score) {
            PendingSave save;
            save.user = user;
            save.score = score;
            save.name = "Pia";
            return saves.keep(save);
        };
        const auto scores = [&saves] {
            QList<int> found;
            for (const PendingSave& save : saves.all())
                found << int(save.user * 1000 + save.score);
            std::sort(found.begin(), found.end());
            return found;
        };
        QCOMPARE(int(keep(1, 3).how), int(PendingSaves::Keeping::Kept));
        QCOMPARE(int(keep(1, 3).how), int(PendingSaves::Keeping::OwnIsBetter));
        QCOMPARE(int(keep(1, 2).how), int(PendingSaves::Keeping::OwnIsBetter));
        const PendingSaves::Kept better = keep(1, 5);
        QCOMPARE(int(better.how), int(PendingSaves::Keeping::Kept));
        QCOMPARE(better.replaced.size(), size_t(1));
        QCOMPARE(scores(), QList<int>{1005});
        // A flood of one user's saves, better each time, leaves one.
        for (int score = 6; score < 60; ++score)
            QCOMPARE(int(keep(1, score).how), int(PendingSaves::Keeping::Kept));
        QCOMPARE(scores(), QList<int>{1059});
        for (long long user = 2; user < long(PendingSaves::kMostSaves) + 1; ++user)
            QCOMPARE(int(keep(user, 1).how), int(PendingSaves::Keeping::Kept));
        QCOMPARE(saves.all().size(), PendingSaves::kMostSaves);
        QCOMPARE(int(keep(500, 1).how), int(PendingSaves::Keeping::NoRoom));
        const PendingSaves::Kept room = keep(500, 2);
        QCOMPARE(int(room.how), int(PendingSaves::Keeping::Kept));
        QCOMPARE(room.replaced.size(), size_t(1));
        QCOMPARE(saves.all().size(), PendingSaves::kMostSaves);
        QVERIFY(scores().contains(500002) && scores().contains(1059));
    }

    // Saves kept by one keeper and then another (a restart), quickly, in the same millisecond
    // as often as not: they are offered in the order they were made.
    void keptSavesKeepTheirOrderAcrossKeepers() {
        QTemporaryDir folder;
        const std::string path = (folder.path() + QStringLiteral("/school")).toStdString();
        PendingSaves first(path);
        PendingSaves second(path);
        std::vector<int> made;
        for (int score = 1; score <= 100; ++score) {
            PendingSave save;
            save.score = score;
            save.name = "Pia";
            QVERIFY(!(score % 2 ? first : second).add(save));
            made.push_back(score);
        }
        std::vector<int> offered;
        for (const PendingSave& kept : PendingSaves(path).all())
            offered.push_back(kept.score);
        QCOMPARE(offered, made);
    }

    // Kept saves outlive the keeper, in the order they were made, each under a name of its
    // own; one delivered is gone. What a crash leaves half written is no save.
    void keptSavesOutliveTheKeeper() {
        QTemporaryDir folder;
        const std::string path = (folder.path() + QStringLiteral("/school")).toStdString();
        std::vector<std::string> ids;
        {
            // The inner scope destroys this keeper before a second one opens the same path, so
            // what is found later can only have come from the disk.
            PendingSaves kept(path);
            QVERIFY(!kept.problem());
            // The scores are deliberately out of order: a list sorted by score would begin with 3,
            // not 7, and fail below.
            for (int score : {7, 3, 12}) {
                PendingSave save;
                save.score = score;
                save.name = "Pia " + std::to_string(score);
                save.user = 1000;
                save.elapsedMs = 60000;
                // A false result means success here, as with remove and setLastKnown. The call
                // also fills in the save's id, which the next line collects.
                QVERIFY(!kept.add(save));
                ids.push_back(save.id);
            }
        }
        QCOMPARE(std::set<std::string>(ids.begin(), ids.end()).size(), size_t(3));
        const QString school = QString::fromStdString(path);
        // Three files that must not count as saves: one with the .part ending and cut off after
        // its score, one whose score is a word, and one whose fields all read well but whose id
        // differs from its file name.
        write(school + QStringLiteral("/1-half.save.part"), "1-half\nsave\n9");
        write(school + QStringLiteral("/0-bad.save"), "0-bad\nsave\nmany\n1\n1\nUgo\n");
        write(school + QStringLiteral("/0-other.save"), "someone-else\nsave\n3\n1\n1\nUgo\n");
        PendingSaves kept(path);
        std::vector<PendingSave> all = kept.all();
        QCOMPARE(all.size(), size_t(3));
        for (size_t i = 0; i < all.size(); ++i) {
            QCOMPARE(all[i].id, ids[i]);
            // Name and score are both read back, so this shows only that they belong together; the
            // ids fix the order, and the check for 7 after the loop ties the first to its score.
            QCOMPARE(all[i].name, "Pia " + std::to_string(all[i].score));
            QCOMPARE(all[i].user, 1000LL);
            QCOMPARE(all[i].elapsedMs, 60000LL);
        }
        QCOMPARE(all[0].score, 7);
        QVERIFY(!kept.remove(ids[1]));
        QVERIFY(!kept.remove(ids[1])); // delivered twice, forgotten once
        all = kept.all();
        QCOMPARE(all.size(), size_t(2));
        // With the middle save gone, 12 moves from index 2 to index 1.
        QCOMPARE(all[1].score, 12);
        // Masks out all but one permission bit: other users may not read the folder.
        QCOMPARE(QFileInfo(school).permissions() & QFileDevice::ReadOther,
                 QFileDevice::Permissions());
    }

    // The last record the server gave: none, none at all, or a score and its holder.
    void lastKnownRecord() {
        QTemporaryDir folder;
        PendingSaves kept((folder.path() + QStringLiteral("/school")).toStdString());
        QVERIFY(!kept.lastKnown());
        QVERIFY(!kept.setLastKnown({}));
        // An optional holding an empty pair differs from an empty optional: the server was asked
        // and had no record, against nothing known yet.
        QCOMPARE(kept.lastKnown(), std::optional<StoredPair>(StoredPair{}));
        // The line endings belong to the stored text and must come back unchanged.
        QVERIFY(!kept.setLastKnown({"12\r\n", "Pia\r\n"}));
        QCOMPARE(kept.lastKnown(), std::optional<StoredPair>(StoredPair{"12\r\n", "Pia\r\n"}));
    }

    void decodeTakesOnlyWhatWasWritten_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("whole") << QByteArray("id1\nsave\n12\n1000\n60000\nPia\n") << true;
        QTest::newRow("an import") << QByteArray("id1\nimport\n12\n0\n305000\nPia\n") << true;
        QTest::newRow("cut short") << QByteArray("id1\nsave\n12\n1000\n60000\nPia") << false;
        QTest::newRow("no name") << QByteArray("id1\nsave\n12\n1000\n60000\n") << false;
        QTest::newRow("a strange kind") << QByteArray("id1\nundo\n12\n1000\n60000\nPia\n") << false;
        QTest::newRow("a score too high")
            << QByteArray("id1\nsave\n99999\n1000\n60000\nPia\n") << false;
        QTest::newRow("a negative score")
            << QByteArray("id1\nsave\n-1\n1000\n60000\nPia\n") << false;
        QTest::newRow("not a number") << QByteArray("id1\nsave\n12x\n1000\n60000\nPia\n") << false;
        QTest::newRow("a name the game never makes")
            << QByteArray("id1\nsave\n12\n1000\n60000\nP\x01ia\n") << false;
        QTest::newRow("no id") << QByteArray("\nsave\n12\n1000\n60000\nPia\n") << false;
        // Kept with the login and when the game was played:
        QTest::newRow("with a login")
            << QByteArray("quinzetta-save 2\nid1\nsave\n12\n1000\nbimbo\n60000\n1767225600\nPia\n")
            << true;
        QTest::newRow("with no login")
            << QByteArray("quinzetta-save 2\nid1\nimport\n12\n0\n\n305000\n-1\nPia\n") << true;
        QTest::newRow("no time played")
            << QByteArray("quinzetta-save 2\nid1\nsave\n12\n1000\nbimbo\n60000\nPia\n") << false;
        QTest::newRow("a time played not a number")
            << QByteArray("quinzetta-save 2\nid1\nsave\n12\n1000\nbimbo\n60000\nieri\nPia\n")
            << false;
    }
    void decodeTakesOnlyWhatWasWritten() {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        const std::optional<PendingSave> save = PendingSaves::decode(text.toStdString());
        QCOMPARE(save.has_value(), taken);
        if (!save)
            return;
        // Written again as it is now, it reads back the same; written so already, unchanged.
        const std::string again = PendingSaves::encode(*save);
        QCOMPARE(PendingSaves::encode(PendingSaves::decode(again).value()), again);
        if (text.startsWith("quinzetta-save 2\n"))
            QCOMPARE(again, text.toStdString());
        else
            QCOMPARE(save->playedAt, -1LL);
    }

    // What libpq is given: the configuration's words, and the keeper's choices where it says
    // nothing; a server over TCP only with verify-full TLS.
    void connectionChoices_data() {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("sslmode");
        QTest::addColumn<QString>("rootcert");
        QTest::newRow("over TCP") << "host=db.school.example dbname=quinzetta" << true
                                  << "verify-full"
                                  << "/etc/ssl/certs/ca-certificates.crt";
        QTest::newRow("an authority of its own")
            << "host=db dbname=q sslrootcert=/etc/quinzetta/school-ca.crt" << true << "verify-full"
            << "/etc/quinzetta/school-ca.crt";
        QTest::newRow("a Unix socket, no TLS")
            << "host=/run/postgresql sslmode=disable" << true << "disable"
            << "/etc/ssl/certs/ca-certificates.crt";
        QTest::newRow("a service name") << "  quinzetta\n"
                                        << true << "verify-full"
                                        << "/etc/ssl/certs/ca-certificates.crt";
        QTest::newRow("a service with an authority of its own")
            << "service=own-authority" << true << "verify-full"
            << "";
        QTest::newRow("a service over TCP with prefer")
            << "service=quinzetta sslmode=prefer" << false << ""
            << "";
        QTest::newRow("a service whose host is a socket, TLS off in the line")
            << "service=socket sslmode=disable" << false << ""
            << "";
        QTest::newRow("TCP with require") << "host=db sslmode=require" << false << ""
                                          << "";
        QTest::newRow("an address with prefer") << "hostaddr=10.0.0.5 sslmode=prefer" << false << ""
                                                << "";
        QTest::newRow("a URI without TLS")
            << "postgresql://db/quinzetta?sslmode=disable" << false << ""
            << "";
        QTest::newRow("TCP beside a socket")
            << "host=/run/postgresql,db sslmode=allow" << false << ""
            << "";
        QTest::newRow("not a connection string") << "host=db dbname" << false << ""
                                                 << "";
    }
    void connectionChoices() {
        QFETCH(QString, conninfo);
        QFETCH(bool, taken);
        QFETCH(QString, sslmode);
        QFETCH(QString, rootcert);
        QTemporaryDir config;
        write(config.filePath(QStringLiteral("pg_service.conf")),
              "# the administrator's\n[quinzetta]\nhost=db.school.example\ndbname=quinzetta\n\n"
              "[own-authority]\n host = db \nsslrootcert=/etc/ssl/certs/ssl-cert-snakeoil.pem\n"
              "[socket]\nhost=/run/postgresql\n");
        const std::string folder = config.path().toStdString();
        std::string why;
        const std::optional<SchoolConnection> connection =
            schoolConnection(conninfo.toStdString(), folder, why);
        QCOMPARE(connection.has_value(), taken);
        QCOMPARE(why.empty(), taken);
        if (!connection)
            return;
        std::map<std::string, std::string> given = keywordsOf(*connection);
        QCOMPARE(QString::fromStdString(given["sslmode"]), sslmode);
        QCOMPARE(QString::fromStdString(given["sslrootcert"]), rootcert);
        // Nothing of the keeper's user's home: files of the configuration, or none.
        QCOMPARE(given["passfile"], folder + "/keeper.pgpass");
        for (const char* file : {"sslcert", "sslkey", "sslcrl"})
            QVERIFY(given[file].starts_with(folder + '/'));
        QCOMPARE(given["gssencmode"], std::string("disable"));
        QVERIFY(!given["connect_timeout"].empty());
        if (conninfo.contains(QStringLiteral("quinzetta\n")))
            QCOMPARE(given["service"], std::string("quinzetta"));
    }

    // The games played go to the server once they have ended or gone (or when nothing came of
    // them for long), one call each, and are forgotten here once it has them; while it is away
    // they wait on the machine.
    void gamesGoToTheServerOnceEnded() {
        QTemporaryDir folder;
        auto owned = std::make_unique<FakeServer>();
        FakeServer& server = *owned;
        server.reachable = false;
        const std::string records = folder.path().toStdString();
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("partite"))); // as the package makes it
        SchoolStore store(std::move(owned), records + "/school", &fakeClock, FileOps::system(),
                          records);
        QVERIFY(store.games());
        const long long now = std::time(nullptr);
        GameAnswer answer;
        answer.factor = 3;
        answer.right = true;
        answer.atMs = 900;
        answer.typed = "15";
        GameLog& games = *store.games();
        games.begin("ended", now - 60, 1001, "bimbo", "Pia");
        games.answer("ended", answer);
        games.end("ended", now, GameEnd::Exit, 1, 0, 1);
        games.begin("playing", now - 30, 1002, "ugo", "Ugo");
        games.answer("playing", answer);
        games.begin("gone", now - 3600, 1003, "bea", "Bea");
        games.answer("gone", answer);
        games.begin("closed", now - 20, 1004, "eva", "Eva"); // its connection closed just now
        games.answer("closed", answer);
        QVERIFY(!games.flush(now));
        store.gameGone("closed");
        store.retryNow();
        QTest::qWait(200);
        QVERIFY(server.gamesSoFar().empty());
        QCOMPARE(GameLog(records, false).games().size(), size_t(4)); // kept while it is away
        server.reachable = true;
        store.retryNow();
        QTRY_COMPARE(server.gamesSoFar(), (std::vector<std::string>{"ended", "gone", "closed"}));
        QTRY_COMPARE(GameLog(records, false).games().size(), size_t(1));
        QCOMPARE(GameLog(records, false).games()[0].id, std::string("playing"));
    }

    // A server that turns this machine away is not asked again at every game: after a minute,
    // then after longer and longer; meanwhile a read is answered as it last answered.
    void refusedServerIsAskedAgainLater() {
        QTemporaryDir folder;
        auto owned = std::make_unique<FakeServer>();
        FakeServer& server = *owned;
        server.refusing = true;
        SchoolStore store(std::move(owned), folder.filePath(QStringLiteral("school")).toStdString(),
                          &fakeClock);
        const auto read = [&store] {
            const std::optional<RecordRead> answer = readThrough(store);
            return answer ? int(answer->error.problem) : -1;
        };
        QCOMPARE(read(), int(RecordProblem::SchoolRefused));
        const int asked = server.readsSoFar();
        QCOMPARE(asked, 1);
        QCOMPARE(read(), int(RecordProblem::SchoolRefused)); // not asked: answered as before
        QCOMPARE(server.readsSoFar(), asked);
        // A reload (systemctl reload: SIGHUP) asks again at once, the minute not over.
        store.retryOnHangUp();
        std::raise(SIGHUP);
        settle(store);
        QCOMPARE(read(), int(RecordProblem::SchoolRefused));
        QCOMPARE(server.readsSoFar(), asked + 1);
        QCOMPARE(read(), int(RecordProblem::SchoolRefused));
        QCOMPARE(server.readsSoFar(), asked + 1);
        fakeNow += SchoolStore::kRefusedFirstMs + 1;
        server.refusing = false;
        QCOMPARE(read(), int(RecordProblem::None)); // asked again once the minute is over
        QCOMPARE(server.readsSoFar(), asked + 2);
    }

    // A password is never taken on the command line, where every user reads it (ps); from
    // the configuration file, whose reader is root's and the keeper's alone, it is.
    void noPasswordOnTheCommandLine() {
        std::string why;
        QVERIFY(!schoolConnection("host=db password=secret", "/etc/quinzetta", why, true));
        QVERIFY(why.find("password file") != std::string::npos);
        QVERIFY(schoolConnection("host=db password=secret", "/etc/quinzetta", why, false));
        QVERIFY(
            schoolConnection("host=db passfile=/root/admin.pgpass", "/etc/quinzetta", why, true));
    }

    // libpq reads none of the variables the keeper was started with.
    void environmentIsTheKeepers() {
        qputenv("PGPASSWORD", "secret");
        qputenv("PGHOST", "elsewhere");
        qputenv("PGSSLMODE", "disable");
        qputenv("PGSERVICEFILE", "/home/someone/.pg_service.conf");
        chooseLibpqEnvironment("/etc/quinzetta");
        for (const char* name : {"PGPASSWORD", "PGHOST", "PGSSLMODE"})
            QVERIFY2(!qEnvironmentVariableIsSet(name), name);
        // Set to another path above, so it must be replaced, not merely cleared; PGSYSCONFDIR must
        // be set though the test never touched it.
        QCOMPARE(qgetenv("PGSERVICEFILE"), QByteArray("/etc/quinzetta/pg_service.conf"));
        QCOMPARE(qgetenv("PGSYSCONFDIR"), QByteArray("/etc/quinzetta"));
    }

    void configurationFile() {
        QTemporaryDir folder;
        int error = 0;
        QVERIFY(!readStoreConfiguration((folder.path() + QStringLiteral("/none")).toStdString(),
                                        error));
        QCOMPARE(error, ENOENT);
        const QString commented = folder.path() + QStringLiteral("/commented");
        write(commented, "# the record stays on this machine\n\n   # host=db\n");
        QVERIFY(!readStoreConfiguration(commented.toStdString(), error));
        QCOMPARE(error, 0);
        const QString set = folder.path() + QStringLiteral("/set");
        write(set, "# the school's server\n\n  host=db dbname=quinzetta  \n# old: host=other\n");
        QCOMPARE(readStoreConfiguration(set.toStdString(), error),
                 std::optional<std::string>("host=db dbname=quinzetta"));
        // Two servers: neither, and the second's line is told.
        const QString two = folder.path() + QStringLiteral("/two");
        write(two, "# the school's server\nhost=db dbname=quinzetta\n\nhost=other\n");
        int second = 0;
        QVERIFY(!readStoreConfiguration(two.toStdString(), error, &second));
        QCOMPARE(error, EINVAL);
        QCOMPARE(second, 4);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSchool)
#include "tst_school.moc"
