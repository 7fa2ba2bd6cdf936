// SPDX-License-Identifier: MIT
// The school's record, short of a server: the saves a machine keeps until the server takes
// them, the last record it knows, and what libpq is given to reach the server.
#include "keeper/keeper.h"
#include "keeper/pendingsaves.h"
#include "keeper/schoolserver.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

using namespace quinzetta;

namespace {

std::map<std::string, std::string> keywordsOf(const SchoolConnection& connection) {
    std::map<std::string, std::string> given;
    for (size_t i = 0; i < connection.keywords.size(); ++i)
        given[connection.keywords[i]] = connection.values[i];
    return given;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestSchool : public QObject {
    Q_OBJECT

private slots:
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
    }

    // Kept saves outlive the keeper, in the order they were made, each under a name of its
    // own; one delivered is gone. What a crash leaves half written is no save.
    void keptSavesOutliveTheKeeper() {
        QTemporaryDir folder;
        const std::string path = (folder.path() + QStringLiteral("/school")).toStdString();
        std::vector<std::string> ids;
        {
            PendingSaves kept(path);
            QVERIFY(!kept.problem());
            for (int score : {7, 3, 12}) {
                PendingSave save;
                save.score = score;
                save.name = "Pia " + std::to_string(score);
                save.user = 1000;
                save.elapsedMs = 60000;
                QVERIFY(!kept.add(save));
                ids.push_back(save.id);
            }
        }
        QCOMPARE(std::set<std::string>(ids.begin(), ids.end()).size(), size_t(3));
        const QString school = QString::fromStdString(path);
        write(school + QStringLiteral("/1-half.save.part"), "1-half\nsave\n9");
        write(school + QStringLiteral("/0-bad.save"), "0-bad\nsave\nmany\n1\n1\nUgo\n");
        write(school + QStringLiteral("/0-other.save"), "someone-else\nsave\n3\n1\n1\nUgo\n");
        PendingSaves kept(path);
        std::vector<PendingSave> all = kept.all();
        QCOMPARE(all.size(), size_t(3));
        for (size_t i = 0; i < all.size(); ++i) {
            QCOMPARE(all[i].id, ids[i]);
            QCOMPARE(all[i].name, "Pia " + std::to_string(all[i].score));
            QCOMPARE(all[i].user, 1000LL);
            QCOMPARE(all[i].elapsedMs, 60000LL);
        }
        QCOMPARE(all[0].score, 7);
        QVERIFY(!kept.remove(ids[1]));
        QVERIFY(!kept.remove(ids[1])); // delivered twice, forgotten once
        all = kept.all();
        QCOMPARE(all.size(), size_t(2));
        QCOMPARE(all[1].score, 12);
        QCOMPARE(QFileInfo(school).permissions() & QFileDevice::ReadOther,
                 QFileDevice::Permissions());
    }

    // The last record the server gave: none, none at all, or a score and its holder.
    void lastKnownRecord() {
        QTemporaryDir folder;
        PendingSaves kept((folder.path() + QStringLiteral("/school")).toStdString());
        QVERIFY(!kept.lastKnown());
        QVERIFY(!kept.setLastKnown({}));
        QCOMPARE(kept.lastKnown(), std::optional<StoredPair>(StoredPair{}));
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
    }
    void decodeTakesOnlyWhatWasWritten() {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        const std::optional<PendingSave> save = PendingSaves::decode(text.toStdString());
        QCOMPARE(save.has_value(), taken);
        if (save)
            QCOMPARE(PendingSaves::encode(*save), text.toStdString());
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
        std::string why;
        const std::optional<SchoolConnection> connection =
            schoolConnection(conninfo.toStdString(), "/etc/quinzetta", why);
        QCOMPARE(connection.has_value(), taken);
        QCOMPARE(why.empty(), taken);
        if (!connection)
            return;
        std::map<std::string, std::string> given = keywordsOf(*connection);
        QCOMPARE(QString::fromStdString(given["sslmode"]), sslmode);
        QCOMPARE(QString::fromStdString(given["sslrootcert"]), rootcert);
        // Nothing of the keeper's user's home: files of the configuration, or none.
        QCOMPARE(given["passfile"], std::string("/etc/quinzetta/keeper.pgpass"));
        for (const char* file : {"sslcert", "sslkey", "sslcrl"})
            QVERIFY(given[file].starts_with("/etc/quinzetta/"));
        QCOMPARE(given["gssencmode"], std::string("disable"));
        QVERIFY(!given["connect_timeout"].empty());
        if (conninfo.contains(QStringLiteral("quinzetta\n")))
            QCOMPARE(given["service"], std::string("quinzetta"));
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
        write(set, "# the school's server\n\n  host=db dbname=quinzetta  \nhost=other\n");
        QCOMPARE(readStoreConfiguration(set.toStdString(), error),
                 std::optional<std::string>("host=db dbname=quinzetta"));
    }
};

QTEST_GUILESS_MAIN(TestSchool)
#include "tst_school.moc"
