// Sound cues, played through the desktop's sound server.
#pragma once

#include <QString>
#include <memory>

namespace quinzetta {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the file and returns at once. A missing or unplayable file, or no sound
    // server, means silence: never a substitute sound.
    virtual void PlaySoundFile(const QString& path) = 0;
};

// libcanberra behind one worker thread, so that a slow or hung sound server never holds up
// the window. Only the newest request waits; older ones not yet started are dropped.
class CanberraSound final : public SoundPlayer {
public:
    CanberraSound();
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void PlaySoundFile(const QString& path) override;

private:
    struct Worker;
    std::shared_ptr<Worker> worker_;
};

} // namespace quinzetta
