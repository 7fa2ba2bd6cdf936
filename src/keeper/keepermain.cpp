// SPDX-License-Identifier: MIT
// quinzetta-keeper: the record keeper as a system service, run under a user of its own that
// alone owns the record files, so that no player can stop, trace, limit or freeze it. One
// process serves every game on the machine: systemd hands it its listening socket (a socket
// unit with Accept=no: descriptor 3), or, where no init system does that, the administrator
// starts it with --listen. As root it also shows the record's history and undoes or clears
// the record.
// It links no Qt and reads nothing of the environment but systemd's LISTEN_FDS and LISTEN_PID.
#include "keeper/keeper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace quinzetta;

constexpr const char* kUsage =
    "Uso: quinzetta-keeper [--listen [SOCKET] | --history | --undo | --reset | --help]\n"
    "Custodisce il record di Quinzetta del 5 per tutti gli utenti del computer; di solito lo\n"
    "avvia il sistema (quinzetta-keeper.socket).\n"
    "\n"
    "  --listen [SOCKET]  ascolta le partite in SOCKET (" QUINZETTA_KEEPER_SOCKET "), dove\n"
    "                     il sistema non lo avvia; avviato da root, crea la cartella del\n"
    "                     socket e poi gira come utente " QUINZETTA_KEEPER_USER "\n"
    "  --history          i salvataggi del record, dal più recente\n"
    "  --undo             rimette il record che c'era prima dell'ultimo salvataggio\n"
    "  --reset            cancella il record\n"
    "  --help             questo aiuto\n"
    "\n"
    "I record sono in " QUINZETTA_RECORDS_DIR ". Vedi quinzetta-keeper(8).\n";

// The records, opened for an administrator's command; nothing when they cannot be kept.
bool openForCommand(RecordFiles& files) {
    files = RecordFiles::open(QUINZETTA_RECORDS_DIR, false);
    if (RecordError problem = files.keepProblem()) {
        std::fprintf(stderr, "quinzetta-keeper: i record in %s non si possono usare (%s)\n",
                     QUINZETTA_RECORDS_DIR,
                     problem.error ? std::strerror(problem.error) : "file mancanti o non validi");
        return false;
    }
    return true;
}

int showHistory() {
    RecordFiles files;
    if (!openForCommand(files))
        return 1;
    const std::vector<HistoryEntry> entries = files.history();
    if (entries.empty())
        std::puts("Nessun salvataggio registrato.");
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        std::puts(describe(*entry).c_str());
    return 0;
}

int change(bool undo) {
    RecordFiles files;
    if (!openForCommand(files))
        return 1;
    const ChangeReport report = undo ? files.undo(getuid()) : files.reset(getuid());
    if (report.error) {
        std::fprintf(stderr, "quinzetta-keeper: non ho cambiato il record (%s)\n",
                     report.error.error ? std::strerror(report.error.error) : "errore dei file");
        return 1;
    }
    if (!report.changed) {
        std::puts("Non c'è nessun salvataggio da annullare.");
        return 0;
    }
    std::puts(describe(report.entry).c_str());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const char* fds = std::getenv("LISTEN_FDS");
    const char* pid = std::getenv("LISTEN_PID");
    if (argc == 1 && fds && pid && std::string(fds) == "1" && std::atol(pid) == long(getpid())) {
        constexpr int kPassed = 3; // the first descriptor systemd passes
        int listening = 0;
        socklen_t size = sizeof listening;
        if (getsockopt(kPassed, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
            serveService(kPassed, QUINZETTA_RECORDS_DIR);
        // A connection of its own, from a socket unit with Accept=yes.
        serveRecords(kPassed, QUINZETTA_RECORDS_DIR, false);
    }
    const std::string option = argc >= 2 ? argv[1] : "";
    if (option == "--listen" && argc <= 3)
        return listenForGames(argc == 3 ? argv[2] : QUINZETTA_KEEPER_SOCKET, QUINZETTA_RECORDS_DIR,
                              QUINZETTA_KEEPER_USER);
    if (argc == 2 && option == "--history")
        return showHistory();
    if (argc == 2 && (option == "--undo" || option == "--reset"))
        return change(option == "--undo");
    if (argc == 2 && (option == "--help" || option == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
