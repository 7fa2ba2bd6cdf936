// SPDX-License-Identifier: MIT
// Whether a screen reader runs, as the desktop says on its accessibility bus: the status
// ScreenReaderEnabled, which the desktop sets when the user turns the screen reader on (the
// setting screen-reader-enabled, which Orca follows and ends with). Any other assistive client,
// a test's, a magnifier, an on-screen keyboard, turns Qt's accessibility bridge on too, and
// Orca started by hand only that: neither is taken for a screen reader.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace quinzetta {

class ScreenReaderWatch final : public QObject {
    Q_OBJECT
public:
    // Starts the program's one watch, once its event loop runs: the status asked once,
    // without waiting for it, then followed as it changes. Never blocks.
    static void start();
    // The status as last heard; false until the bus has answered, and without a bus.
    static bool running();
    // The program's one watch, once started.
    static ScreenReaderWatch* instance();

signals:
    void runningChanged(bool running);

private slots:
    void statusChanged(const QString& interface, const QVariantMap& changed,
                       const QStringList& invalidated);

private:
    explicit ScreenReaderWatch(QObject* parent);
    ~ScreenReaderWatch() override;
    void ask();
    void setRunning(bool running);

    bool running_ = false;
};

} // namespace quinzetta
