// SPDX-License-Identifier: MIT
// A Qt generic plugin that anyone can make the game load (QT_PLUGIN_PATH and
// QT_QPA_GENERIC_PLUGINS=intruder), standing for code the player chooses. It tries to write
// the record through every descriptor the game's process holds, and to open the record files
// by name when $INTRUDER_BY_NAME is set, and lists in $INTRUDER_REPORT what it reached.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QObject>

#include <fcntl.h>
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
