// SPDX-License-Identifier: MIT
#include "school/schoolserver.h"

#include "records/history.h"

#include <libpq-fe.h>

#include "rules/namerule.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

// Talks to the school's PostgreSQL database through libpq and turns its rows into the program's
// own types. schoolConnection() makes keyword and value lists from a connection string, and
// PostgresServer holds them for whenever it must connect. Its queries run as lambdas under
// attempt(): connect() opens or reuses conn_, the query is sent, and the outputs are filled from
// the rows. Failures go through queryFailed(), which leaves the reason in message_ and drops a
// lost connection so that the next use opens another. chooseLibpqEnvironment() changes the whole
// process's environment, so it has to run before the first connection.
extern char** environ;

namespace quinzetta {

namespace {

// The server's summary counts answer times in steps of this long.
constexpr long long kSummaryStepMs = 100;

// The keeper's choices, where the configuration says nothing. Keepalives and a limit on
// unacknowledged data notice a server gone mid-transaction within seconds.
const std::map<std::string, std::string> kChosen = {
    {"sslmode", "verify-full"},
    {"sslrootcert", "/etc/ssl/certs/ca-certificates.crt"},
    {"gssencmode", "disable"},
    {"connect_timeout", "4"},
    {"keepalives", "1"},
    {"keepalives_idle", "5"},
    {"keepalives_interval", "2"},
    {"keepalives_count", "2"},
    {"tcp_user_timeout", "5000"},
    {"options", "-c statement_timeout=5000"},
    {"application_name", "quinzetta-keeper"},
};

// A host libpq reaches over TCP: not a Unix socket's folder (an absolute path, or @ for an
// abstract one).
bool overTcp(std::string_view hosts) {
    size_t start = 0;
    // One host over TCP in the list is enough. In "/run/pg,db1" the first is a socket's folder,
    // the next search starts at 8, and "db1" gives true. Empty entries are passed over.
    while (start <= hosts.size()) {
        const size_t end = std::min(hosts.find(',', start), hosts.size());
        const std::string_view host = hosts.substr(start, end - start);
        if (!host.empty() && host[0] != '/' && host[0] != '@')
            return true;
        start = end + 1;
    }
    return false;
}

std::string trimmed(std::string_view text) {
    // libpq's messages end in a line break and a file's lines may end in a carriage return; both
    // come off here along with spaces and tabs.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Why a connection failed, as the game tells it: the server turned this machine away (its
// credentials, its certificate, its configuration), or could not be reached.
RecordProblem connectionProblem(PGconn* conn, std::string_view message) {
    // True when the server asked for a password and none was at hand, for instance because the
    // password file has no matching line.
    if (PQconnectionNeedsPassword(conn))
        return RecordProblem::SchoolRefused;
    // A failed connection has no SQLSTATE to go by, so the message's words decide. "password
    // authentication failed" contains "authentication" and is a refusal; "Connection refused"
    // contains none of these and means the server cannot be reached.
    for (const char* refusal : {"authentication", "certificate", "SSL", "pg_hba.conf",
                                "does not exist", "permission denied", "server common name",
                                "does not match host name", "root certificate"})
        if (message.find(refusal) != std::string_view::npos)
            return RecordProblem::SchoolRefused;
    return RecordProblem::SchoolUnreachable;
}

// Owns a libpq result and frees it at the end of its scope, on early returns too; PQclear accepts
// null. It must not be copied, as both copies would free the same result, so it is handed on by
// reference.
struct Result {
    PGresult* result = nullptr;
    ~Result() { PQclear(result); }
    // A row's value in the column of that name (a table's column, or what the query calls
    // it); empty when null.
    std::string text(int row, const char* name) const {
        // PQfnumber gives -1 for a column the query did not return, so a misspelt name reads as
        // empty, just like a null.
        const int column = PQfnumber(result, name);
        return column < 0 || PQgetisnull(result, row, column)
                   ? std::string()
                   : std::string(PQgetvalue(result, row, column));
    }
    // The first column's, for a query that asks one thing.
    std::string value(int row = 0) const {
        // The row is not checked here: callers first make sure that the query succeeded and has
        // that row.
        return PQgetisnull(result, row, 0) ? std::string()
                                           : std::string(PQgetvalue(result, row, 0));
    }
};

// The keywords a service's section sets in a service file (libpq's format: "[name]", then
// "keyword=value" lines; '#' starts a comment).
std::map<std::string, std::string> serviceSection(const std::string& path,
                                                  const std::string& service) {
    // A file that cannot be opened gives an empty map, the same as a file without the section.
    std::map<std::string, std::string> found;
    std::ifstream file(path);
    std::string line;
    bool inSection = false;
    while (std::getline(file, line)) {
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#')
            continue;
        if (text.front() == '[' && text.back() == ']') {
            // Each header switches the section on or off, so the keywords of other services are
            // passed over. Blanks inside the brackets do not matter: "[ school ]" is the section
            // "school".
            inSection = trimmed(std::string_view(text).substr(1, text.size() - 2)) == service;
            continue;
        }
        // Split at the first equals sign only, so a value may contain others: "options=-c a=b"
        // sets options to "-c a=b".
        const size_t equals = text.find('=');
        if (inSection && equals != std::string::npos)
            found[trimmed(std::string_view(text).substr(0, equals))] =
                trimmed(std::string_view(text).substr(equals + 1));
    }
    return found;
}

StoredPair pairOf(const std::string& score, const std::string& name) {
    // The server gives null for the score when there is no record, which text() turns into an
    // empty string. The pair is then wholly empty; otherwise both halves get the CR LF ending that
    // PendingSaves::lastKnown() also gives them.
    if (score.empty())
        return {};
    return {score + "\r\n", name + "\r\n"};
}

} // namespace

// Works in three steps: parse the text, refuse what must not be used, then fill the gaps with the
// keeper's choices. Nothing is connected to here. When it returns nothing, why holds the reason in
// words for the administrator.
std::optional<SchoolConnection> schoolConnection(std::string_view conninfo,
                                                 const std::string& configFolder, std::string& why,
                                                 bool onCommandLine, const std::string& stem) {
    std::string text = trimmed(conninfo);
    // "school" becomes "service=school", while "host=db1" and a URI with "://" are parsed as they
    // stand.
    if (text.find('=') == std::string::npos && text.find("://") == std::string::npos)
        text = "service=" + text; // a service name alone
    char* error = nullptr;
    // Only parses: options the text does not mention keep a null value, and neither defaults nor
    // the environment are filled in. That is what lets given hold just the keywords the line
    // itself names.
    PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
    if (!options) {
        // libpq may leave the error null when it runs out of memory, hence the fallback text.
        why = error ? trimmed(error) : "the connection string cannot be read";
        PQfreemem(error);
        return std::nullopt;
    }
    std::map<std::string, std::string> given;
    for (const PQconninfoOption* option = options; option->keyword; ++option)
        if (option->val)
            given[option->keyword] = option->val;
    // The map holds copies of the values, so libpq's array can go before they are used.
    PQconninfoFree(options);

    const auto valueOf = [&given](const char* keyword) {
        const auto found = given.find(keyword);
        return found == given.end() ? std::string() : found->second;
    };
    // The same keyword is accepted when the text did not come from the command line.
    if (onCommandLine && given.count("password")) {
        why = "a password on the command line is seen by every user (ps): put it in a password "
              "file (passfile=)";
        return std::nullopt;
    }
    // Refused before any connection: a line that lets libpq send the password without
    // checking the server's certificate and name. A line's own parameters beat a service
    // file's, so a line that names only Unix sockets as its host reaches nothing over TCP.
    const std::string hosts = given.count("hostaddr") ? "tcp" : valueOf("host");
    const std::string sslmode = valueOf("sslmode");
    // No sslmode passes, because verify-full is added below. An empty host counts as TCP, since a
    // service file may name any server. So "host=/run/pg sslmode=disable" is accepted, while
    // "host=db1 sslmode=require" and "service=school sslmode=require" are refused.
    if (!sslmode.empty() && sslmode != "verify-full" && (hosts.empty() || overTcp(hosts))) {
        why = "sslmode=" + sslmode +
              ": a server over TCP is reached with sslmode=verify-full only (without it, the "
              "line must name its Unix socket as host)";
        return std::nullopt;
    }
    // A copy, since one entry may be dropped and others are added for this connection alone.
    std::map<std::string, std::string> chosen = kChosen;
    // The keeper's certificate authorities, unless the service names its own (the line's
    // would beat it).
    if (given.count("service") &&
        serviceSection(configFolder + "/pg_service.conf", valueOf("service")).count("sslrootcert"))
        chosen.erase("sslrootcert");
    // With the stem "keeper" the files are keeper.pgpass, keeper.crt and keeper.key in the
    // configuration folder. The revocation list is root.crl whatever the stem.
    chosen["passfile"] = configFolder + '/' + stem + ".pgpass";
    chosen["sslcert"] = configFolder + '/' + stem + ".crt";
    chosen["sslkey"] = configFolder + '/' + stem + ".key";
    chosen["sslcrl"] = configFolder + "/root.crl";
    // emplace adds a keyword only where the line has none, so what the line says wins over the
    // keeper's choice.
    for (const auto& [keyword, value] : chosen)
        given.emplace(keyword, value);
    // The two lists run in parallel: a keyword and its value share an index, and connect() relies
    // on their equal length.
    SchoolConnection connection;
    for (const auto& [keyword, value] : given) {
        connection.keywords.push_back(keyword);
        connection.values.push_back(value);
    }
    return connection;
}

// Names the place connected to, for messages. The words come in this fixed order whatever the
// order in the connection, and a password or key file is not among them. A line that gave only a
// service is described as "service=school".
std::string describeConnection(const SchoolConnection& connection) {
    std::string said;
    for (const char* keyword : {"service", "host", "hostaddr", "port", "dbname", "user"}) {
        for (size_t i = 0; i < connection.keywords.size(); ++i) {
            if (connection.keywords[i] == keyword && !connection.values[i].empty())
                said +=
                    (said.empty() ? "" : " ") + connection.keywords[i] + '=' + connection.values[i];
        }
    }
    return said.empty() ? std::string("libpq's defaults") : said;
}

void chooseLibpqEnvironment(const std::string& configFolder) {
    // The names are collected first and removed afterwards, because unsetenv() changes the very
    // array being walked.
    std::vector<std::string> names;
    for (char** variable = environ; variable && *variable; ++variable) {
        const std::string_view entry(*variable);
        if (entry.starts_with("PG") || entry.starts_with("KRB5"))
            names.emplace_back(entry.substr(0, entry.find('=')));
    }
    for (const std::string& name : names)
        unsetenv(name.c_str());
    // Set after the clearing, since both names start with PG and would be removed by it. Without
    // the clearing, a PGHOST or PGSSLMODE inherited from the caller could supply whatever the
    // connection leaves open.
    setenv("PGSYSCONFDIR", configFolder.c_str(), 1);
    setenv("PGSERVICEFILE", (configFolder + "/pg_service.conf").c_str(), 1);
}

// Finds the one line in use among blanks and comments. There are three results: the line; nothing
// with error 0, when the file has no such line; and nothing with error set, when the file cannot
// be opened (its errno) or has a second such line (EINVAL).
std::optional<std::string> readStoreConfiguration(const std::string& path, int& error,
                                                  int* secondLine, int* firstLine) {
    error = 0;
    std::ifstream file(path);
    if (!file) {
        error = errno;
        return std::nullopt;
    }
    std::string line;
    std::optional<std::string> first;
    // Counts every line of the file from 1, blanks and comments included, so the numbers match
    // what an editor shows.
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#')
            continue;
        if (first) {
            // Which of two servers is meant cannot be told: neither is used.
            error = EINVAL;
            if (secondLine)
                *secondLine = number;
            return std::nullopt;
        }
        first = text;
        // Set as soon as the first line is found, so when a second one turns up the caller can
        // name both.
        if (firstLine)
            *firstLine = number;
    }
    return first;
}

PostgresServer::PostgresServer(SchoolConnection connection)
    : connection_(std::move(connection)) {
}

PostgresServer::~PostgresServer() {
    disconnect();
}

void PostgresServer::disconnect() {
    if (conn_)
        PQfinish(conn_);
    // Null means not connected: this makes a second call harmless, and attempt() tells a reused
    // connection from a new one by it.
    conn_ = nullptr;
}

// Leaves conn_ either open and checked or null, never half made. Each query calls it first, and
// with a good connection it returns at once.
RecordError PostgresServer::connect() {
    // PQstatus reports what libpq last saw and asks the server nothing. A connection the server
    // has dropped may still look good here, and fails at the next query; attempt() deals with
    // that.
    if (conn_ && PQstatus(conn_) == CONNECTION_OK)
        return {};
    disconnect();
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (size_t i = 0; i < connection_.keywords.size(); ++i) {
        // These pointers lead into connection_, which must stay unchanged during the call.
        keywords.push_back(connection_.keywords[i].c_str());
        values.push_back(connection_.values[i].c_str());
    }
    // libpq reads both arrays up to a null keyword.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The final 0 keeps libpq from expanding a dbname that is itself a connection string, so it
    // cannot bring in further parameters.
    conn_ = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (!conn_) {
        message_ = "out of memory";
        return {RecordProblem::SchoolUnreachable, ENOMEM};
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied and judged before disconnect()
        // frees it.
        message_ = trimmed(PQerrorMessage(conn_));
        const RecordProblem problem = connectionProblem(conn_, message_);
        disconnect();
        return {problem, 0};
    }
    // A service file may name a server over TCP: it too is reached with verify-full TLS only.
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    // Asks the open socket itself what it is, whatever the configuration said. If that cannot be
    // learnt, the connection counts as TCP and the strict check below applies.
    const bool local =
        getsockname(PQsocket(conn_), reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
        address.ss_family == AF_UNIX;
    std::string sslmode;
    // The options really used, with those a service file supplied, unlike the lists held in
    // connection_.
    if (PQconninfoOption* used = PQconninfo(conn_)) {
        for (const PQconninfoOption* option = used; option->keyword; ++option)
            if (std::strcmp(option->keyword, "sslmode") == 0 && option->val)
                sslmode = option->val;
        PQconninfoFree(used);
    }
    // Both halves are needed: with sslmode=require TLS is in use, yet the server's certificate and
    // name need not have been checked. A Unix socket passes without TLS.
    if (!local && (!PQsslInUse(conn_) || sslmode != "verify-full")) {
        message_ = "the server is reached over TCP without sslmode=verify-full";
        disconnect();
        return {RecordProblem::SchoolRefused, 0};
    }
    return {};
}

// Runs a query once, or twice when a reused connection turns out to be lost. The lambda must
// therefore call connect() itself and be fit to run from its start again.
template <typename Query> RecordError PostgresServer::attempt(const Query& query) {
    // A connection the server dropped while it sat idle (a restart) fails at its next use:
    // then once more, on a new one. A save sent twice is applied once.
    const bool reused = conn_ != nullptr;
    RecordError error = query();
    // EBUSY marks a server that did answer but would not take the save now, so asking again at
    // once would gain nothing. In the other cases the failed connection was dropped, and the
    // second run opens a new one.
    if (reused && error.problem == RecordProblem::SchoolUnreachable && error.error != EBUSY)
        error = query();
    return error;
}

// Sorts a failed query into the problems the game knows, by the first two characters of the
// SQLSTATE, which are its class. Must be called while the result is still held, since message and
// code are read from it.
RecordError PostgresServer::queryFailed(const void* failed) {
    const auto* result = static_cast<const PGresult*>(failed);
    // A null result means libpq could not even make one, so only the connection can say why.
    message_ = trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    if (message_.empty() && conn_)
        message_ = trimmed(PQerrorMessage(conn_));
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    // Class 08 is a connection failure and class 57 an intervention by the server, such as a
    // shutdown. A query stopped by statement_timeout has 57014 and also lands here. An empty code
    // means the server reported no error itself: the link broke, or the answer had an unexpected
    // number of rows.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK || code.starts_with("08") ||
        code.starts_with("57") || code.empty()) {
        disconnect(); // the next call connects again
        return {RecordProblem::SchoolUnreachable, 0};
    }
    // Another session holds the record longer than a save waits (lock_not_available): the
    // save is offered again later, as with the server away.
    if (code == "55P03")
        return {RecordProblem::SchoolUnreachable, EBUSY};
    // Class 42 covers unknown functions and missing rights, 28 a refused login, 3F an unknown
    // schema. Trying again would not help, so these are not reported as an unreachable server.
    if (code.starts_with("42") || code.starts_with("28") || code.starts_with("3F"))
        return {RecordProblem::SchoolRefused, 0}; // no such schema, function or right
    // Any other class, such as 22 for a badly written date. The connection is kept, as it still
    // works.
    return {RecordProblem::Other, EPROTO};
}

RecordError PostgresServer::read(StoredPair& record) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        Result result{
            PQexec(conn_, "SELECT record_score, record_name FROM quinzetta.current_record()")};
        // current_record() must give exactly one row, with nulls when there is no record. On
        // failure the caller's record is left untouched.
        if (PQresultStatus(result.result) != PGRES_TUPLES_OK || PQntuples(result.result) != 1)
            return queryFailed(result.result);
        record = pairOf(result.text(0, "record_score"), result.text(0, "record_name"));
        return {};
    });
}

// Offers one save to the server and brings back the record that stands afterwards. The return
// value tells whether it was dealt with; outcome tells how, and is set only when the server's word
// is one that settles the save.
RecordError PostgresServer::save(const PendingSave& save, SaveOutcome& outcome,
                                 StoredPair& record) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        // Named variables rather than temporaries: the array below holds pointers into them, which
        // must stay valid until the query is sent.
        const std::string score = std::to_string(save.score);
        const std::string user = std::to_string(save.user);
        const std::string elapsed = std::to_string(save.elapsedMs);
        const std::string played = std::to_string(save.playedAt);
        // A null pointer is sent as SQL NULL. An empty login and a playedAt of -1, both found in
        // saves of the older format, go as unknown rather than as a value.
        const char* values[] = {save.id.c_str(), save.kind.c_str(),
                                score.c_str(),   save.name.c_str(),
                                user.c_str(),    save.login.empty() ? nullptr : save.login.c_str(),
                                elapsed.c_str(), save.playedAt < 0 ? nullptr : played.c_str()};
        Result result{PQexecParams(conn_,
                                   "SELECT outcome, record_score, record_name FROM "
                                   "quinzetta.save($1, $2, $3::integer, $4, $5::bigint, $6, "
                                   "$7::bigint, $8::bigint)",
                                   8, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(result.result) != PGRES_TUPLES_OK || PQntuples(result.result) != 1)
            return queryFailed(result.result);
        const std::string said = result.text(0, "outcome");
        // Filled before the outcome is judged, so the caller gets the record even when the save is
        // turned down.
        record = pairOf(result.text(0, "record_score"), result.text(0, "record_name"));
        if (said == "saved")
            outcome = SaveOutcome::Saved;
        else if (said == "not better")
            outcome = SaveOutcome::NotBetter;
        else if (said == "too many") {
            // The machine's saves for this minute are spent: kept here, offered again later.
            message_ = "the server takes no more saves from this machine this minute";
            // EBUSY keeps attempt() from sending it again straight away, and the connection stays
            // open.
            return {RecordProblem::SchoolUnreachable, EBUSY};
        } else {
            // Any word but the three above ends here, and is told to the player as a game that was
            // too fast.
            outcome = SaveOutcome::Failed;
            return {RecordProblem::TooFast, 0};
        }
        return {};
    });
}

namespace {

// The words the database stores for the ways a game ends. howOf() reads them back, so a word
// changed here no longer matches the rows already stored.
const char* howWord(GameEnd how) {
    switch (how) {
    case GameEnd::TimeUp:
        return "time-up";
    case GameEnd::Exit:
        return "exit";
    case GameEnd::Restart:
        return "restart";
    case GameEnd::Closed:
        return "closed";
    case GameEnd::Gone:
        break;
    }
    return "gone";
}

GameEnd howOf(std::string_view word) {
    // Goes through howWord() so that the words are written in one place only. A new way to end
    // must be added to this list as well, or its word is read back as Gone, like any unknown one.
    for (const GameEnd how :
         {GameEnd::TimeUp, GameEnd::Exit, GameEnd::Restart, GameEnd::Closed, GameEnd::Gone}) {
        if (word == howWord(how))
            return how;
    }
    return GameEnd::Gone;
}

} // namespace

RecordError PostgresServer::addGame(const KeptGame& game, std::string& outcome) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        // All answers travel as one text parameter, a line each with tabs between the fields. An
        // answer at 5200 ms to factor 7, right, given in 1800 ms and typed "35", is 5200, 7, 1,
        // 1800, 35. What was typed comes last.
        std::string answers;
        for (const GameAnswer& answer : game.answers)
            answers += std::to_string(answer.atMs) + '\t' + std::to_string(answer.factor) + '\t' +
                       (answer.right ? '1' : '0') + '\t' + std::to_string(answer.answerMs) + '\t' +
                       answer.typed + '\n';
        const std::string user = std::to_string(game.user);
        // Stored beside the name as it was written. games() and forgetName() look children up by
        // the folded form, so the same folding must be used everywhere.
        const std::string folded = foldedName(game.name);
        const std::string started = std::to_string(game.started);
        // A clock set back during the game could put its end before its start: started 1000 and
        // ended 990 are sent as 1000 and 1000.
        const std::string ended = std::to_string(std::max(game.ended, game.started));
        const char* values[] = {
            game.id.c_str(),   user.c_str(),      game.login.empty() ? nullptr : game.login.c_str(),
            game.name.c_str(), folded.c_str(),    started.c_str(),
            ended.c_str(),     howWord(game.how), answers.c_str()};
        Result result{PQexecParams(conn_,
                                   "SELECT quinzetta.add_game($1, $2::bigint, $3, $4, $5, "
                                   "$6::bigint, $7::bigint, $8, $9)",
                                   9, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(result.result) != PGRES_TUPLES_OK || PQntuples(result.result) != 1)
            return queryFailed(result.result);
        // The server's own word, handed on unjudged: a game it turned down is still a successful
        // call.
        outcome = result.value();
        return {};
    });
}

// Reads games with their answers in one query, one row per answer, and gathers the rows into games
// again. A game without answers has no row in the join and does not appear. machines runs parallel
// to games: the same index gives the computer a game was played on.
RecordError PostgresServer::games(std::vector<KeptGame>& games, std::vector<std::string>& machines,
                                  long long since, const std::string& foldedName) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        const std::string from = std::to_string(since);
        // Null switches the name condition off in the query, so an empty name asks for everybody's
        // games.
        const char* values[] = {from.c_str(), foldedName.empty() ? nullptr : foldedName.c_str()};
        Result result{PQexecParams(
            conn_,
            "SELECT g.machine, g.game_id, g.player, g.login, g.name, "
            "extract(epoch FROM g.started)::bigint AS started, "
            "extract(epoch FROM g.ended)::bigint AS ended, g.how, g.right_answers, "
            "g.wrong_answers, g.score, a.at_ms, a.factor, a.is_right, a.answer_ms, a.typed "
            "FROM quinzetta.readable_games g JOIN quinzetta.readable_answers a "
            "USING (machine, game_id) WHERE g.started >= to_timestamp($1::bigint) AND "
            "($2::text IS NULL OR g.folded_name = $2) ORDER BY g.started, g.machine, g.game_id, "
            "a.seq",
            2, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(result.result) != PGRES_TUPLES_OK)
            return queryFailed(result.result);
        // Emptied only once the query has succeeded, so a failure leaves the caller's lists as
        // they were.
        games.clear();
        machines.clear();
        for (int row = 0; row < PQntuples(result.result); ++row) {
            const auto text = [&](const char* column) { return result.text(row, column); };
            // A new game starts where the id or the machine changes, as the two together are the
            // key. This relies on the query's order, which keeps a game's rows next to each other
            // and its answers in sequence.
            if (games.empty() || games.back().id != text("game_id") ||
                machines.back() != text("machine")) {
                KeptGame game;
                game.id = text("game_id");
                // A null player must not become 0, which is a real user's number (root), so it is
                // -1 as in PendingSave.
                game.user = text("player").empty() ? -1 : std::atoll(text("player").c_str());
                game.login = text("login");
                game.name = text("name");
                game.started = std::atoll(text("started").c_str());
                game.ended = std::atoll(text("ended").c_str());
                game.how = howOf(text("how"));
                game.right = std::atoi(text("right_answers").c_str());
                game.wrong = std::atoi(text("wrong_answers").c_str());
                game.score = std::atoi(text("score").c_str());
                games.push_back(std::move(game));
                machines.push_back(text("machine"));
            }
            GameAnswer answer;
            answer.atMs = std::atoll(text("at_ms").c_str());
            answer.factor = std::atoi(text("factor").c_str());
            // In libpq's text format a boolean comes as "t" or "f".
            answer.right = text("is_right") == "t";
            answer.answerMs = std::atoll(text("answer_ms").c_str());
            answer.typed = text("typed");
            games.back().answers.push_back(std::move(answer));
        }
        return {};
    });
}

// Asks for several periods in one statement, joined by UNION ALL, each part marked with its index
// so that the rows can be dealt out again. A period is a pair of days counted from 1970-01-01,
// where 1 is the second of January.
RecordError PostgresServer::summary(const std::vector<std::pair<long long, long long>>& periods,
                                    const std::string& machine,
                                    std::vector<std::vector<GameSummary::Row>>& rows) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        // Every period gets its list, also one without rows, so rows and periods share their
        // indexes. This happens before the query, so after a failed one the lists are empty.
        rows.assign(periods.size(), {});
        // Without any part the text would be a bare ORDER BY, which the server would reject.
        if (periods.empty())
            return {};
        std::vector<std::string> days;
        std::string query;
        for (size_t i = 0; i < periods.size(); ++i) {
            days.push_back(std::to_string(periods[i].first));
            days.push_back(std::to_string(periods[i].second));
            // $1 is the machine, shared by all the parts, and each period takes the next two:
            // period 0 has $2 and $3, period 1 has $4 and $5. Only these numbers and the index are
            // put into the text; the values themselves go as parameters.
            const std::string first = std::to_string(2 * i + 2);
            query += (i ? " UNION ALL " : "") + std::string("SELECT ") + std::to_string(i) +
                     " AS period, * FROM quinzetta.grid(date '1970-01-01' + $" + first +
                     "::integer, date '1970-01-01' + $" + std::to_string(2 * i + 3) +
                     "::integer, $1)";
        }
        query += " ORDER BY period, folded_name, factor";
        // The pointers are taken only now, with days complete: adding to it could move its strings
        // and leave earlier pointers dangling.
        std::vector<const char*> values{machine.empty() ? nullptr : machine.c_str()};
        for (const std::string& day : days)
            values.push_back(day.c_str());
        Result result{PQexecParams(conn_, query.c_str(), int(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0)};
        if (PQresultStatus(result.result) != PGRES_TUPLES_OK)
            return queryFailed(result.result);
        for (int row = 0; row < PQntuples(result.result); ++row) {
            const size_t period = size_t(std::atoi(result.text(row, "period").c_str()));
            // The index comes from the answer, so it is checked before it is used on rows.
            if (period >= rows.size())
                continue;
            GameSummary::Row found;
            found.folded = result.text(row, "folded_name");
            found.name = result.text(row, "name");
            found.logins = result.text(row, "logins");
            found.factor = std::atoi(result.text(row, "factor").c_str());
            found.asked = std::atoll(result.text(row, "asked").c_str());
            found.right = std::atoll(result.text(row, "answered_right").c_str());
            rows[period].push_back(std::move(found));
        }
        return {};
    });
}

// Two queries with the same arguments make up a child's page: the games played, and how many
// answers each fact got at each step of time. An empty machine is sent as null.
RecordError PostgresServer::childPage(const std::string& foldedName, long long fromDay,
                                      long long toDay, const std::string& machine,
                                      GameSummary::ChildPage& page) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        const std::string first = std::to_string(fromDay);
        const std::string last = std::to_string(toDay);
        const char* values[] = {foldedName.c_str(), first.c_str(), last.c_str(),
                                machine.empty() ? nullptr : machine.c_str()};
        // Shared by both queries, so that they always cover the same child, days and machine.
        const char* arguments = "($1, date '1970-01-01' + $2::integer, "
                                "date '1970-01-01' + $3::integer, $4)";
        Result games{PQexecParams(
            conn_,
            (std::string("SELECT started, seconds, how, right_answers, wrong_answers FROM "
                         "quinzetta.child_games") +
             arguments)
                .c_str(),
            4, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(games.result) != PGRES_TUPLES_OK)
            return queryFailed(games.result);
        Result times{PQexecParams(
            conn_,
            (std::string("SELECT factor, step, answers FROM quinzetta.child_times") + arguments)
                .c_str(),
            4, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(times.result) != PGRES_TUPLES_OK)
            return queryFailed(times.result);
        // Replaced only now that both queries have succeeded, so a failure of either leaves the
        // caller's page whole.
        page = {};
        for (int row = 0; row < PQntuples(games.result); ++row)
            page.games.push_back({std::atoll(games.text(row, "started").c_str()),
                                  std::atoll(games.text(row, "seconds").c_str()),
                                  char(howOf(games.text(row, "how"))),
                                  std::atoi(games.text(row, "right_answers").c_str()),
                                  std::atoi(games.text(row, "wrong_answers").c_str())});
        // Each fact's answers, step by step, in order (the query's).
        std::map<int, std::vector<std::pair<long long, long long>>> steps;
        // The map puts the facts in ascending order, while each fact's steps stay in the order the
        // rows came in.
        for (int row = 0; row < PQntuples(times.result); ++row)
            steps[std::atoi(times.text(row, "factor").c_str())].emplace_back(
                std::atoll(times.text(row, "step").c_str()),
                std::atoll(times.text(row, "answers").c_str()));
        for (const auto& [factor, counts] : steps) {
            const GameSummary::FactTime time =
                GameSummary::factTime(factor, counts, kSummaryStepMs);
            // A fact for which no answers were counted gets no line on the page.
            if (time.answers > 0)
                page.times.push_back(time);
        }
        return {};
    });
}

RecordError PostgresServer::gameMachines(std::vector<std::string>& machines) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        Result result{PQexec(conn_, "SELECT * FROM quinzetta.game_machines()")};
        if (PQresultStatus(result.result) != PGRES_TUPLES_OK)
            return queryFailed(result.result);
        machines.clear();
        for (int row = 0; row < PQntuples(result.result); ++row)
            machines.push_back(result.value(row));
        return {};
    });
}

// Forgets a child in two places: the games, which the server finds by folded name, and the
// history's lines, which are folded and compared here. With dryRun both are only counted. Each
// statement commits by itself, so games already forgotten stay forgotten if a later step fails.
RecordError PostgresServer::forgetName(const std::string& foldedName, bool dryRun, long long& games,
                                       long long& lines) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        // The dry run must use the counting query, since forget_child() itself does the
        // forgetting; both give their number through games.
        if (RecordError error =
                queryNumber(dryRun ? "SELECT count(*) FROM quinzetta.games WHERE folded_name = $1"
                                   : "SELECT quinzetta.forget_child($1)",
                            foldedName, games))
            return error;
        Result rows{PQexec(conn_, "SELECT number, name, before_name FROM quinzetta.history "
                                  "WHERE name IS NOT NULL OR before_name IS NOT NULL")};
        if (PQresultStatus(rows.result) != PGRES_TUPLES_OK)
            return queryFailed(rows.result);
        std::string names = "{";
        std::string befores = "{";
        lines = 0;
        for (int row = 0; row < PQntuples(rows.result); ++row) {
            const std::string recordName = rows.text(row, "name");
            const std::string beforeName = rows.text(row, "before_name");
            // The namespace is spelt out because the parameter foldedName hides the function of
            // the same name.
            const bool record =
                !recordName.empty() && quinzetta::foldedName(recordName) == foldedName;
            const bool before =
                !beforeName.empty() && quinzetta::foldedName(beforeName) == foldedName;
            // A size above 1 means that something already follows the opening brace, so a comma is
            // due.
            if (record)
                names += (names.size() > 1 ? "," : "") + rows.text(row, "number");
            if (before)
                befores += (befores.size() > 1 ? "," : "") + rows.text(row, "number");
            // Adds one for a line that matches in either place, and still only one when it matches
            // in both.
            lines += record || before;
        }
        if (dryRun || lines == 0)
            return {};
        names += '}';
        befores += '}';
        const char* values[] = {names.c_str(), befores.c_str()};
        Result marked{PQexecParams(conn_,
                                   "SELECT quinzetta.forget_names($1::bigint[], $2::bigint[])", 2,
                                   nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(marked.result) != PGRES_TUPLES_OK)
            return queryFailed(marked.result);
        return {};
    });
}

// For queries with one text parameter and one number as the answer. It does not connect, so it is
// called within an attempt() after connect(). A null answer becomes 0, and value is untouched on
// failure.
RecordError PostgresServer::queryNumber(const char* query, const std::string& parameter,
                                        long long& value) {
    const char* values[] = {parameter.c_str()};
    Result result{PQexecParams(conn_, query, 1, nullptr, values, nullptr, nullptr, 0)};
    if (PQresultStatus(result.result) != PGRES_TUPLES_OK || PQntuples(result.result) != 1)
        return queryFailed(result.result);
    value = std::atoll(result.value().c_str());
    return {};
}

RecordError PostgresServer::forgetBefore(const std::string& day, long long& games) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        // The day goes as text and the server casts it. One it cannot read is an error of class
        // 22, which comes back as Other.
        return queryNumber("SELECT quinzetta.forget_before($1::date)", day, games);
    });
}

RecordError PostgresServer::dayStart(const std::string& day, long long& seconds) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        // The beginning of the day is the server's to say, through its own function, and comes
        // back in seconds since 1970.
        return queryNumber("SELECT extract(epoch FROM quinzetta.day_start($1::date))::bigint", day,
                           seconds);
    });
}

namespace {

// The history's columns, as describeRow reads them.
const std::string kHistoryColumns =
    "SELECT number, extract(epoch FROM at)::bigint AS at, kind, outcome, machine, player, "
    "elapsed_ms, score, name, before_score, before_name, undid, undone, login, "
    "extract(epoch FROM played_at)::bigint AS played_at, undid_from";

// One line of the history as the administrator reads it.
std::string describeRow(const Result& rows, int row) {
    // Turns a row into a HistoryEntry for describe(), then adds what only the server's history
    // knows: the computer, the time of play and the mark of an undone line. The time of play is
    // added when it is more than 60 seconds from the arrival: 60 adds nothing, 61 does.
    const auto text = [&](const char* column) { return rows.text(row, column); };
    HistoryEntry entry;
    entry.number = std::atoll(text("number").c_str());
    entry.time = std::atoll(text("at").c_str());
    const std::string kind = text("kind");
    // Both "save" and "import" count as Save here; describe() is told about the import separately.
    entry.kind = kind == "undo"    ? HistoryKind::Undo
                 : kind == "reset" ? HistoryKind::Reset
                                   : HistoryKind::Save;
    entry.user = text("player").empty() ? -1 : std::atoll(text("player").c_str());
    entry.elapsedMs = text("elapsed_ms").empty() ? -1 : std::atoll(text("elapsed_ms").c_str());
    entry.record = pairOf(text("score"), text("name"));
    entry.before = pairOf(text("before_score"), text("before_name"));
    // A line that undid nothing has null here, and atoll() makes 0 of the empty text.
    entry.undid = std::atoll(text("undid").c_str());
    entry.login = text("login");
    entry.userIsLocal = false; // a user of the machine that saved, not of this one
    entry.undidFrom = std::atoll(text("undid_from").c_str());
    const std::string outcome = text("outcome");
    std::string line = describe(entry,
                                outcome == "saved"      ? SaveTaken::Saved
                                : outcome == "too fast" ? SaveTaken::TooFast
                                                        : SaveTaken::NotBetter,
                                kind == "import" ? SaveFrom::Import : SaveFrom::Game);
    if (!text("machine").empty())
        line += "  computer " + shown(text("machine"));
    // A save kept on its machine while the server was away reached it later.
    if (const long long played = std::atoll(text("played_at").c_str());
        !text("played_at").empty() && std::llabs(entry.time - played) > 60)
        line += "  giocata il " + localTime(played);
    if (text("undone") == "t")
        line += "  [annullato]";
    return line;
}

} // namespace

// Gives the lines newest first. They are added to whatever the caller's list already holds, and
// only after the query has succeeded, so a second attempt does not repeat any.
RecordError PostgresServer::history(std::vector<std::string>& lines, long long limit,
                                    long long since) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        const std::string query = kHistoryColumns +
                                  " FROM quinzetta.history WHERE at >= to_timestamp($1::bigint) "
                                  "ORDER BY number DESC LIMIT NULLIF($2::bigint, -1)";
        const std::string from = std::to_string(since);
        // Any negative limit is sent as -1, which NULLIF turns into null, and LIMIT NULL means no
        // limit at all.
        const std::string most = std::to_string(limit < 0 ? -1 : limit);
        const char* values[] = {from.c_str(), most.c_str()};
        Result result{PQexecParams(conn_, query.c_str(), 2, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(result.result) != PGRES_TUPLES_OK)
            return queryFailed(result.result);
        for (int row = 0; row < PQntuples(result.result); ++row)
            lines.push_back(describeRow(result, row));
        return {};
    });
}

// One line for each day and computer, latest day first. The query turns the rows of the different
// outcomes into columns, and each column that has a sum becomes a few words on the line.
RecordError PostgresServer::counts(std::vector<std::string>& lines, long long since) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        const std::string from = std::to_string(since);
        const char* values[] = {from.c_str()};
        Result result{
            PQexecParams(conn_,
                         "SELECT to_char(day, 'YYYY-MM-DD') AS day, machine, "
                         "sum(saves) FILTER (WHERE outcome = 'not better') AS not_better, "
                         "sum(saves) FILTER (WHERE outcome = 'too fast') AS too_fast, "
                         "sum(saves) FILTER (WHERE outcome = 'too many') AS too_many, "
                         "sum(saves) FILTER (WHERE outcome = 'game refused') AS game_refused, "
                         "sum(saves) FILTER (WHERE outcome = 'games too many') AS games_too_many "
                         "FROM quinzetta.counts "
                         "WHERE day >= to_timestamp($1::bigint)::date GROUP BY day, machine "
                         "ORDER BY day DESC, machine",
                         1, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(result.result) != PGRES_TUPLES_OK)
            return queryFailed(result.result);
        for (int row = 0; row < PQntuples(result.result); ++row) {
            std::string line =
                result.text(row, "day") + "  computer " + shown(result.text(row, "machine"));
            const std::pair<const char*, const char*> counts[] = {
                {"not_better", " non migliori"},
                {"too_fast", " troppo veloci"},
                {"too_many", " oltre il limite"},
                {"game_refused", " partite rifiutate"},
                {"games_too_many", " partite oltre il limite"}};
            // The first count follows a colon and the later ones a comma: ": 3 non migliori, 1
            // oltre il limite".
            const char* separator = ": ";
            for (const auto& [column, words] : counts) {
                const std::string count = result.text(row, column);
                // A sum over no rows is null and reads as empty, so outcomes that did not occur
                // that day are left out.
                if (count.empty())
                    continue;
                line += separator + count + words;
                separator = ", ";
            }
            lines.push_back(line);
        }
        return {};
    });
}

RecordError PostgresServer::undoUser(std::string_view login, std::string_view machine,
                                     long long user, std::string& said, bool& othersSince) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        // Reset on each run, so that the caller's earlier value cannot pass for an answer.
        othersSince = false;
        const std::string whose(login);
        const std::string where(machine);
        const std::string who = std::to_string(user);
        const char* values[] = {whose.c_str(), where.empty() ? nullptr : where.c_str(),
                                who.c_str()};
        const std::string query = kHistoryColumns + " FROM quinzetta.undo_user($1, $2, $3::bigint)";
        Result result{PQexecParams(conn_, query.c_str(), 3, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(result.result) != PGRES_TUPLES_OK) {
            const char* state = PQresultErrorField(result.result, PG_DIAG_SQLSTATE);
            // The code the server's function raises for this one case. It is caught before
            // queryFailed(), which would call it Other. The call then counts as successful:
            // othersSince carries the answer, and said is left alone.
            if (state && std::string_view(state) == "QZ001") {
                othersSince = true;
                return {};
            }
            return queryFailed(result.result);
        }
        // No row means there was nothing to undo for this user, and said is then empty.
        said = PQntuples(result.result) == 1 ? describeRow(result, 0) : std::string();
        return {};
    });
}

// Undo and reset differ only in the function called. Its name comes from one of two fixed texts,
// and the user goes as a parameter. The row that comes back is described as in history(); without
// one, said is empty.
RecordError PostgresServer::change(bool undo, long long user, std::string& said) {
    return attempt([&]() -> RecordError {
        if (RecordError error = connect())
            return error;
        const std::string who = std::to_string(user);
        const char* values[] = {who.c_str()};
        const std::string query = kHistoryColumns + (undo ? " FROM quinzetta.undo($1::bigint)"
                                                          : " FROM quinzetta.reset($1::bigint)");
        Result result{PQexecParams(conn_, query.c_str(), 1, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(result.result) != PGRES_TUPLES_OK)
            return queryFailed(result.result);
        said = PQntuples(result.result) == 1 ? describeRow(result, 0) : std::string();
        return {};
    });
}

} // namespace quinzetta
