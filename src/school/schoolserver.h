// SPDX-License-Identifier: MIT
// The school's record on a PostgreSQL server, through libpq: the record keeper's reads and
// saves, and the administrator's history, undo and reset. Every call waits for the server
// (a few seconds at most): the keeper service makes them from a thread of their own.
//
// libpq is given only what the keeper chooses: the connection string of its configuration,
// with TLS that checks the server's certificate and name for a server over TCP, the system's
// certificate authorities, a password file of the keeper's configuration and no other, a
// wait of a few seconds; and an environment with nothing of libpq's but the service file of
// that configuration. No password is ever part of a message.
#pragma once

#include "partite/gamelog.h"
#include "partite/gamesummary.h"
#include "records/storedpair.h"
#include "rules/recordproblem.h"
#include "school/pendingsaves.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct pg_conn PGconn;

namespace quinzetta {

// What libpq is given, keyword by keyword.
struct SchoolConnection {
    std::vector<std::string> keywords;
    std::vector<std::string> values;
};

// The configuration's connection string (or a service name alone), with what the keeper
// chooses where it says nothing (and the service of configFolder's pg_service.conf it names
// says nothing either, for the certificate authority); files named for the keeper's choices
// are in configFolder. Nothing, and why, for a string libpq does not take, one that could
// reach a server over TCP without verify-full TLS (any other sslmode, unless the string names
// Unix sockets as its host), or, given on the command line, one with a password. The password
// file, certificate and key chosen are stem.pgpass, stem.crt and stem.key.
std::optional<SchoolConnection> schoolConnection(std::string_view conninfo,
                                                 const std::string& configFolder, std::string& why,
                                                 bool onCommandLine = false,
                                                 const std::string& stem = "keeper");

// Where a connection goes and as whom, for the log: its host or service, database and user
// (never a password).
std::string describeConnection(const SchoolConnection& connection);

// Clears libpq's variables from the environment, and names the service file of configFolder.
void chooseLibpqEnvironment(const std::string& configFolder);

// The configuration file's connection string: its one line that is neither blank nor a
// comment. Nothing when the file is missing or says nothing: the record stays in the files.
// Nothing too, with error EINVAL and the number of the second line, when it has two. firstLine,
// when given, is set to the number of the line found.
std::optional<std::string> readStoreConfiguration(const std::string& path, int& error,
                                                  int* secondLine = nullptr,
                                                  int* firstLine = nullptr);

// The school's server as the keeper's store asks it, so that a test can stand in for it.
class SchoolServer {
public:
    virtual ~SchoolServer() = default;
    virtual RecordError read(StoredPair& record) = 0;
    // Delivers save, once however often it is sent: outcome, and the record that stands. The
    // server names the machine by the role it logged in as.
    virtual RecordError save(const PendingSave& save, SaveOutcome& outcome, StoredPair& record) = 0;
    // Keeps a game that has ended, once however often it is sent: outcome "kept", or why the
    // server refused it for good.
    virtual RecordError addGame(const KeptGame& game, std::string& outcome) = 0;
    // The server's words for the last failure.
    virtual const std::string& lastMessage() const = 0;
};

class PostgresServer final : public SchoolServer {
public:
    explicit PostgresServer(SchoolConnection connection);
    ~PostgresServer() override;
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    RecordError read(StoredPair& record) override;
    RecordError save(const PendingSave& save, SaveOutcome& outcome, StoredPair& record) override;
    RecordError addGame(const KeptGame& game, std::string& outcome) override;
    // The administrator's or a teacher's: the games begun from since (seconds since 1970),
    // of the player whose name folds to foldedName when it is not empty, oldest first, of the
    // machines the login reads.
    RecordError games(std::vector<KeptGame>& games, std::vector<std::string>& machines,
                      long long since, const std::string& foldedName);
    // A teacher's, for il registro, in one round trip: for each period (its first and last
    // day, days since 1970, in the school's time zone), each child's counts of each fact, of
    // the machines the login reads (one of them unless machine is empty). Read from the
    // summary the server keeps, never from the answers.
    RecordError summary(const std::vector<std::pair<long long, long long>>& periods,
                        const std::string& machine,
                        std::vector<std::vector<GameSummary::Row>>& rows);
    // The machines that sent games, of those the login reads.
    RecordError gameMachines(std::vector<std::string>& machines);
    // A teacher's: one child's page, their games begun from fromDay to toDay (both included)
    // and their answers' median times, of one machine unless machine is empty.
    RecordError childPage(const std::string& foldedName, long long fromDay, long long toDay,
                          const std::string& machine, GameSummary::ChildPage& page);
    // The administrator's: erases the games of the name that folds to foldedName and puts a
    // mark for it in the history (with dryRun only counts them): how many games, and lines.
    RecordError forgetName(const std::string& foldedName, bool dryRun, long long& games,
                           long long& lines);
    // The administrator's: erases the games begun before day (YYYY-MM-DD, in the school's
    // time zone), and what the summary holds of them.
    RecordError forgetBefore(const std::string& day, long long& games);
    // The first second of day (YYYY-MM-DD) in the school's time zone, since 1970.
    RecordError dayStart(const std::string& day, long long& seconds);
    // The administrator's: the history, newest first, a line each: at most limit lines (all
    // when it is negative), none from before since (seconds since 1970).
    RecordError history(std::vector<std::string>& lines, long long limit = -1, long long since = 0);
    // The saves the history leaves out (not better, too fast, past a machine's limit), a line
    // for each day and machine, newest first, none from before since.
    RecordError counts(std::vector<std::string>& lines, long long since = 0);
    // Undoes the newest save not yet undone, or clears the record: the history's line for it,
    // empty when there was nothing to undo.
    RecordError change(bool undo, long long user, std::string& said);
    // Undoes the latest run of saves of login (on machine, or on any when it is empty): the
    // history's line for it, empty when they have none; othersSince when others saved after.
    RecordError undoUser(std::string_view login, std::string_view machine, long long user,
                         std::string& said, bool& othersSince);
    // libpq's words for the last failure.
    const std::string& lastMessage() const override { return message_; }
    // Closes the connection, if one is open; the next call opens a new one. A teacher's window
    // holds none while it waits, so that a few of them fit in the login's connection limit.
    void disconnect();

private:
    RecordError connect();
    template <typename Query> RecordError attempt(const Query& query);
    RecordError queryFailed(const void* result);
    // On the open connection: query, of one parameter, whose one row is one number.
    RecordError queryNumber(const char* query, const std::string& parameter, long long& value);

    SchoolConnection connection_;
    PGconn* conn_ = nullptr;
    std::string message_;
};

} // namespace quinzetta
