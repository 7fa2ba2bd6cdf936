// SPDX-License-Identifier: MIT
// quinzetta-keeper: the record keeper as a system service, run under a user of its own that
// alone owns the record files, so that no player can stop, trace, limit or freeze it. One
// process serves every game on the machine: systemd hands it its listening socket (a socket
// unit with Accept=no: descriptor 3), or, where no init system does that, the administrator
// starts it with --listen. As root it also shows the record's history and undoes or clears
// the record.
//
// Configured with a school's server (keeper.conf), it keeps the record there instead, for
// every machine of a lab, and keeps on this machine only the saves the server has not taken
// yet and the last record it gave.
// It reads nothing of the environment but systemd's LISTEN_FDS and LISTEN_PID.
#include "partite/gamelog.h"
#include "rules/counting.h"
#include "rules/namerule.h"
#include "rules/recordrule.h"
#include "school/schoolserver.h"
#include "school/schoolstore.h"
#include "service/keeperprocess.h"
#include "service/service.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace quinzetta;

constexpr const char* kUsage =
    "Uso: quinzetta-keeper [OPZIONI] [--listen [SOCKET] | --history [N] | --undo |\n"
    "                      --undo-user LOGIN | --reset | --import | --games |\n"
    "                      --forget NOME | --forget-before AAAA-MM-GG | --help | --version]\n"
    "Custodisce il record di Quinzetta del 5 per tutti gli utenti del computer; di solito lo\n"
    "avvia il sistema (quinzetta-keeper.socket).\n"
    "\n"
    "  --listen [SOCKET]  ascolta le partite in SOCKET (" QUINZETTA_KEEPER_SOCKET "), dove\n"
    "                     il sistema non lo avvia; avviato da root, crea la cartella del\n"
    "                     socket e poi gira come utente " QUINZETTA_KEEPER_USER "\n"
    "  --history [N]      i salvataggi del record, dal più recente (gli ultimi N)\n"
    "  --undo             rimette il record che c'era prima dell'ultimo salvataggio\n"
    "  --undo-user LOGIN  rimette il record che c'era prima dell'ultima serie di\n"
    "                     salvataggi di LOGIN, per quanto lunga; sul record della\n"
    "                     scuola LOGIN@COMPUTER per quelli di un computer solo\n"
    "  --reset            cancella il record\n"
    "  --import           porta il record di questo computer nel record della scuola\n"
    "  --games            le partite giocate su questo computer, in CSV: una riga per\n"
    "                     risposta\n"
    "  --forget NOME      dimentica le partite di NOME e il suo nome nella storia dei\n"
    "                     record (con --dry-run le elenca soltanto)\n"
    "  --forget-before AAAA-MM-GG  dimentica le partite cominciate prima di quel giorno\n"
    "  --help             questo aiuto\n"
    "  --version          la versione\n"
    "\n"
    "Opzioni:\n"
    "  --store CONNESSIONE  il record della scuola sul server PostgreSQL di CONNESSIONE\n"
    "                       (invece di " QUINZETTA_CONFIG_DIR "/keeper.conf; per --history,\n"
    "                       --undo e --reset invece di " QUINZETTA_CONFIG_DIR "/admin.conf)\n"
    "  --records CARTELLA   i record di questo computer (" QUINZETTA_RECORDS_DIR ")\n"
    "  --machine NOME       il nome di questo computer nel registro della scuola\n"
    "  --since AAAA-MM-GG   per --history e --games: dal giorno dato in poi\n"
    "  --name NOME          per --games: soltanto le partite di NOME\n"
    "  --dry-run            per --forget e --forget-before: non dimentica nulla, elenca\n"
    "                       le partite che dimenticherebbe\n"
    "\n"
    "Vedi quinzetta-keeper(8).\n";

const std::string kConfigFolder = QUINZETTA_CONFIG_DIR;

struct Options {
    std::string command;
    std::string socket = QUINZETTA_KEEPER_SOCKET;
    std::string records = QUINZETTA_RECORDS_DIR;
    std::string machine;
    std::optional<std::string> store;
    std::string whose;               // --undo-user's login
    long long limit = -1;            // --history's lines, all when negative
    long long since = 0;             // --since's day, as seconds since 1970
    std::optional<std::string> name; // --games's player, or --forget's
    bool dryRun = false;
    long long before = 0;  // --forget-before's day, its first second here
    std::string beforeDay; // and as given (YYYY-MM-DD): the school's server cuts it in its zone
};

// A day as YYYY-MM-DD, its first second in the local time zone.
std::optional<long long> dayStart(const std::string& text) {
    std::tm day{};
    const char* end = strptime(text.c_str(), "%Y-%m-%d", &day);
    if (!end || *end)
        return std::nullopt;
    day.tm_isdst = -1;
    const std::time_t start = std::mktime(&day);
    if (start == std::time_t(-1))
        return std::nullopt;
    return static_cast<long long>(start);
}

bool allDigits(const std::string& text) {
    return !text.empty() && text.size() < 10 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

// The options, or nothing for a command line the keeper does not take.
std::optional<Options> parse(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc && argv[i + 1][0] != '-';
        if (option == "--dry-run") {
            options.dryRun = true;
            continue;
        }
        if ((option == "--store" || option == "--records" || option == "--machine" ||
             option == "--since" || option == "--name") &&
            hasValue) {
            const std::string value = argv[++i];
            if (option == "--name") {
                options.name = value;
            } else if (option == "--store") {
                options.store = value;
            } else if (option == "--records") {
                options.records = value;
            } else if (option == "--machine") {
                options.machine = value;
            } else {
                const std::optional<long long> since = dayStart(value);
                if (!since)
                    return std::nullopt;
                options.since = *since;
            }
            continue;
        }
        if (!options.command.empty())
            return std::nullopt;
        if (option == "--listen") {
            options.command = option;
            if (hasValue)
                options.socket = argv[++i];
        } else if (option == "--history") {
            options.command = option;
            if (hasValue && allDigits(argv[i + 1]))
                options.limit = std::atoll(argv[++i]);
        } else if (option == "--undo-user" && hasValue) {
            options.command = option;
            options.whose = argv[++i];
        } else if (option == "--forget" && hasValue) {
            options.command = option;
            options.name = argv[++i];
        } else if (option == "--forget-before" && hasValue) {
            options.command = option;
            const std::optional<long long> day = dayStart(argv[++i]);
            if (!day)
                return std::nullopt;
            options.before = *day;
            options.beforeDay = argv[i];
        } else if (option == "--undo" || option == "--reset" || option == "--import" ||
                   option == "--games" || option == "--help" || option == "-h" ||
                   option == "--version" || option == "-v") {
            options.command = option;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// The connection string configFile names: in the keeper's own file, and for the machines'
// line the administrator's files beside it (keeper.d/*.conf), one line in all of them.
// Nothing for the record files; exits when the files cannot be read or name two.
std::optional<std::string> configuredLine(const char* configFile) {
    std::optional<std::string> conninfo;
    std::vector<std::string> paths{kConfigFolder + '/' + configFile};
    if (std::string_view(configFile) == "keeper.conf") {
        const std::string folder = kConfigFolder + "/keeper.d";
        std::vector<std::string> theirs;
        if (DIR* files = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(files)) {
                const std::string_view name(entry->d_name);
                if (name.ends_with(".conf") && name[0] != '.')
                    theirs.push_back(folder + '/' + entry->d_name);
            }
            closedir(files);
        }
        std::sort(theirs.begin(), theirs.end());
        paths.insert(paths.end(), theirs.begin(), theirs.end());
    }
    std::string foundIn;
    for (const std::string& path : paths) {
        int error = 0;
        int secondLine = 0;
        int firstLine = 0;
        std::optional<std::string> line =
            readStoreConfiguration(path, error, &secondLine, &firstLine);
        if (line && conninfo) {
            error = EINVAL;
            secondLine = firstLine;
        }
        if (error == EINVAL) {
            std::fprintf(stderr,
                         "quinzetta-keeper: %s, line %d: a second connection string (the first "
                         "is in %s); the keeper names one server only\n",
                         path.c_str(), secondLine, (line ? foundIn : path).c_str());
            std::exit(1);
        }
        if (error != 0 && error != ENOENT) {
            std::fprintf(stderr, "quinzetta-keeper: cannot read %s: %s\n", path.c_str(),
                         std::strerror(error));
            std::exit(1);
        }
        if (line) {
            conninfo = line;
            foundIn = path;
        }
    }
    return conninfo;
}

// Whether the games played are kept, as partite.conf says: "keep = yes" or "keep = no";
// nothing when it says neither (kept on a machine of its own, not for a school).
std::optional<bool> gamesKept() {
    std::ifstream file(kConfigFolder + "/partite.conf");
    std::string line;
    std::optional<bool> keep;
    while (std::getline(file, line)) {
        line.erase(
            std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; }),
            line.end());
        if (line == "keep=no")
            keep = false;
        else if (line == "keep=yes")
            keep = true;
        else if (!line.empty() && line[0] != '#')
            std::fprintf(stderr, "quinzetta-keeper: partite.conf: not understood: %s\n",
                         line.c_str());
    }
    return keep;
}

// The school's server the configuration names, ready for libpq; nothing for the record files.
// Exits when one is named that cannot be used.
std::optional<SchoolConnection> schoolStore(const std::optional<std::string>& given,
                                            const char* configFile) {
    const std::optional<std::string> conninfo = given ? given : configuredLine(configFile);
    if (!conninfo)
        return std::nullopt;
    chooseLibpqEnvironment(kConfigFolder);
    std::string why;
    std::optional<SchoolConnection> connection =
        schoolConnection(*conninfo, kConfigFolder, why, given.has_value());
    if (!connection) {
        std::fprintf(stderr, "quinzetta-keeper: the school's server cannot be used: %s\n",
                     why.c_str());
        std::exit(1);
    }
    return connection;
}

std::string machineName(const Options& options) {
    if (!options.machine.empty())
        return options.machine;
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "?";
    return name;
}

// How fast the keeper takes right answers: as a child gives them, but in a test's keeper
// built to be flooded quickly.
#ifdef QUINZETTA_TEST_FASTEST_RIGHT_ANSWER_MS
constexpr long long kTakenRightAnswerMs = QUINZETTA_TEST_FASTEST_RIGHT_ANSWER_MS;
#else
constexpr long long kTakenRightAnswerMs = keeper::kFastestRightAnswerMs;
#endif
// How many games a user may begin in an hour: a benchmark's keeper takes many more.
#ifdef QUINZETTA_TEST_GAMES_PER_USER_HOUR
constexpr int kTakenGamesPerUserHour = QUINZETTA_TEST_GAMES_PER_USER_HOUR;
#else
constexpr int kTakenGamesPerUserHour = GameLog::kGamesPerUserHour;
#endif

// Serves the games from the school's server, when one is configured, or from the files.
[[noreturn]] void serve(int listener, const Options& options,
                        const std::optional<SchoolConnection>& school) {
    if (!school)
        serveFiles(listener, options.records.c_str(), kTakenRightAnswerMs,
                   gamesKept().value_or(true), kTakenGamesPerUserHour);
    becomeService();
    // A school keeps the games only once its administrator has said so (the families are
    // told first): here until its server has them.
    const bool keepGames = gamesKept().value_or(false);
    SchoolStore records(*school, options.records + "/school",
                        keepGames ? options.records : std::string());
    records.retryOnHangUp();
    std::fprintf(stderr, "quinzetta-keeper: the record is the school's (%s); games are %s\n",
                 describeConnection(*school).c_str(),
                 records.games() ? "kept for the school" : "not kept");
    ServiceLimits limits;
    limits.fastestRightAnswerMs = kTakenRightAnswerMs;
    limits.gamesPerUserHour = kTakenGamesPerUserHour;
    serveGames(listener, records, limits);
}

// The records, opened for an administrator's command; nothing when they cannot be kept.
bool openForCommand(RecordFiles& files, const std::string& folder) {
    files = RecordFiles::open(folder, false);
    if (RecordError problem = files.keepProblem()) {
        std::fprintf(stderr, "quinzetta-keeper: i record in %s non si possono usare (%s)\n",
                     folder.c_str(),
                     problem.error ? std::strerror(problem.error) : "file mancanti o non validi");
        return false;
    }
    return true;
}

int serverFailed(const PostgresServer& server) {
    std::fprintf(stderr, "quinzetta-keeper: il server della scuola non risponde come deve: %s\n",
                 server.lastMessage().c_str());
    return 1;
}

int showHistory(const Options& options, const std::optional<SchoolConnection>& school) {
    std::vector<std::string> lines;
    std::vector<std::string> counted;
    if (school) {
        PostgresServer server(*school);
        if (server.history(lines, options.limit, options.since) ||
            server.counts(counted, options.since))
            return serverFailed(server);
    } else {
        RecordFiles files;
        if (!openForCommand(files, options.records))
            return 1;
        const std::vector<HistoryEntry> entries = files.history();
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if (entry->time < options.since ||
                (options.limit >= 0 && lines.size() >= size_t(options.limit)))
                break;
            lines.push_back(describe(*entry));
        }
    }
    if (lines.empty())
        std::puts("Nessun salvataggio registrato.");
    for (const std::string& line : lines)
        std::puts(line.c_str());
    if (!counted.empty())
        std::puts("Salvataggi non scritti nella storia, per giorno e computer:");
    for (const std::string& line : counted)
        std::puts(("  " + line).c_str());
    return 0;
}

// An undo or reset the record files could not make, said so.
int changeFailed(const ChangeReport& report) {
    std::fprintf(stderr, "quinzetta-keeper: non ho cambiato il record (%s)\n",
                 report.error.error ? std::strerror(report.error.error) : "errore dei file");
    return 1;
}

int change(bool undo, const Options& options, const std::optional<SchoolConnection>& school) {
    std::string said;
    if (school) {
        PostgresServer server(*school);
        if (server.change(undo, getuid(), said))
            return serverFailed(server);
    } else {
        RecordFiles files;
        if (!openForCommand(files, options.records))
            return 1;
        const std::string login = loginOf(getuid());
        const ChangeReport report =
            undo ? files.undo(getuid(), login) : files.reset(getuid(), login);
        if (report.error)
            return changeFailed(report);
        if (report.changed)
            said = describe(report.entry);
    }
    std::puts(said.empty() ? "Non c'è nessun salvataggio da annullare." : said.c_str());
    return 0;
}

// Undoes the latest run of one user's saves, on this machine's record files.
int undoUser(const Options& options, const std::optional<SchoolConnection>& school) {
    ChangeReport report;
    if (school) {
        // On the school's record a login is a login of one machine: LOGIN@MACHINE, or LOGIN
        // on whichever machine.
        const size_t at = options.whose.rfind('@');
        const std::string login = options.whose.substr(0, at);
        const std::string machine = at == std::string::npos ? "" : options.whose.substr(at + 1);
        PostgresServer server(*school);
        std::string said;
        if (server.undoUser(login, machine, getuid(), said, report.othersSince))
            return serverFailed(server);
        if (!said.empty() && !report.othersSince) {
            std::puts(said.c_str());
            return 0;
        }
    } else {
        RecordFiles files;
        if (!openForCommand(files, options.records))
            return 1;
        report = files.undoRun(options.whose, getuid(), loginOf(getuid()));
        if (report.error)
            return changeFailed(report);
        if (report.changed && !report.othersSince) {
            std::puts(describe(report.entry).c_str());
            return 0;
        }
    }
    if (report.othersSince) {
        std::printf("Dopo gli ultimi salvataggi di %s altri hanno salvato il record: annulla prima "
                    "quelli (--undo), poi di nuovo --undo-user.\n",
                    shown(options.whose).c_str());
        return 1;
    }
    std::printf("Non c'è nessun salvataggio di %s da annullare.\n", shown(options.whose).c_str());
    return 0;
}

// The games played on this machine, opened for an administrator's command.
bool openGames(std::optional<GameLog>& games, const std::string& folder) {
    games.emplace(folder, false);
    if (RecordError problem = games->problem()) {
        std::fprintf(stderr, "quinzetta-keeper: le partite in %s/%s non si possono leggere (%s)\n",
                     folder.c_str(), GameLog::kFolder,
                     problem.error ? std::strerror(problem.error) : "non è una cartella");
        return false;
    }
    return true;
}

// Every answer of the games asked for, a CSV line each, the game's facts on each line.
// From this machine's games, or with the school's credentials (the administrator's or a
// teacher's) from the school's.
int showGames(const Options& options, const std::optional<SchoolConnection>& school) {
    const std::string wanted = options.name ? foldedName(*options.name) : std::string();
    std::vector<KeptGame> games;
    std::vector<std::string> machines;
    if (school) {
        PostgresServer server(*school);
        if (server.games(games, machines, options.since, wanted))
            return serverFailed(server);
    } else {
        std::optional<GameLog> log;
        if (!openGames(log, options.records))
            return 1;
        const std::string machine = machineName(options);
        for (KeptGame& game : log->games()) {
            if (game.started < options.since || (options.name && foldedName(game.name) != wanted))
                continue;
            games.push_back(std::move(game));
            machines.push_back(machine);
        }
    }
    const long long now = std::time(nullptr);
    std::puts("partita,computer,inizio,fine,come è finita,utente,login,nome,esatte,sbagliate,"
              "punti,domanda,esatta,risposta,tempo (ms),dall'inizio (ms)");
    for (size_t i = 0; i < games.size(); ++i) {
        const KeptGame& game = games[i];
        const std::string facts =
            csvField(game.id) + ',' + csvField(machines[i]) + ',' + localTime(game.started) + ',' +
            localTime(game.ended) + ',' + keptGameWords(game.how, game.open, game.ended, now) +
            ',' + std::to_string(game.user) + ',' + csvField(game.login) + ',' +
            csvField(game.name) + ',' + std::to_string(game.right) + ',' +
            std::to_string(game.wrong) + ',' + std::to_string(game.score) + ',';
        for (const GameAnswer& answer : game.answers)
            std::printf("%s5 x %d,%s,%s,%lld,%lld\n", facts.c_str(), answer.factor,
                        answer.right ? "sì" : "no", csvField(answer.typed).c_str(), answer.answerMs,
                        answer.atMs);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// "Dimenticata 1 partita", "Sarebbero dimenticate 2 partite": the words agree with the count.
std::string forgottenGames(long long games, bool dryRun) {
    return std::string(dryRun ? agreeing(games, "Sarebbe dimenticata", "Sarebbero dimenticate")
                              : agreeing(games, "Dimenticata", "Dimenticate")) +
           ' ' + counted(games, "partita", "partite");
}

// One line of a dry run: a game that would be forgotten.
void listGame(const KeptGame& game, const std::string& machine) {
    std::printf(
        "%s  %s  %s  %s  %s\n", localTime(game.started).c_str(), shown(game.name).c_str(),
        shown(game.login).c_str(), shown(machine).c_str(),
        counted(static_cast<long long>(game.answers.size()), "risposta", "risposte").c_str());
}

// Forgets a player's games, and their name in the record's history; or every game begun
// before a day. Says how many, never whose; a dry run lists them and changes nothing.
// The games that --forget NAME or --forget-before DAY picks.
using PickedGame = std::function<bool(const KeptGame&)>;

// --forget and --forget-before on the school's server; wanted is the folded name, if any.
int forgetSchoolGames(const Options& options, const SchoolConnection& school,
                      const std::string& wanted, const PickedGame& picked) {
    PostgresServer server(school);
    long long games = 0;
    long long lines = 0;
    if (options.dryRun) {
        std::vector<KeptGame> kept;
        std::vector<std::string> machines;
        // The server's day begins in the school's time zone.
        long long before = 0;
        if (server.games(kept, machines, 0, wanted) ||
            (!options.name && server.dayStart(options.beforeDay, before)))
            return serverFailed(server);
        for (size_t i = 0; i < kept.size(); ++i) {
            if (options.name ? picked(kept[i]) : kept[i].started < before) {
                listGame(kept[i], machines[i]);
                ++games;
            }
        }
        if (options.name && server.forgetName(wanted, true, games, lines))
            return serverFailed(server);
    } else if (options.name ? server.forgetName(wanted, false, games, lines)
                            : server.forgetBefore(options.beforeDay, games)) {
        return serverFailed(server);
    }
    if (!options.dryRun)
        traceForgetting(getuid(),
                        options.name ? "a child's, on the school's server"
                                     : "those begun before a day, on the school's server",
                        games);
    std::printf("%s della scuola", forgottenGames(games, options.dryRun).c_str());
    if (options.name)
        std::printf(", e il nome in %s della sua storia", counted(lines, "riga", "righe").c_str());
    if (!options.dryRun && options.name)
        std::printf(" (il record resta com'è finché non è battuto o azzerato)");
    std::puts(".");
    if (!options.dryRun && games > 0)
        std::puts("Le copie di sicurezza del server le tengono ancora: non le raggiungo.");
    return 0;
}

// --forget and --forget-before on this machine's files.
int forgetMachineGames(const Options& options, const std::string& wanted,
                       const PickedGame& picked) {
    std::optional<GameLog> games;
    if (!openGames(games, options.records))
        return 1;
    size_t forgotten = 0;
    if (options.dryRun) {
        const std::string machine = machineName(options);
        for (const KeptGame& game : games->games()) {
            if (picked(game))
                listGame(game, machine);
        }
        games->forget(picked, forgotten, true);
        std::printf("%s.\n", forgottenGames(static_cast<long long>(forgotten), true).c_str());
        return 0;
    }
    if (RecordError error = games->forget(picked, forgotten)) {
        std::fprintf(stderr, "quinzetta-keeper: non ho dimenticato le partite (%s)\n",
                     std::strerror(error.error ? error.error : EIO));
        return 1;
    }
    traceForgetting(getuid(),
                    options.name ? "a child's, on this machine"
                                 : "those begun before a day, on this machine",
                    static_cast<long long>(forgotten));
    size_t lines = 0;
    if (options.name) {
        RecordFiles files;
        if (!openForCommand(files, options.records))
            return 1;
        if (RecordError error = files.forgetName(
                [&wanted](std::string_view name) { return foldedName(name) == wanted; }, lines)) {
            std::fprintf(stderr, "quinzetta-keeper: non ho tolto il nome dalla storia (%s)\n",
                         std::strerror(error.error ? error.error : EIO));
            return 1;
        }
    }
    std::printf("%s", forgottenGames(static_cast<long long>(forgotten), false).c_str());
    if (options.name)
        std::printf(", e il nome in %s della storia dei record (il record resta com'è "
                    "finché non è battuto o azzerato)",
                    counted(static_cast<long long>(lines), "riga", "righe").c_str());
    std::puts(".");
    return 0;
}

int forgetGames(const Options& options, const std::optional<SchoolConnection>& school) {
    const std::string wanted = options.name ? foldedName(*options.name) : std::string();
    const PickedGame picked = [&](const KeptGame& game) {
        return options.name ? foldedName(game.name) == wanted : game.started < options.before;
    };
    return school ? forgetSchoolGames(options, *school, wanted, picked)
                  : forgetMachineGames(options, wanted, picked);
}

// This machine's own record, moved into the school's: saved there like a game's, and kept
// there only if it is better.
int importRecord(const Options& options, const std::optional<SchoolConnection>& school) {
    if (!school) {
        std::fputs("quinzetta-keeper: nessun server della scuola in " QUINZETTA_CONFIG_DIR
                   "/keeper.conf\n",
                   stderr);
        return 1;
    }
    RecordFiles files;
    if (!openForCommand(files, options.records))
        return 1;
    const StoredPair stored = files.read();
    const double score = scoreValue(stored.score);
    std::string name = stored.name;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    if (score < 1 || !RecordFiles::validScore(int(score)) || !RecordFiles::validName(name)) {
        std::puts("Su questo computer non c'è un record da portare.");
        return 0;
    }
    const std::string machine = machineName(options);
    PendingSave save;
    // Its own id, as every save has: two imports in one second are two saves, not one sent
    // twice (the server would answer the second as it answered the first).
    unsigned char random[8] = {};
    if (getrandom(random, sizeof random, 0) != sizeof random) {
        std::perror("quinzetta-keeper: getrandom");
        return 1;
    }
    save.id = "import-" + machine + '-' + std::to_string(std::time(nullptr)) + '-';
    for (const unsigned char byte : random) {
        constexpr char kHex[] = "0123456789abcdef";
        save.id += kHex[byte >> 4];
        save.id += kHex[byte & 0xf];
    }
    save.kind = "import";
    save.score = int(score);
    save.name = name;
    save.user = getuid();
    save.login = loginOf(getuid());
    save.elapsedMs = keeper::kLongestGameMs;
    save.playedAt = std::time(nullptr);
    PostgresServer server(*school);
    SaveOutcome outcome = SaveOutcome::Failed;
    StoredPair record;
    if (server.save(save, outcome, record))
        return serverFailed(server);
    if (outcome == SaveOutcome::Saved)
        std::printf("Portato nel record della scuola: %d punti, %s\n", save.score,
                    shown(name).c_str());
    else
        std::printf("Non portato: il record della scuola, %s punti, %s, è già uguale o più alto "
                    "di quello di questo computer, %d punti, %s\n",
                    shown(record.score).c_str(), shown(record.name).c_str(), save.score,
                    shown(name).c_str());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    keeper::setRegistroGroup(QUINZETTA_PROGRAM_GROUP);
    const char* fds = std::getenv("LISTEN_FDS");
    const char* pid = std::getenv("LISTEN_PID");
    if (argc == 1 && fds && pid && std::string(fds) == "1" && std::atol(pid) == long(getpid())) {
        constexpr int kPassed = 3; // the first descriptor systemd passes
        int listening = 0;
        socklen_t size = sizeof listening;
        if (getsockopt(kPassed, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
            serve(kPassed, Options{}, schoolStore(std::nullopt, "keeper.conf"));
        // A connection of its own, from a socket unit with Accept=yes.
        serveRecords(kPassed, QUINZETTA_RECORDS_DIR, false);
    }
    const std::optional<Options> options = parse(argc, argv);
    if (!options || options->command.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string& command = options->command;
    if (command == "--help" || command == "-h")
        return std::fputs(kUsage, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    if (command == "--version" || command == "-v")
        return std::printf("quinzetta-keeper %s\n", QUINZETTA_VERSION) > 0 &&
                       std::fflush(stdout) == 0
                   ? 0
                   : 1;
    if (command == "--listen") {
        // Read as root, before the keeper becomes its user.
        const std::optional<SchoolConnection> school = schoolStore(options->store, "keeper.conf");
        return listenForGames(options->socket.c_str(), QUINZETTA_KEEPER_USER,
                              [&](int listener) { serve(listener, *options, school); });
    }
    if (command == "--import") {
        const std::optional<SchoolConnection> school = schoolStore(options->store, "keeper.conf");
        if (school)
            std::fprintf(stderr,
                         "quinzetta-keeper: dal record di questo computer, in %s, al "
                         "server della scuola: %s\n",
                         options->records.c_str(), describeConnection(*school).c_str());
        return importRecord(*options, school);
    }
    const std::optional<SchoolConnection> school = schoolStore(options->store, "admin.conf");
    // A machine whose record and games are the school's: its own files are not the record, nor
    // all the games, and a command on them would read or change nothing that counts.
    if (!school && !options->store && configuredLine("keeper.conf")) {
        std::fputs(
            "quinzetta-keeper: il record e le partite di questo computer sono quelli "
            "della scuola: per --history, --undo, --undo-user, --reset, --games, --forget "
            "e --forget-before servono le credenziali dell'amministratore in " QUINZETTA_CONFIG_DIR
            "/admin.conf (o --store)\n",
            stderr);
        return 1;
    }
    // What the command acts on, said first and apart from its output, which stays clean (a CSV
    // for --games).
    if (school)
        std::fprintf(stderr, "quinzetta-keeper: sul server della scuola: %s\n",
                     describeConnection(*school).c_str());
    else
        std::fprintf(stderr, "quinzetta-keeper: sui file di questo computer, in %s\n",
                     options->records.c_str());
    if (command == "--games")
        return showGames(*options, school);
    if (command == "--forget" || command == "--forget-before")
        return forgetGames(*options, school);
    if (command == "--history")
        return showHistory(*options, school);
    if (command == "--undo-user")
        return undoUser(*options, school);
    return change(command == "--undo", *options, school);
}
