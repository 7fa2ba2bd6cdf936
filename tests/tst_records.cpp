// The record files against whatever a stray file or another game leaves in their place.
#include "fakes.h"
#include "game/ending.h"
#include "runtime/records.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace quinzetta;
using quinzetta::testing::contentOf;
using quinzetta::testing::put;

namespace {

SaveResult saveIfBetter(RecordFiles& files, const QString& score, const QString& name) {
    return files.save(score, name,
                      [&score](const QString& stored) { return BeatsRecord(stored, score); });
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void missingFilesAreCreatedEmptyAndShared() {
        QTemporaryDir folder;
        const RecordFiles files = RecordFiles::open(folder.path());
        QVERIFY(files.writable());
        QVERIFY(files.problem().isEmpty());
        for (const QString& name : {kScoreFileName, kNameFileName}) {
            struct stat info {};
            QCOMPARE(stat(QFile::encodeName(folder.filePath(name)).constData(), &info), 0);
            QCOMPARE(info.st_size, 0);
            QCOMPARE(info.st_mode & 0777, 0664u);
        }
        QCOMPARE(files.readScore(), QString());
        QCOMPARE(files.readName(), QString());
    }

    void storedContent_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("storedName");
        QTest::addColumn<QString>("score");
        QTest::addColumn<bool>("saved");
        QTest::newRow("empty") << QByteArray() << QByteArray() << "1" << true;
        QTest::newRow("empty, no right answer") << QByteArray() << QByteArray() << "0" << false;
        QTest::newRow("12 with CR LF, tie")
            << QByteArray("12\r\n") << QByteArray("Ada\r\n") << "12" << false;
        QTest::newRow("12 without CR LF, beaten")
            << QByteArray("12") << QByteArray("Ada") << "13" << true;
        QTest::newRow("leading blanks") << QByteArray("   9\r\n") << QByteArray() << "9" << false;
        QTest::newRow("letters") << QByteArray("abc") << QByteArray() << "1" << true;
        QTest::newRow("negative") << QByteArray("-5\r\n") << QByteArray() << "0" << false;
        QTest::newRow("huge") << QByteArray("99999999999999\r\n") << QByteArray() << "40" << false;
        QTest::newRow("exponent") << QByteArray("1e3\r\n") << QByteArray() << "2" << true;
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01\r\n", 6)
                                << QByteArray("\xff\x00", 2) << "3" << true;
        QTest::newRow("10 MiB") << QByteArray(10 << 20, '7') << QByteArray(10 << 20, 'x') << "8"
                                << false;
        QTest::newRow("500-character name")
            << QByteArray("4\r\n") << QByteArray(500, 'n') << "5" << true;
        QTest::newRow("markup name")
            << QByteArray("4\r\n") << QByteArray("<b>x</b>\r\n") << "3" << false;
    }
    void storedContent() {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, storedName);
        QFETCH(QString, score);
        QFETCH(bool, saved);
        QTemporaryDir folder;
        put(folder.filePath(kScoreFileName), stored);
        put(folder.filePath(kNameFileName), storedName);
        RecordFiles files = RecordFiles::open(folder.path());
        QVERIFY(files.writable());
        // Shown as stored, line end included, but never more than a few KiB of it.
        QCOMPARE(files.readScore(), QString::fromUtf8(stored.left(RecordFiles::kReadLimit)));
        QCOMPARE(files.readName(), QString::fromUtf8(storedName.left(RecordFiles::kReadLimit)));

        const SaveResult result = saveIfBetter(files, score, QStringLiteral("Zoë"));
        QCOMPARE(result.kind, saved ? SaveResult::Saved : SaveResult::NotBetter);
        QCOMPARE(contentOf(folder.filePath(kScoreFileName)),
                 saved ? (score + QStringLiteral("\r\n")).toUtf8() : stored);
        QCOMPARE(contentOf(folder.filePath(kNameFileName)),
                 saved ? QByteArray("Zo\xc3\xab\r\n") : storedName);
    }

    void shorterRecordLeavesNoTail() {
        QTemporaryDir folder;
        put(folder.filePath(kScoreFileName), "abcdefgh\r\n");
        RecordFiles files = RecordFiles::open(folder.path());
        QCOMPARE(saveIfBetter(files, QStringLiteral("5"), QString()).kind, SaveResult::Saved);
        QCOMPARE(contentOf(folder.filePath(kScoreFileName)), QByteArray("5\r\n"));
        QCOMPARE(contentOf(folder.filePath(kNameFileName)), QByteArray("\r\n"));
    }

    void anotherGameSetAHigherRecordMeanwhile() {
        QTemporaryDir folder;
        RecordFiles first = RecordFiles::open(folder.path());
        RecordFiles second = RecordFiles::open(folder.path());
        QCOMPARE(saveIfBetter(second, QStringLiteral("20"), QStringLiteral("Bea")).kind,
                 SaveResult::Saved);
        // The first game read an empty record at its start; 15 no longer beats what is stored.
        QCOMPARE(saveIfBetter(first, QStringLiteral("15"), QStringLiteral("Ugo")).kind,
                 SaveResult::NotBetter);
        QCOMPARE(contentOf(folder.filePath(kScoreFileName)), QByteArray("20\r\n"));
        QCOMPARE(contentOf(folder.filePath(kNameFileName)), QByteArray("Bea\r\n"));
    }

    void somethingElseInPlaceOfAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symlink") << "symlink";
        QTest::newRow("directory") << "directory";
        QTest::newRow("fifo") << "fifo";
    }
    void somethingElseInPlaceOfAFile() {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString place = folder.filePath(kScoreFileName);
        const QString target = folder.filePath(QStringLiteral("elsewhere.txt"));
        put(target, "precious\r\n");
        if (kind == u"symlink")
            QVERIFY(QFile::link(target, place));
        else if (kind == u"directory")
            QVERIFY(QDir(folder.path()).mkdir(kScoreFileName));
        else
            QCOMPARE(mkfifo(QFile::encodeName(place).constData(), 0664), 0);

        RecordFiles files = RecordFiles::open(folder.path()); // must not hang on the FIFO
        QVERIFY(!files.writable());
        QVERIFY(files.problem().contains(QStringLiteral("non si possono conservare")));
        QCOMPARE(files.readScore(), QString());
        const SaveResult result = saveIfBetter(files, QStringLiteral("9"), QStringLiteral("x"));
        QCOMPARE(result.kind, SaveResult::Failed);
        QVERIFY(!result.reason.isEmpty());
        QCOMPARE(contentOf(target), QByteArray("precious\r\n"));
    }

    void missingFolder() {
        RecordFiles files = RecordFiles::open(QStringLiteral("/nonexistent/quinzetta"));
        QVERIFY(!files.writable());
        QVERIFY(files.problem().contains(QStringLiteral("la cartella dei record non esiste")));
        const SaveResult result = saveIfBetter(files, QStringLiteral("9"), QString());
        QCOMPARE(result.kind, SaveResult::Failed);
        QCOMPARE(result.reason, QStringLiteral("la cartella dei record non esiste"));
    }

    void fileReplacedAfterStartUp() {
        QTemporaryDir folder;
        RecordFiles files = RecordFiles::open(folder.path());
        const QString fresh = folder.filePath(QStringLiteral("fresh"));
        put(fresh, "30\r\n");
        QCOMPARE(::rename(QFile::encodeName(fresh).constData(),
                          QFile::encodeName(folder.filePath(kScoreFileName)).constData()),
                 0);
        const SaveResult result = saveIfBetter(files, QStringLiteral("40"), QString());
        QCOMPARE(result.kind, SaveResult::Failed);
        QCOMPARE(contentOf(folder.filePath(kScoreFileName)), QByteArray("30\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestRecords)
#include "tst_records.moc"
