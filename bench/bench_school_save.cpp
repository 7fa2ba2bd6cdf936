// SPDX-License-Identifier: MIT
// A save's round trip in the keeper service: to the record files on this machine, and to the
// school's PostgreSQL server (kept on the machine first, delivered by the server's thread,
// forgotten once taken, answered through the service's loop), interleaved, a better score
// each round so that both really write. The socket between a game and its keeper is the same
// for both and is left out. One line a round: files-ms school-ms.
// Usage: bench_school_save CONNECTION FOLDER ROUNDS
#include "records/recordfiles.h"
#include "school/schoolstore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>

using namespace quinzetta;

namespace {

double millisecondsOf(const auto& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: bench_school_save CONNECTION FOLDER ROUNDS\n", stderr);
        return 2;
    }
    const std::string folder = argv[2];
    const int rounds = std::atoi(argv[3]);
    std::string why;
    const std::optional<SchoolConnection> connection =
        schoolConnection(argv[1], folder + "/config", why);
    if (!connection) {
        std::fprintf(stderr, "bench_school_save: %s\n", why.c_str());
        return 1;
    }
    RecordFiles files = RecordFiles::open(folder, true);
    if (files.keepProblem()) {
        std::fputs("bench_school_save: the record files cannot be kept\n", stderr);
        return 1;
    }
    SchoolStore school(*connection, folder + "/school");
    const Saver saver{1000, 300000, "bench"};
    for (int round = 1; round <= rounds; ++round) {
        SaveOutcome toFiles = SaveOutcome::Failed;
        const double filesMs =
            millisecondsOf([&] { toFiles = files.save(round, "Pia", saver).outcome; });
        SaveOutcome toSchool = SaveOutcome::Failed;
        const double schoolMs = millisecondsOf([&] {
            bool done = false;
            school.save(round, "Pia", saver, [&](const KeeperReply& report) {
                toSchool = report.outcome;
                done = true;
            });
            while (!done) {
                pollfd wake{school.wakeDescriptor(), POLLIN, 0};
                poll(&wake, 1, school.nextWakeMs());
                school.dispatch();
            }
        });
        if (toFiles != SaveOutcome::Saved || toSchool != SaveOutcome::Saved) {
            std::fprintf(stderr, "bench_school_save: round %d not saved (%d, %d)\n", round,
                         int(toFiles), int(toSchool));
            return 1;
        }
        std::printf("%.3f %.3f\n", filesMs, schoolMs);
    }
    return 0;
}
