// SPDX-License-Identifier: MIT
#include "registrowindow/registroreader.h"

namespace quinzetta {

// The thread starts in this list, and run uses the locks, flags and queue at once: worker_ must
// stay the last member declared, so that they exist before it.
RegistroReader::RegistroReader(RegistroSource& source)
    : source_(source)
    , worker_([this] { run(); }) {
}

// Drops an ask not begun, then joins, which waits out a read under way. Clearing ready_ keeps that
// last read from calling a listener.
RegistroReader::~RegistroReader() {
    {
        std::lock_guard hold(lock_);
        stopping_ = true;
        asked_.reset();
        ready_ = nullptr;
    }
    changed_.notify_all();
    worker_.join();
}

void RegistroReader::ask(Asked asked) {
    {
        std::lock_guard hold(lock_);
        asked_ = std::move(asked);
    }
    changed_.notify_all();
}

void RegistroReader::setReady(std::function<void()> ready) {
    std::lock_guard hold(lock_);
    ready_ = std::move(ready);
}

std::vector<RegistroReader::Answer> RegistroReader::take() {
    std::lock_guard hold(lock_);
    std::vector<Answer> taken(std::make_move_iterator(answers_.begin()),
                              std::make_move_iterator(answers_.end()));
    answers_.clear();
    return taken;
}

bool RegistroReader::busy() const {
    std::lock_guard hold(lock_);
    return reading_ || asked_.has_value();
}

void RegistroReader::waitIdle() {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [this] { return !reading_ && !asked_; });
}

void RegistroReader::run() {
    std::unique_lock hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return stopping_ || asked_.has_value(); });
        if (stopping_)
            return;
        Answer answer;
        answer.asked = std::move(*asked_);
        asked_.reset();
        reading_ = true;
        // Let go during the read, so that ask, take and busy need not wait for a slow source.
        hold.unlock();
        {
            std::lock_guard using_(sourceLock_);
            source_.chooseMachine(answer.asked.machine);
            answer.reads = source_.readPeriods(answer.asked.periods,
                                               answer.asked.machines ? &answer.machines : nullptr);
        }
        hold.lock();
        reading_ = false;
        // Queued under the same hold that clears reading_, so waitIdle cannot return before the
        // answer is there to take.
        answers_.push_back(std::move(answer));
        // Called with lock_ held: a listener that called ask, take or busy from here would
        // deadlock, so it should only pass the news on.
        if (ready_)
            ready_();
        changed_.notify_all();
    }
}

} // namespace quinzetta
