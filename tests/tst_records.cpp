// SPDX-License-Identifier: MIT
// The record files against whatever a stray file, a failing disk, a killed game or another
// game leaves in their place.
#include "fakes.h"
#include "game/texts.h"
#include "runtime/keeperrecordstore.h"
#include "runtime/localrecordstore.h"
#include "service/keeperprocess.h"
#include "service/service.h"
#include "service/unixaddress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quinzetta;
using quinzetta::testing::contentOf;
using quinzetta::testing::put;

namespace {

// Fails, lies about or dies at one of the calls that change a file, counted from 1.
class FaultyOps final : public FileOps {
public:
    enum Fault { None, Fail, Lie, Short, Die, SlowFlush };
    FaultyOps(Fault fault = None, int at = 0, int error = 0)
        : fault_(fault)
        , at_(at)
        , error_(error) {}

    ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) override {
        if (hit()) {
            if (fault_ == Lie)
                return ssize_t(size);
            if (fault_ == Short)
                return FileOps::pwrite(fd, data, 1, offset);
            if (fault_ == Fail)
                return failed();
        }
        return FileOps::pwrite(fd, data, size, offset);
    }
    int ftruncate(int fd, off_t size) override {
        if (hit()) {
            if (fault_ == Lie)
                return 0;
            if (fault_ == Fail)
                return failed();
        }
        return FileOps::ftruncate(fd, size);
    }
    int fsync(int fd) override {
        if (fault_ == SlowFlush)
            usleep(150 * 1000);
        if (hit() && fault_ == Fail)
            return failed();
        return FileOps::fsync(fd);
    }

private:
    bool hit() {
        if (++calls_ != at_)
            return false;
        if (fault_ == Die)
            _exit(70);
        return true;
    }
    int failed() {
        errno = error_;
        return -1;
    }
    Fault fault_;
    int at_;
    int error_;
    int calls_ = 0;
};

// The calls a save makes, in order: the journal, the score, the name (each written,
// truncated, flushed), then the journal emptied and flushed.
enum Step {
    JournalWrite = 1,
    JournalTruncate,
    JournalFlush,
    ScoreWrite,
    ScoreTruncate,
    ScoreFlush,
    NameWrite,
    NameTruncate,
    NameFlush,
    HistoryWrite,
    HistoryTruncate,
    HistoryFlush,
    JournalClear,
    JournalClearFlush,
    StepCount = JournalClearFlush
};

// A store's answer, waited for in the event loop; none after ten seconds.
template <typename Answer> std::optional<Answer> waitFor(const std::optional<Answer>& answer) {
    QDeadlineTimer deadline(10000);
    while (!answer && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return answer;
}
std::optional<std::pair<StoredRecord, RecordError>> readFrom(RecordStore& store) {
    std::optional<std::pair<StoredRecord, RecordError>> answer;
    store.read([&answer](const StoredRecord& stored, const RecordError& problem) {
        answer = {stored, problem};
    });
    return waitFor(answer);
}
std::optional<SaveResult> saveTo(RecordStore& store, std::int16_t score, const QString& name) {
    std::optional<SaveResult> answer;
    store.save(score, name, [&answer](const SaveResult& result) { answer = result; });
    return waitFor(answer);
}

const QByteArray kOldScore = "12\r\n";
const QByteArray kOldName = "Alessandro\r\n";

struct Folder {
    Folder() {
        // A constructor cannot fail a test case: the run stops, saying why.
        if (!put(path(kScoreFile), kOldScore) || !put(path(kNameFile), kOldName))
            qFatal("the old record of the test cannot be written");
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QByteArray score() const { return contentOf(path(kScoreFile)); }
    QByteArray name() const { return contentOf(path(kNameFile)); }
    QByteArray journal() const { return contentOf(path(kJournalFile)); }
    std::string folder() const { return dir.path().toStdString(); }
    QTemporaryDir dir;
};

int exitCodeOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void missingFilesAreCreatedOnlyWhenAllowed() {
        QTemporaryDir folder;
        {
            // Installed, the game never creates a record file: one it made would be the
            // player's, who could then write any score.
            RecordFiles installed = RecordFiles::open(folder.path().toStdString(), false);
            QCOMPARE(installed.keepProblem().problem, RecordProblem::FileMissing);
            QCOMPARE(installed.save(5, "Ugo").outcome, SaveOutcome::Failed);
            QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList());
        }
        LocalRecordStore files(folder.path());
        QVERIFY(!files.problem());
        for (const char* name : {kScoreFile, kNameFile, kJournalFile}) {
            struct stat info {};
            QCOMPARE(stat(QFile::encodeName(folder.filePath(QString::fromLatin1(name))).constData(),
                          &info),
                     0);
            QCOMPARE(info.st_size, 0);
            QCOMPARE(info.st_mode & 0777, 0660u);
        }
        QCOMPARE(files.stored().score, QString());
        QCOMPARE(files.stored().name, QString());
    }

    // Without a usable journal a save could leave a new score beside an old name, and without
    // the history it would go unrecorded: no save then, said as such (missing or unusable),
    // and the stored record still shown.
    void noJournalNoSave_data() {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("state");
        for (const bool history : {false, true}) {
            const char* file = history ? "history" : "journal";
            for (const char* state : {"missing", "link", "fifo", "folder", "read-only"})
                QTest::addRow("%s %s", file, state) << history << state;
        }
    }
    void noJournalNoSave() {
        QFETCH(bool, history);
        QFETCH(QString, state);
        Folder folder;
        const char* name = history ? kHistoryFile : kJournalFile;
        if (history)
            QVERIFY(put(folder.path(kJournalFile), {}));
        const QByteArray path = QFile::encodeName(folder.path(name));
        if (state == u"link")
            QCOMPARE(symlink("/tmp/elsewhere", path.constData()), 0);
        else if (state == u"fifo")
            QCOMPARE(mkfifo(path.constData(), 0660), 0);
        else if (state == u"folder")
            QVERIFY(QDir(folder.dir.path()).mkdir(QString::fromLatin1(name)));
        else if (state == u"read-only")
            QVERIFY(put(folder.path(name), {}) && chmod(path.constData(), 0440) == 0);
        if (state == u"read-only" && geteuid() == 0)
            QSKIP("root writes a read-only file all the same");
        RecordFiles files = RecordFiles::open(folder.folder(), false);
        const RecordProblem problem = history ? RecordProblem::NoHistory : RecordProblem::NoJournal;
        QCOMPARE(files.keepProblem().problem, problem);
        const QString said = texts::recordsCannotBeKept(files.keepProblem());
        QVERIFY(said.contains(QString::fromLatin1(name)));
        QCOMPARE(said.contains(u"manca"), state == u"missing");
        QCOMPARE(files.read().score, std::string(kOldScore.constData()));
        const KeeperReply report = files.save(13, "Ugo");
        QCOMPARE(report.outcome, SaveOutcome::Failed);
        QCOMPARE(report.error.problem, problem);
        QCOMPARE(folder.score(), kOldScore);
        QCOMPARE(folder.name(), kOldName);
    }

    // Built for a machine with the keeper service, the game says that the service is not
    // running when it is not, that it does not answer when it is set up and silent, and what
    // to do.
    void serviceNotRunningIsSaidSo_data() {
        QTest::addColumn<RecordProblem>("problem");
        QTest::addColumn<QString>("words");
        QTest::newRow("no service")
            << RecordProblem::NoService << QStringLiteral("non è in funzione");
        QTest::newRow("a service that does not answer")
            << RecordProblem::ServiceSilent << QStringLiteral("non risponde");
    }
    void serviceNotRunningIsSaidSo() {
        QFETCH(RecordProblem, problem);
        QFETCH(QString, words);
        KeeperRecordStore store(-1, problem);
        const auto answer = readFrom(store);
        QVERIFY(answer);
        QCOMPARE(answer->second.problem, problem);
        const QString said = texts::recordsCannotBeKept(answer->second);
        QVERIFY(said.contains(u"quinzetta-keeper"));
        QVERIFY(said.contains(words));
        QVERIFY(said.contains(u"chiedi a chi cura il computer"));
    }

    // A service's socket left behind by a killed service, or one whose backlog is full, is a
    // service that does not answer: the game gives it up (the second after a while) and plays
    // on.
    void silentServiceIsGivenUp() {
        QTemporaryDir folder;
        const std::string path = folder.filePath(QStringLiteral("keeper.socket")).toStdString();
        UnixAddress where;
        QVERIFY(unixAddress(path, where));
        const int left = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        QVERIFY(bind(left, where.data(), where.length) == 0);
        ::close(left); // its socket file stays, with nobody listening
        QCOMPARE(connectRecordKeeper(path.c_str()), -1);
        QVERIFY(::unlink(path.c_str()) == 0);

        const int busy = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        QVERIFY(bind(busy, where.data(), where.length) == 0 && listen(busy, 0) == 0);
        std::vector<int> waiting;
        for (int i = 0; i < 8; ++i) {
            const int one = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (::connect(one, where.data(), where.length) != 0) {
                ::close(one);
                break;
            }
            waiting.push_back(one);
        }
        QCOMPARE(connectRecordKeeper(path.c_str()), -1);
        for (const int one : waiting)
            ::close(one);
        ::close(busy);
    }

    // A save the keeper got but did not answer may have been made: it is told as not known,
    // never as failed; one that never reached it is not made.
    void saveWithoutAnAnswer_data() {
        QTest::addColumn<bool>("reached");
        QTest::newRow("sent, then the keeper is gone") << true;
        QTest::newRow("never sent") << false;
    }
    void saveWithoutAnAnswer() {
        QFETCH(bool, reached);
        int ends[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        if (!reached)
            ::close(ends[1]);
        KeeperRecordStore store(ends[0]);
        std::optional<SaveResult> answer;
        store.save(5, QStringLiteral("Ugo"),
                   [&answer](const SaveResult& result) { answer = result; });
        if (reached) {
            char request[64];
            QVERIFY(recv(ends[1], request, sizeof request, 0) > 0); // taken, then no reply
            ::close(ends[1]);
        }
        QVERIFY(waitFor(answer));
        QCOMPARE(answer->outcome, SaveOutcome::Failed);
        QCOMPARE(answer->error.problem,
                 reached ? RecordProblem::NoAnswer : RecordProblem::NoKeeper);
    }

    // What the files hold is shown as it is, within a limit, and a save writes over all of
    // it; when the score beats the stored one is the rules' to say.
    void storedContent_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("storedName");
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("saved");
        QTest::newRow("empty") << QByteArray() << QByteArray() << 1 << true;
        QTest::newRow("12 without CR LF, beaten")
            << QByteArray("12") << QByteArray("Ada") << 13 << true;
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01\r\n", 6)
                                << QByteArray("\xff\x00", 2) << 3 << true;
        QTest::newRow("10 MiB") << QByteArray(10 << 20, '7') << QByteArray(10 << 20, 'x') << 8
                                << false;
        QTest::newRow("500-character name")
            << QByteArray("4\r\n") << QByteArray(500, 'n') << 5 << true;
        QTest::newRow("markup name")
            << QByteArray("4\r\n") << QByteArray("<b>x</b>\r\n") << 3 << false;
    }
    void storedContent() {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, storedName);
        QFETCH(int, score);
        QFETCH(bool, saved);
        QTemporaryDir folder;
        QVERIFY(put(folder.filePath(kScoreFileName), stored));
        QVERIFY(put(folder.filePath(kNameFileName), storedName));
        LocalRecordStore files(folder.path());
        QVERIFY(!files.problem());
        // Shown as stored, line end included, but never more than a few KiB of it.
        QCOMPARE(files.stored().score, QString::fromUtf8(stored.left(RecordFiles::kReadLimit)));
        QCOMPARE(files.stored().name, QString::fromUtf8(storedName.left(RecordFiles::kReadLimit)));

        const SaveResult result = files.saveNow(std::int16_t(score), QStringLiteral("Zoë"));
        QCOMPARE(result.outcome, saved ? SaveOutcome::Saved : SaveOutcome::NotBetter);
        QCOMPARE(contentOf(folder.filePath(kScoreFileName)),
                 saved ? QByteArray::number(score) + "\r\n" : stored);
        QCOMPARE(contentOf(folder.filePath(kNameFileName)),
                 saved ? QByteArray("Zo\xc3\xab\r\n") : storedName);
    }

    void shorterRecordLeavesNoTail() {
        QTemporaryDir folder;
        QVERIFY(put(folder.filePath(kScoreFileName), "abcdefgh\r\n"));
        QVERIFY(put(folder.filePath(kNameFileName), "Massimiliano\r\n"));
        LocalRecordStore files(folder.path());
        QCOMPARE(files.saveNow(5, QStringLiteral("Ugo")).outcome, SaveOutcome::Saved);
        QCOMPARE(contentOf(folder.filePath(kScoreFileName)), QByteArray("5\r\n"));
        QCOMPARE(contentOf(folder.filePath(kNameFileName)), QByteArray("Ugo\r\n"));
    }

    // Every call of a save failing in turn, writing short or saying it wrote what it did not:
    // a reported failure leaves the old pair whole, a reported save the new one.
    void saveFaults_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("said");
        const char* steps[] = {"",
                               "journal write",
                               "journal truncate",
                               "journal flush",
                               "score write",
                               "score truncate",
                               "score flush",
                               "name write",
                               "name truncate",
                               "name flush",
                               "history write",
                               "history truncate",
                               "history flush",
                               "journal clear",
                               "journal flush 2"};
        const QString full = QStringLiteral("il disco è pieno");
        const QString broken = QStringLiteral("errore del disco nello scrivere i record");
        for (int at = 1; at <= StepCount; ++at) {
            QTest::addRow("%s fails: EIO", steps[at])
                << int(FaultyOps::Fail) << at << EIO << false << broken;
            QTest::addRow("%s fails: ENOSPC", steps[at])
                << int(FaultyOps::Fail) << at << ENOSPC << false << full;
        }
        // A truncate that lies matters only where the new content is the shorter: the name, and
        // the emptied journal.
        for (int at : {JournalTruncate, ScoreTruncate, HistoryTruncate})
            QTest::addRow("%s lies", steps[at]) << int(FaultyOps::Lie) << at << 0 << true << "";
        for (int at : {NameTruncate, JournalClear})
            QTest::addRow("%s lies", steps[at])
                << int(FaultyOps::Lie) << at << 0 << false << broken;
        for (int at : {JournalWrite, ScoreWrite, NameWrite, HistoryWrite}) {
            QTest::addRow("%s lies", steps[at])
                << int(FaultyOps::Lie) << at << 0 << false << broken;
            QTest::addRow("%s short", steps[at]) << int(FaultyOps::Short) << at << 0 << true << "";
        }
        QTest::addRow("EDQUOT") << int(FaultyOps::Fail) << int(NameWrite) << EDQUOT << false
                                << full;
        QTest::addRow("EFBIG") << int(FaultyOps::Fail) << int(NameWrite) << EFBIG << false << full;
    }
    void saveFaults() {
        QFETCH(int, fault);
        QFETCH(int, at);
        QFETCH(int, error);
        QFETCH(bool, saved);
        QFETCH(QString, said);
        Folder folder;
        FaultyOps ops(FaultyOps::Fault(fault), at, error);
        RecordFiles files = RecordFiles::open(folder.folder(), true, ops);
        const KeeperReply report = files.save(345, "Ugo");
        QCOMPARE(report.outcome, saved ? SaveOutcome::Saved : SaveOutcome::Failed);
        QCOMPARE(texts::recordProblem(report.error), said);
        QCOMPARE(folder.score(), saved ? QByteArray("345\r\n") : kOldScore);
        QCOMPARE(folder.name(), saved ? QByteArray("Ugo\r\n") : kOldName);
        QCOMPARE(folder.journal(), QByteArray());
        const StoredPair shown = RecordFiles::open(folder.folder(), true).read();
        QCOMPARE(QByteArray::fromStdString(shown.score), folder.score());
    }

    // The game killed at each step of a save: a game that started before shows the old pair
    // meanwhile, and the next start puts it back on disk.
    void killAtEachStep_data() {
        QTest::addColumn<bool>("longHistory");
        QTest::newRow("a line added to the history") << false;
        QTest::newRow("the history shortened to its newest") << true;
    }
    void killAtEachStep() {
        QFETCH(bool, longHistory);
        std::string lines; // a history one save from being shortened
        for (size_t i = 1; longHistory && i <= kHistoryKept + kHistorySlack; ++i) {
            HistoryEntry entry;
            entry.number = (long long)i;
            entry.user = 1000 + (long long)(i % 2); // two users by turns: no run to fold
            lines += historyLine(entry);
        }
        const size_t before = longHistory ? kHistoryKept + kHistorySlack : 0;
        const size_t after = longHistory ? kHistoryKept : 1;
        for (int at = 1; at <= StepCount + 1; ++at) {
            Folder folder;
            QVERIFY(put(folder.path(kHistoryFile), QByteArray::fromStdString(lines)));
            RecordFiles other = RecordFiles::open(folder.folder(), true);
            const pid_t pid = fork();
            if (pid == 0) {
                FaultyOps ops(FaultyOps::Die, at);
                RecordFiles files = RecordFiles::open(folder.folder(), true, ops);
                const KeeperReply report = files.save(70, "Ugo");
                _exit(report.outcome == SaveOutcome::Saved ? 0 : 10 + int(report.error.problem));
            }
            const int code = exitCodeOf(pid);
            QCOMPARE(code, at <= StepCount ? 70 : 0);
            // The last step makes the journal empty for good: from then on the save stands.
            const bool stands = at >= JournalClearFlush;
            const StoredPair expected =
                stands ? StoredPair{"70\r\n", "Ugo\r\n"}
                       : StoredPair{kOldScore.toStdString(), kOldName.toStdString()};
            QVERIFY2(other.read() == expected, qPrintable(QStringLiteral("step %1").arg(at)));
            const RecordFiles reopened = RecordFiles::open(folder.folder(), true);
            QCOMPARE(folder.score().toStdString(), expected.score);
            QCOMPARE(folder.name().toStdString(), expected.name);
            QCOMPARE(folder.journal(), QByteArray());
            QCOMPARE(reopened.history().size(), stands ? after : before); // with the pair, or not
        }
    }

    // Every accepted save is in the history with whose game it was; an administrator's undo
    // goes back one save at a time, a reset clears the record, and both are written in the
    // history too. A refused save leaves no line.
    void historyAndUndo() {
        Folder folder;
        RecordFiles files = RecordFiles::open(folder.folder(), true);
        QCOMPARE(files.save(20, "Pia", {1001, 60000, "pia"}).outcome, SaveOutcome::Saved);
        QCOMPARE(files.save(15, "Bea", {1003, 60000, "bea"}).outcome, SaveOutcome::NotBetter);
        QCOMPARE(files.save(762, "Mallory", {1002, 305000, "mallory"}).outcome, SaveOutcome::Saved);
        std::vector<HistoryEntry> history = files.history();
        QCOMPARE(history.size(), size_t(2));
        QCOMPARE(history[1].number, 2);
        QCOMPARE(history[1].kind, HistoryKind::Save);
        QCOMPARE(history[1].record, (StoredPair{"762\r\n", "Mallory\r\n"}));
        QCOMPARE(history[1].before, (StoredPair{"20\r\n", "Pia\r\n"}));
        QCOMPARE(history[1].user, 1002);
        QCOMPARE(history[1].login, std::string("mallory"));
        QCOMPARE(history[1].elapsedMs, 305000);
        QCOMPARE(history[0].before, (StoredPair{kOldScore.toStdString(), kOldName.toStdString()}));

        ChangeReport undone = files.undo(0);
        QVERIFY(undone.changed);
        QCOMPARE(undone.entry.undid, 2);
        QCOMPARE(folder.score(), QByteArray("20\r\n"));
        QCOMPARE(folder.name(), QByteArray("Pia\r\n"));
        QVERIFY(files.undo(0).changed); // one save further back
        QCOMPARE(folder.score(), kOldScore);
        QCOMPARE(folder.name(), kOldName);
        QVERIFY(!files.undo(0).changed); // nothing left to take back
        QCOMPARE(folder.score(), kOldScore);

        QVERIFY(files.reset(0).changed);
        QCOMPARE(folder.score(), QByteArray());
        QCOMPARE(folder.name(), QByteArray());
        QVERIFY(files.undo(0).changed); // a reset can be taken back too
        QCOMPARE(folder.score(), kOldScore);
        history = RecordFiles::open(folder.folder(), true).history();
        QCOMPARE(history.size(), size_t(6));
        QCOMPARE(history.back().kind, HistoryKind::Undo);
        QCOMPARE(history.back().undid, 5);
        QVERIFY(QString::fromStdString(describe(history[1]))
                    .contains(u"762 punti, Mallory  utente 1002 (mallory)"));
    }

    // Lines the keeper wrote before it kept logins and runs are read as they were: the user
    // named as the machine knows the uid now.
    void historyReadsItsFirstFormat() {
        const std::vector<HistoryEntry> entries =
            parseHistory("1\t1766000000\tS\t20%0D%0A\tPia%0D%0A\t\t\t0\t60000\t0\t.\n"
                         "2\t1766000100\tU\t\t\t20%0D%0A\tPia%0D%0A\t0\t-1\t1\t.\n");
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries[0].record, (StoredPair{"20\r\n", "Pia\r\n"}));
        QCOMPARE(entries[0].user, 0);
        QVERIFY(entries[0].login.empty());
        QCOMPARE(loginOf(entries[0]), std::string("root"));
        QCOMPARE(entries[1].kind, HistoryKind::Undo);
        QCOMPARE(entries[1].undid, 1);
        QCOMPARE(undoneEntries(entries), std::set<long long>{1});
        // Written again, they are lines of the new format that read back the same.
        const std::vector<HistoryEntry> again =
            parseHistory(historyLine(entries[0]) + historyLine(entries[1]));
        QCOMPARE(again.size(), size_t(2));
        QCOMPARE(again[1].undid, 1);
        QCOMPARE(again[0].elapsedMs, 60000);
    }

    // A flood of one user's record-beating saves, far past the history's bound, is undone
    // whole by one command, which puts back the honest record that stood before it: the
    // bound folds the flood and keeps its first save. Its saves under another's, it does not.
    void floodedRunIsUndoneWhole() {
        Folder folder;
        std::string lines;
        HistoryEntry honest;
        honest.number = 1;
        honest.user = 1001;
        honest.login = "pia";
        honest.record = {"5\r\n", "Pia\r\n"};
        honest.before = {kOldScore.toStdString(), kOldName.toStdString()};
        lines += historyLine(honest);
        StoredPair previous = honest.record;
        const int flood = int(kHistoryKept + kHistorySlack) - 1;
        for (int i = 0; i < flood; ++i) {
            HistoryEntry forged;
            forged.number = 2 + i;
            forged.time = 1766000000 + i;
            forged.user = 1002;
            forged.login = "mallory";
            forged.before = previous;
            forged.record = {std::to_string(6 + i) + "\r\n", "Mallory\r\n"};
            previous = forged.record;
            lines += historyLine(forged);
        }
        QVERIFY(put(folder.path(kHistoryFile), QByteArray::fromStdString(lines)));
        QVERIFY(put(folder.path(kScoreFile), QByteArray::fromStdString(previous.score)));
        QVERIFY(put(folder.path(kNameFile), QByteArray::fromStdString(previous.name)));
        RecordFiles files = RecordFiles::open(folder.folder(), true);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(files.save(2000 + i, "Mallory", {1002, 300000, "mallory"}).outcome,
                     SaveOutcome::Saved);
        const std::vector<HistoryEntry> bounded = files.history();
        QVERIFY(bounded.size() <= kHistoryKept + kHistorySlack);
        QCOMPARE(bounded.front().login, std::string("pia"));
        QCOMPARE(bounded.at(1).number, 2); // the flood's first save
        QCOMPARE(bounded.back().record.score, std::string("2002\r\n"));
        QCOMPARE(bounded.size(), size_t(5)); // Pia's, the flood's first and last, two more
        QCOMPARE(bounded.at(2).merged, (long long)flood - 1);
        QVERIFY(describe(bounded.at(2))
                    .find("dopo altri " + std::to_string(flood - 1) +
                          " salvataggi dello stesso utente") != std::string::npos);

        // Not Pia's latest: nothing of hers to undo, and her save is under another's.
        ChangeReport refused = files.undoRun("pia", 0, "root");
        QVERIFY(!refused.changed);
        QVERIFY(refused.othersSince);
        QVERIFY(!files.undoRun("nobody", 0, "root").othersSince);

        const ChangeReport undone = files.undoRun("mallory", 0, "root");
        QVERIFY(undone.changed);
        QCOMPARE(undone.entry.undidFrom, 2);
        QCOMPARE(folder.score(), QByteArray("5\r\n"));
        QCOMPARE(folder.name(), QByteArray("Pia\r\n"));
        QVERIFY(describe(undone.entry).find("annullati i salvataggi dal #2 al #") !=
                std::string::npos);
        // A plain undo goes on from there, to the record before Pia's.
        QVERIFY(files.undo(0, "root").changed);
        QCOMPARE(folder.score(), kOldScore);
    }

    // The history keeps the newest saves, whatever the years bring.
    void historyStaysBounded() {
        Folder folder;
        std::string lines;
        for (size_t i = 1; i <= kHistoryKept + kHistorySlack; ++i) {
            HistoryEntry entry;
            entry.number = (long long)i;
            entry.user = 1000 + (long long)(i % 2); // two users by turns: no run to fold
            entry.record = {"1\r\n", "Ugo\r\n"};
            lines += historyLine(entry);
        }
        QVERIFY(put(folder.path(kHistoryFile), QByteArray::fromStdString(lines)));
        RecordFiles files = RecordFiles::open(folder.folder(), true);
        QCOMPARE(files.save(99, "Pia").outcome, SaveOutcome::Saved);
        const std::vector<HistoryEntry> history = files.history();
        QCOMPARE(history.size(), kHistoryKept);
        QCOMPARE(history.back().number, (long long)(kHistoryKept + kHistorySlack + 1));
        QCOMPARE(history.back().record.name, std::string("Pia\r\n"));
        QCOMPARE(folder.journal(), QByteArray());
    }

    // A journal left by the keeper before it kept a history still rolls its save back.
    void journalWithoutHistoryIsRolledBack() {
        Folder folder;
        QVERIFY(put(folder.path(kScoreFile), "99\r\n"));
        QVERIFY(put(folder.path(kJournalFile),
                    "quinzetta journal 1\n4 12\n" + kOldScore + kOldName + "end\n"));
        const RecordFiles files = RecordFiles::open(folder.folder(), true);
        QCOMPARE(folder.score(), kOldScore);
        QCOMPARE(folder.name(), kOldName);
        QCOMPARE(folder.journal(), QByteArray());
    }

    // However many connections one user holds, every other user is served; the service as a
    // whole holds a bounded number.
    void connectionsPerUser() {
        ConnectionCount count({.perUser = 3, .nobody = 1, .total = 5});
        for (int i = 0; i < 3; ++i)
            QVERIFY(count.admit(1000));
        QVERIFY(!count.admit(1000));
        QVERIFY(count.admit(1001));
        QVERIFY(count.admit(1002));
        QVERIFY(!count.admit(1003)); // the service is full
        count.release(1000);
        QVERIFY(count.admit(1003));
        QCOMPARE(count.total(), size_t(5));
        count.release(4242); // never admitted: nothing changes
        QCOMPARE(count.total(), size_t(5));
    }

    // Two games ending together on a slow disk: whichever saves first, the higher score wins.
    void concurrentSavesOnASlowDisk() {
        for (int round = 0; round < 3; ++round) {
            Folder folder;
            pid_t pids[2];
            const int scores[2] = {round % 2 ? 20 : 30, round % 2 ? 30 : 20};
            for (int i = 0; i < 2; ++i) {
                pids[i] = fork();
                if (pids[i] == 0) {
                    FaultyOps ops(FaultyOps::SlowFlush);
                    RecordFiles files = RecordFiles::open(folder.folder(), true, ops);
                    const KeeperReply report =
                        files.save(scores[i], scores[i] == 30 ? "Bea" : "Ugo");
                    _exit(int(report.outcome));
                }
            }
            for (int i = 0; i < 2; ++i) {
                const int outcome = exitCodeOf(pids[i]);
                QVERIFY(outcome != int(SaveOutcome::Failed));
                if (scores[i] == 30)
                    QCOMPARE(outcome, int(SaveOutcome::Saved));
            }
            QCOMPARE(folder.score(), QByteArray("30\r\n"));
            QCOMPARE(folder.name(), QByteArray("Bea\r\n"));
        }
    }

    void lockHeldTooLongIsToldAsAnotherGame() {
        Folder folder;
        const int holder = ::open(QFile::encodeName(folder.path(kScoreFile)).constData(), O_RDONLY);
        QVERIFY(holder >= 0);
        QCOMPARE(flock(holder, LOCK_SH), 0);
        RecordFiles files = RecordFiles::open(folder.folder(), true, FileOps::system(), 100);
        const KeeperReply report = files.save(30, "Ugo");
        QCOMPARE(report.outcome, SaveOutcome::Failed);
        QCOMPARE(texts::recordProblem(report.error),
                 QStringLiteral("un'altra partita sta usando i record da troppo tempo"));
        QCOMPARE(folder.score(), kOldScore);
        ::close(holder);
        QCOMPARE(files.save(30, "Ugo").outcome, SaveOutcome::Saved);
    }

    void somethingElseInPlaceOfAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symlink") << "symlink";
        QTest::newRow("hard link") << "hard link";
        QTest::newRow("directory") << "directory";
        QTest::newRow("fifo") << "fifo";
    }
    void somethingElseInPlaceOfAFile() {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString place = folder.filePath(kScoreFileName);
        const QString target = folder.filePath(QStringLiteral("elsewhere.txt"));
        const QByteArray placeName = QFile::encodeName(place);
        QVERIFY(put(target, "precious\r\n"));
        if (kind == u"symlink")
            QVERIFY(QFile::link(target, place));
        else if (kind == u"hard link")
            QCOMPARE(::link(QFile::encodeName(target).constData(), placeName.constData()), 0);
        else if (kind == u"directory")
            QVERIFY(QDir(folder.path()).mkdir(kScoreFileName));
        else
            QCOMPARE(mkfifo(placeName.constData(), 0664), 0);

        LocalRecordStore files(folder.path()); // must not hang on the FIFO
        QVERIFY(texts::recordsCannotBeKept(files.problem())
                    .contains(QStringLiteral("non si possono conservare")));
        QCOMPARE(files.stored().score, QString());
        const SaveResult result = files.saveNow(9, QStringLiteral("x"));
        QCOMPARE(result.outcome, SaveOutcome::Failed);
        QCOMPARE(texts::recordProblem(result.error),
                 QStringLiteral("al posto di un file dei record c'è qualcos'altro"));
        QCOMPARE(contentOf(target), QByteArray("precious\r\n"));
    }

    void missingFolder() {
        LocalRecordStore files(QStringLiteral("/nonexistent/quinzetta"));
        QVERIFY(texts::recordsCannotBeKept(files.problem())
                    .contains(QStringLiteral("la cartella dei record non esiste")));
        const SaveResult result = files.saveNow(9, QString());
        QCOMPARE(result.outcome, SaveOutcome::Failed);
        QCOMPARE(texts::recordProblem(result.error),
                 QStringLiteral("la cartella dei record non esiste"));
    }

    void fileReplacedOrLinkedAfterStartUp_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("replaced") << false;
        QTest::newRow("hard link added") << true;
    }
    void fileReplacedOrLinkedAfterStartUp() {
        QFETCH(bool, link);
        Folder folder;
        RecordFiles files = RecordFiles::open(folder.folder(), true);
        const QByteArray place = QFile::encodeName(folder.path(kScoreFile));
        const QByteArray other = QFile::encodeName(folder.dir.filePath(QStringLiteral("other")));
        if (link) {
            QCOMPARE(::link(place.constData(), other.constData()), 0);
        } else {
            QVERIFY(put(QString::fromLocal8Bit(other), "30\r\n"));
            QCOMPARE(::rename(other.constData(), place.constData()), 0);
        }
        QCOMPARE(files.save(40, "Ugo").error.problem, RecordProblem::Moved);
        QCOMPARE(folder.score(), link ? kOldScore : QByteArray("30\r\n"));
        QCOMPARE(folder.name(), kOldName);
    }

    // The keeper checks every request: what the game never asks is refused, untouched.
    void keeperRefusesWhatTheGameNeverAsks_data() {
        QTest::addColumn<QByteArray>("request");
        const auto save = [](int score, std::string_view name) {
            return QByteArray::fromStdString(keeper::saveRequest(score, name));
        };
        QTest::newRow("negative score") << save(-1, "Ugo");
        QTest::newRow("score out of range") << save(40000, "Ugo");
        QTest::newRow("name with LF") << save(50, "Ugo\n99999");
        QTest::newRow("name with CR LF") << save(50, "Ugo\r\n99999");
        QTest::newRow("name with NUL") << save(50, std::string_view("Ugo\0x", 5));
        QTest::newRow("name with tab") << save(50, "Ugo\tBea");
        QTest::newRow("bad UTF-8") << save(50, "Ug\xff");
        QTest::newRow("overlong UTF-8") << save(50, "\xc0\xaf");
        QTest::newRow("name too long") << save(50, std::string(RecordFiles::kNameLimit + 1, 'n'));
        QTest::newRow("cut short") << QByteArray("S\x05");
        QTest::newRow("unknown") << QByteArray("W");
        QTest::newRow("empty") << QByteArray();
    }
    void keeperRefusesWhatTheGameNeverAsks() {
        QFETCH(QByteArray, request);
        Folder folder;
        RecordFiles files = RecordFiles::open(folder.folder(), true);
        keeper::Session session;
        session.clockStartMs = 0; // a clock started long ago
        const std::optional<KeeperReply> reply =
            keeper::parseReply(keeper::respond(files, session, request.toStdString(), 600000));
        QVERIFY(reply);
        QCOMPARE(reply->outcome, SaveOutcome::Failed);
        QCOMPARE(reply->error.problem, RecordProblem::BadRequest);
        QCOMPARE(folder.score(), kOldScore);
        QCOMPARE(folder.name(), kOldName);
        // A name the game does make is taken.
        QVERIFY(RecordFiles::validName("Zoë 🦊 <b>x</b>"));
    }

    // No record without the time to make it: a save counts no more right answers than one
    // every 400 ms since the game's clock started (a five-minute game at most), and one save a
    // game; a restart starts a new clock.
    void keeperTimesTheGame_data() {
        QTest::addColumn<QList<int>>("clockStarts"); // ms of each 'C', in order
        QTest::addColumn<int>("at");                 // ms of the save
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("problem"); // RecordProblem of a refusal, or None: saved
        const auto none = int(RecordProblem::None);
        const auto tooFast = int(RecordProblem::TooFast);
        const auto bad = int(RecordProblem::BadRequest);
        QTest::newRow("no clock started") << QList<int>{} << 60000 << 13 << bad;
        QTest::newRow("at once") << QList<int>{0} << 0 << 13 << tooFast;
        QTest::newRow("one short of the time") << QList<int>{0} << 5199 << 13 << tooFast;
        QTest::newRow("just in time") << QList<int>{0} << 5200 << 13 << none;
        QTest::newRow("the longest game") << QList<int>{0} << 305000 << 762 << none;
        QTest::newRow("more than a game allows") << QList<int>{0} << 3600000 << 763 << tooFast;
        QTest::newRow("32767 after an hour") << QList<int>{0} << 3600000 << 32767 << tooFast;
        QTest::newRow("a restart starts again") << QList<int>{0, 60000} << 61000 << 13 << tooFast;
    }
    void keeperTimesTheGame() {
        QFETCH(QList<int>, clockStarts);
        QFETCH(int, at);
        QFETCH(int, score);
        QFETCH(int, problem);
        Folder folder;
        RecordFiles files = RecordFiles::open(folder.folder(), true);
        keeper::Session session;
        for (int start : clockStarts)
            QVERIFY(keeper::respond(files, session, keeper::clockStartedRequest(), start).empty());
        const auto save = [&](int value) {
            return keeper::parseReply(
                keeper::respond(files, session, keeper::saveRequest(value, "Ugo"), at));
        };
        const std::optional<KeeperReply> reply = save(score);
        QVERIFY(reply);
        QCOMPARE(int(reply->error.problem), problem);
        QCOMPARE(folder.score(), problem == int(RecordProblem::None)
                                     ? QByteArray::number(score) + "\r\n"
                                     : kOldScore);
        // However it went, that game saves no more.
        if (!clockStarts.isEmpty() && problem == int(RecordProblem::None)) {
            const std::optional<KeeperReply> again = save(score + 1);
            QVERIFY(again);
            QCOMPARE(again->error.problem, RecordProblem::BadRequest);
        }
    }

    // The keeper as the program starts it: another process holds the files, this one none.
    void keeperProcess() {
        Folder folder;
        QVERIFY(put(folder.path(kScoreFile), "0\r\n"));
        const int socket = startRecordKeeper(folder.folder().c_str());
        QVERIFY(socket >= 0);
        for (const QFileInfo& fd :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System)) {
            QVERIFY2(!fd.symLinkTarget().startsWith(folder.dir.path()),
                     qPrintable(fd.symLinkTarget()));
        }
        {
            KeeperRecordStore store(socket);
            const auto first = readFrom(store);
            QVERIFY(first);
            QVERIFY(!first->second);
            QCOMPARE(first->first.name, QString::fromUtf8(kOldName));
            // A score made at once is refused; the clock then runs long enough for one right
            // answer, which is saved; that game saves no more.
            store.clockStarted();
            const auto tooFast = saveTo(store, 1, QStringLiteral("Ugo"));
            QVERIFY(tooFast);
            QCOMPARE(tooFast->error.problem, RecordProblem::TooFast);
            QTest::qWait(int(keeper::kFastestRightAnswerMs) + 100);
            const auto saved = saveTo(store, 1, QStringLiteral("Ugo"));
            QVERIFY(saved);
            QCOMPARE(saved->outcome, SaveOutcome::Saved);
            const auto twice = saveTo(store, 1, QStringLiteral("Ugo"));
            QVERIFY(twice);
            QCOMPARE(twice->error.problem, RecordProblem::BadRequest);
            const auto again = readFrom(store);
            QVERIFY(again);
            QCOMPARE(again->first.score, QStringLiteral("1\r\n"));
        }
        QCOMPARE(folder.score(), QByteArray("1\r\n"));
        QCOMPARE(folder.name(), QByteArray("Ugo\r\n"));
        // Without a keeper, records are not kept, and that is said.
        KeeperRecordStore none(-1);
        const auto unkept = readFrom(none);
        QVERIFY(unkept);
        QVERIFY(texts::recordsCannotBeKept(unkept->second)
                    .contains(QStringLiteral("il custode dei record non risponde")));
        const auto failed = saveTo(none, 50, QStringLiteral("Ugo"));
        QVERIFY(failed);
        QCOMPARE(failed->outcome, SaveOutcome::Failed);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
