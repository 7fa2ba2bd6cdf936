// Stand-ins for the outside world: dialogs answered from a script, sounds and endings
// recorded, chance replaced by a fixed sequence.
#pragma once

#include "runtime/services.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace quinzetta::testing {

inline QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

struct ShownMessage {
    QString prompt;
    int buttons;
    QString caption;
};

class ScriptedDialogs final : public Dialogs {
public:
    int MessageBox(const QString& prompt, int buttons, const QString& caption) override {
        messages.push_back({prompt, buttons, caption});
        if (onMessage)
            onMessage();
        if (buttons == kYesNoQuestion && !yesNo.empty()) {
            const int answer = yesNo.front();
            yesNo.pop_front();
            return answer;
        }
        return buttons == kYesNoQuestion ? kResultNo : kResultOk;
    }
    QString AskText(const QString& prompt) override {
        asked.push_back(prompt);
        if (texts.empty())
            return {};
        const QString answer = texts.front();
        texts.pop_front();
        return answer;
    }

    std::deque<QString> texts; // what the player types, in order
    std::deque<int> yesNo;     // answers to yes-or-no questions
    std::vector<ShownMessage> messages;
    QStringList asked;
    std::function<void()> onMessage; // runs while a message is "open"
};

class RecordedSound final : public SoundPlayer {
public:
    void PlaySoundFile(const QString& path) override { played.push_back(path); }
    QStringList played;
};

class RecordedEnding final : public Ending {
public:
    void EndProgram() override { ++ended; }
    int ended = 0;
};

// Returns the values given, in order, then zeros; counts the reseeds.
class SequenceRandom final : public RandomSource {
public:
    float Random() override {
        if (values.empty())
            return 0;
        const float value = values.front();
        values.pop_front();
        return value;
    }
    void Reseed() override { ++reseeds; }
    std::deque<float> values;
    int reseeds = 0;
};

// Everything a window needs, with the record files in a folder of the test's own.
struct FakeWorld {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    RecordedSound sound;
    SequenceRandom random;
    RecordedEnding ending;
    LocalRecordStore records{folder.path()};
    Services services{dialogs, sound, random, ending, records, QStringLiteral("/suoni"), [] {
                          return QDate(2026, 12, 22);
                      }};
};

} // namespace quinzetta::testing
