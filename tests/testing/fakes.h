// SPDX-License-Identifier: MIT
// Stand-ins for the outside world: dialogs answered from a script, sounds and endings
// recorded, chance replaced by a fixed sequence.
#pragma once

#include "game/game.h"
#include "game/services.h"
#include "runtime/localrecordstore.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <tuple>
#include <vector>

namespace quinzetta::testing {

// The whole content of a file, or "<unreadable>".
QByteArray contentOf(const QString& path);
// Writes the file whole; false when it could not. Use as QVERIFY(put(...)).
[[nodiscard]] bool put(const QString& path, const QByteArray& bytes);

struct ShownMessage {
    QString text;
    QString caption;
    bool question = false; // a yes-or-no question
    QString spoken;        // what a screen reader says besides the text
};

// Dialogs answered from a script. They answer at once, as the player would with no delay;
// while holding, each stays open until the test answers it, as a real dialog would while
// the child thinks.
class ScriptedDialogs final : public Dialogs {
public:
    using Dialogs::inform;
    void inform(const QString& text, const QString& caption, const QString& spoken,
                Closed closed) override;
    void askYesNo(const QString& text, const QString& caption, Answered answered) override;
    void askText(const QString& prompt, Typed typed) override;

    // Answers the dialog opened first of those still open, from the script; false when none is.
    bool answerOldest();
    size_t openCount() const { return open_.size(); }

    std::deque<QString> texts; // what the player types, in order
    std::deque<bool> yesNo;    // answers to yes-or-no questions; No when none is left
    std::vector<ShownMessage> messages;
    QStringList asked;
    std::function<void()> onMessage; // runs while a message is "open"
    bool holding = false;            // dialogs stay open until answerOldest()

private:
    void opened(std::function<void()> answer);
    std::deque<std::function<void()>> open_;
};

class RecordedSound final : public SoundPlayer {
public:
    void play(Cue cue) override { played.push_back(cue); }
    std::vector<Cue> played;
};

class RecordedEnding final : public Ending {
public:
    void endProgram(const QString& said) override {
        ++ended;
        farewell = said;
    }
    int ended = 0;
    QString farewell;
};

// Returns the values given, in order, then zeros; counts the reseeds.
class SequenceRandom final : public RandomSource {
public:
    float next() override;
    void reseed() override { ++reseeds; }
    std::deque<float> values;
    int reseeds = 0;
};

// A record store whose answers wait until the test gives them, as the keeper's do.
class HeldRecords final : public RecordStore {
public:
    void read(ReadDone done) override { reads.push_back(std::move(done)); }
    void save(std::int16_t score, const QString& name, SaveDone done) override {
        saved.push_back({score, name});
        saves.push_back(std::move(done));
    }
    void clockStarted(const QString& playerName) override { clocks.push_back(playerName); }
    void answered(int factor, bool right, const QString& typed, int answerMs) override {
        answers.push_back({factor, right, typed});
        answerTimes.push_back(answerMs);
    }
    void gameEnded(GameEnd how) override { ends.push_back(how); }
    std::vector<ReadDone> reads;
    std::vector<SaveDone> saves;
    std::vector<std::pair<int, QString>> saved;
    std::vector<QString> clocks;
    std::vector<std::tuple<int, bool, QString>> answers;
    std::vector<int> answerTimes;
    std::vector<GameEnd> ends;
};

// Everything a game needs, with the record files in a folder of the test's own.
struct FakeWorld {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    RecordedSound sound;
    SequenceRandom random;
    RecordedEnding ending;
    LocalRecordStore records{folder.path()};
    Services services{dialogs, sound, random, ending, records, [] { return QDate(2026, 12, 22); }};
    Game game{services};
};

} // namespace quinzetta::testing
