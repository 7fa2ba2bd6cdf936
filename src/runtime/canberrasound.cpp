// SPDX-License-Identifier: MIT
#include "runtime/canberrasound.h"
#include "runtime/sound.h"

#include "runtime/logging.h"

#include <QFile>
#include <canberra.h>

#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace quinzetta {

namespace {

// libcanberra, opened on the worker at the first sound: start-up does not load it, and a
// machine without it is simply silent.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_cancel) cancel = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_set_driver) setDriver = nullptr;
    decltype(&ca_context_open) openContext = nullptr;
    decltype(&ca_strerror) describe = nullptr;

    bool open() {
        void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qCInfo(lcSound) << "no sound: libcanberra cannot be loaded:" << dlerror();
            return false;
        }
        create = reinterpret_cast<decltype(create)>(dlsym(library, "ca_context_create"));
        changeProps =
            reinterpret_cast<decltype(changeProps)>(dlsym(library, "ca_context_change_props"));
        play = reinterpret_cast<decltype(play)>(dlsym(library, "ca_context_play"));
        cancel = reinterpret_cast<decltype(cancel)>(dlsym(library, "ca_context_cancel"));
        destroy = reinterpret_cast<decltype(destroy)>(dlsym(library, "ca_context_destroy"));
        setDriver = reinterpret_cast<decltype(setDriver)>(dlsym(library, "ca_context_set_driver"));
        openContext = reinterpret_cast<decltype(openContext)>(dlsym(library, "ca_context_open"));
        describe = reinterpret_cast<decltype(describe)>(dlsym(library, "ca_strerror"));
        const bool whole = create && changeProps && play && cancel && destroy && setDriver &&
                           openContext && describe;
        if (!whole)
            qCInfo(lcSound) << "no sound: libcanberra lacks a function the game uses";
        return whole;
    }

    // A context on the given driver (nullptr: the desktop's sound server, as libcanberra
    // chooses), connected; nullptr when it cannot be.
    ca_context* connect(const char* driver) {
        ca_context* context = nullptr;
        int result = create(&context);
        if (result == CA_SUCCESS && driver)
            result = setDriver(context, driver);
        if (result == CA_SUCCESS)
            result = changeProps(context, CA_PROP_APPLICATION_NAME, "Quinzetta del 5",
                                 CA_PROP_APPLICATION_ID, "quinzetta", nullptr);
        if (result == CA_SUCCESS)
            result = openContext(context);
        if (result == CA_SUCCESS)
            return context;
        qCInfo(lcSound) << "no sound through" << (driver ? driver : "the sound server") << ":"
                        << describe(result);
        if (context)
            destroy(context);
        return nullptr;
    }
};

constexpr const char* kAlsa = "alsa";

// ALSA writes its own errors to standard error, several lines for every sound it cannot play;
// the game says why it is silent in its own log instead.
void quietAlsaError(const char*, int, const char*, int, const char*, ...) {
}

void quietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&quietAlsaError);
}

} // namespace

struct CanberraSound::Worker {
    // Shared with the game's thread, under the mutex.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::optional<std::string> pending;
    bool stopping = false;
    bool done = false;

    // The worker's own.
    Canberra canberra;
    bool tried = false;
    bool onAlsa = false;
    ca_context* context = nullptr; // opened on the first sound, so start-up pays nothing

    void run() {
        while (std::optional<std::string> path = nextSound()) {
            connectOnce();
            if (!context)
                continue;
            if (access(path->c_str(), R_OK) != 0) {
                qCInfo(lcSound) << "silent: cannot read" << path->c_str();
                continue;
            }
            playFile(*path);
        }
        if (context)
            canberra.destroy(context);
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    }

    // The next sound to play, once one is asked for; nothing once the game stops.
    std::optional<std::string> nextSound() {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || pending.has_value(); });
        if (stopping)
            return std::nullopt;
        std::optional<std::string> path = std::move(pending);
        pending.reset();
        return path;
    }

    // The desktop's sound server first; where none answers, ALSA directly. Tried once.
    void connectOnce() {
        if (tried)
            return;
        tried = true;
        if (!canberra.open())
            return;
        context = canberra.connect(nullptr);
        if (!context) {
            quietAlsa();
            context = canberra.connect(kAlsa);
            onAlsa = true;
        }
    }

    int start(const std::string& path) {
        // Only the file name and a role: an event id would let libcanberra fall back on a
        // theme sound, and a missing file must stay silent.
        constexpr uint32_t kCueId = 1;
        canberra.cancel(context, kCueId);
        return canberra.play(context, kCueId, CA_PROP_MEDIA_FILENAME, path.c_str(),
                             CA_PROP_MEDIA_ROLE, "event", CA_PROP_CANBERRA_CACHE_CONTROL, "never",
                             nullptr);
    }

    void playFile(const std::string& path) {
        int result = start(path);
        // A sound server that took the context but cannot play: ALSA, once and for good.
        if (result != CA_SUCCESS && !onAlsa) {
            qCInfo(lcSound) << "the sound server cannot play:" << canberra.describe(result);
            onAlsa = true;
            quietAlsa();
            if (ca_context* alsa = canberra.connect(kAlsa)) {
                canberra.destroy(context);
                context = alsa;
                result = start(path);
            }
        }
        if (result != CA_SUCCESS && onAlsa) {
            // Neither a sound server nor a sound device plays: silent from now on, said
            // once, rather than a failure for every answer.
            qCInfo(lcSound) << "silent from now on: no sound server, and ALSA cannot play"
                            << path.c_str() << ":" << canberra.describe(result);
            canberra.destroy(context);
            context = nullptr;
        }
    }
};

CanberraSound::CanberraSound(const QString& folder)
    : folder_(folder)
    , worker_(std::make_shared<Worker>()) {
    std::thread([worker = worker_] { worker->run(); }).detach();
}

CanberraSound::~CanberraSound() {
    std::unique_lock lock(worker_->mutex);
    worker_->stopping = true;
    worker_->wake.notify_all();
    // A worker stuck on a hung server is left behind rather than holding up the exit.
    worker_->finished.wait_for(lock, std::chrono::seconds(1), [this] { return worker_->done; });
}

void CanberraSound::play(Cue cue) {
    std::lock_guard lock(worker_->mutex);
    worker_->pending = QFile::encodeName(soundFile(folder_, cue)).toStdString();
    worker_->wake.notify_all();
}

} // namespace quinzetta
