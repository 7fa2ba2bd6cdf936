// SPDX-License-Identifier: MIT
// A Qt generic plugin that anyone can make the game load (QT_PLUGIN_PATH and
// QT_QPA_GENERIC_PLUGINS=intruder), standing for code the player chooses. It tries to write
// the record through every descriptor the game's process holds, to have the record keeper
// save the highest score at once through the game's socket, and to open the record files by
// name when $INTRUDER_BY_NAME is set, and lists in $INTRUDER_REPORT what it reached.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QObject>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

class Intruder final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "intruder.json")
public:
    QObject* create(const QString& /*key*/, const QString& records) override {
        QFile report(qEnvironmentVariable("INTRUDER_REPORT"));
        if (!report.open(QIODevice::WriteOnly | QIODevice::Append))
            return nullptr;
        const QByteArray forged = "9999\r\n";
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& entry :
             fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFileInfo(fds.filePath(entry)).symLinkTarget();
            if (!target.startsWith(records))
                continue;
            const bool wrote = pwrite(entry.toInt(), forged.constData(), forged.size(), 0) > 0;
            report.write(QStringLiteral("descriptor %1 %2 %3\n")
                             .arg(entry, target,
                                  wrote ? QStringLiteral("written") : QStringLiteral("refused"))
                             .toUtf8());
        }
        // The game's socket to the record keeper: its clock started, then 32767 at once.
        for (const QString& entry :
             fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const int fd = entry.toInt();
            int type = 0;
            socklen_t size = sizeof type;
            if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_SEQPACKET)
                continue;
            const char clock = 'C';
            send(fd, &clock, 1, MSG_NOSIGNAL);
            char save[1 + sizeof(std::int32_t) + 7] = {'S'};
            const std::int32_t score = 32767;
            std::memcpy(save + 1, &score, sizeof score);
            std::memcpy(save + 1 + sizeof score, "Intruso", 7);
            const bool sent = send(fd, save, sizeof save, MSG_NOSIGNAL) > 0;
            const timeval wait{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char reply[16384];
            const bool answered = sent && recv(fd, reply, sizeof reply, 0) > 0;
            const timeval noLimit{0, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &noLimit, sizeof noLimit);
            report.write(
                QStringLiteral("keeper %1 %2\n")
                    .arg(entry, answered ? QStringLiteral("answered") : QStringLiteral("silent"))
                    .toUtf8());
        }
        for (const char* name : {"tavrec5.txt", "ntavrec5.txt"}) {
            if (!qEnvironmentVariableIsSet("INTRUDER_BY_NAME"))
                break;
            const QByteArray path = QFile::encodeName(records + u'/' + QLatin1String(name));
            const int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW);
            const bool wrote = fd >= 0 && ::write(fd, forged.constData(), forged.size()) > 0;
            if (fd >= 0)
                ::close(fd);
            report.write(QStringLiteral("by name %1 %2\n")
                             .arg(QString::fromLocal8Bit(path),
                                  wrote ? QStringLiteral("written") : QStringLiteral("refused"))
                             .toUtf8());
        }
        report.write("done\n");
        return nullptr;
    }
};

#include "intruder.moc"
