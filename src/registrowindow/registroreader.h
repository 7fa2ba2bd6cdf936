// SPDX-License-Identifier: MIT
// Il registro's reads, made on a thread of their own so that the window is there at once and
// fills when the answer comes. One read at a time; a read asked while one is under way waits
// for it, and a newer ask replaces one not begun. Begun before the window is (from main), the
// first read goes on while Qt starts.
#pragma once

#include "registrowindow/registrosource.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quinzetta {

class RegistroReader final {
public:
    using Days = std::pair<long long, long long>; // first and last day, days since 1970

    struct Asked {
        int serial = 0;
        std::string machine; // of a school's lab; empty for all
        std::vector<Days> periods;
        bool machines = false; // the machines to choose from too
    };
    struct Answer {
        Asked asked;
        std::vector<RegistroRead> reads; // one a period
        std::vector<std::string> machines;
    };

    explicit RegistroReader(RegistroSource& source);
    // Waits for the read under way, if any; nothing is read after.
    ~RegistroReader();
    RegistroReader(const RegistroReader&) = delete;
    RegistroReader& operator=(const RegistroReader&) = delete;

    void ask(Asked asked);
    // Called, on the reader's thread, each time an answer is ready to take; none for none.
    void setReady(std::function<void()> ready);
    // The answers ready, oldest first.
    std::vector<Answer> take();
    // Whether a read is asked or under way.
    bool busy() const;
    // Blocks until no read is asked or under way.
    void waitIdle();
    // Runs call with the source, once no read is under way (a forgetting, a child's page).
    template <typename Call> auto use(Call call) {
        std::lock_guard hold(sourceLock_);
        return call(source_);
    }

private:
    void run();

    RegistroSource& source_;
    std::mutex sourceLock_; // held while the source is in use
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Asked> asked_;
    bool reading_ = false;
    bool stopping_ = false;
    std::deque<Answer> answers_;
    std::function<void()> ready_;
    std::thread worker_;
};

} // namespace quinzetta
