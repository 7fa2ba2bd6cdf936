// SPDX-License-Identifier: MIT
#include "runtime/screenreaderwatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace quinzetta {

namespace {

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperty = QStringLiteral("ScreenReaderEnabled");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Set by start() and cleared by the destructor. The application owns the watch, so once both are
// gone running() answers false instead of reading a deleted object.
ScreenReaderWatch* theWatch = nullptr;

} // namespace

void ScreenReaderWatch::start() {
    // A second call changes nothing. The application must exist first, as it becomes the watch's
    // parent.
    if (theWatch || !QCoreApplication::instance())
        return;
    theWatch = new ScreenReaderWatch(QCoreApplication::instance());
}

bool ScreenReaderWatch::running() {
    return theWatch && theWatch->running_;
}

ScreenReaderWatch* ScreenReaderWatch::instance() {
    return theWatch;
}

void ScreenReaderWatch::setRunning(bool running) {
    if (running == running_)
        return;
    // Stored before the signal, so a listener that calls running() sees the new status. An
    // unchanged status, heard both as a reply and as a change, is not announced twice.
    running_ = running;
    emit runningChanged(running);
}

ScreenReaderWatch::ScreenReaderWatch(QObject* parent)
    : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is followed and the status stays false.
    if (!bus.isConnected())
        return;
    // Any sender on the bus's own path: naming the service would make Qt ask the bus for its
    // owner, and wait.
    bus.connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(statusChanged(QString, QVariantMap, QStringList)));
    // The service may appear after the game or restart: its status is asked again when it
    // registers and taken as false when it goes.
    auto* service = new QDBusServiceWatcher(kService, bus,
                                            QDBusServiceWatcher::WatchForRegistration |
                                                QDBusServiceWatcher::WatchForUnregistration,
                                            this);
    connect(service, &QDBusServiceWatcher::serviceRegistered, this, &ScreenReaderWatch::ask);
    connect(service, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { setRunning(false); });
    // Asked only after the subscriptions are made, so a change that comes while the reply is on
    // its way is still heard.
    ask();
}

ScreenReaderWatch::~ScreenReaderWatch() {
    if (theWatch == this)
        theWatch = nullptr;
}

void ScreenReaderWatch::ask() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    call << kStatus << kProperty;
    // The accessibility bus is started by the desktop, never by the game.
    call.setAutoStartService(false);
    auto* reply = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answered) {
                const QDBusPendingReply<QDBusVariant> value = *answered;
                // An error, such as the service not running, leaves the last status as it was.
                if (!value.isError())
                    setRunning(value.value().variant().toBool());
                // Deleted later because the watcher is still emitting the signal that runs this
                // code.
                answered->deleteLater();
            });
}

void ScreenReaderWatch::statusChanged(const QString& interface, const QVariantMap& changed,
                                      const QStringList& invalidated) {
    // The same path and signal also carry the changes of other interfaces.
    if (interface != kStatus)
        return;
    // A change may bring the new value, used directly, or only name the property as invalidated,
    // and then the value has to be asked for.
    if (changed.contains(kProperty))
        setRunning(changed.value(kProperty).toBool());
    else if (invalidated.contains(kProperty))
        ask();
}

} // namespace quinzetta
