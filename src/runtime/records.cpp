#include "runtime/records.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quinzetta {

namespace {

QString reasonFor(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("il disco è pieno");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("non ho il permesso di scrivere nella cartella dei record");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("la cartella dei record non esiste");
    case ELOOP:
    case EISDIR:
    case ENXIO:
        return QStringLiteral("al posto di un file dei record c'è qualcos'altro");
    default:
        return QStringLiteral("errore del sistema: %1")
            .arg(QString::fromLocal8Bit(strerror(error)));
    }
}

struct Opened {
    int fd = -1;
    bool writable = false;
    int error = 0;
};

// Opens one record file without following links and accepts only a regular file. A FIFO
// opened non-blocking is refused by the check instead of hanging the open.
Opened openRecordFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    Opened result;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0664);
    if (fd >= 0) {
        fchmod(fd, 0664); // shared by the group whatever the umask
    } else if (errno == EEXIST) {
        fd = ::open(name.constData(), O_RDWR | kFlags);
    }
    result.writable = fd >= 0;
    if (fd < 0) {
        result.error = errno;
        // Without the right to write, the stored record may still be shown.
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            fd = ::open(name.constData(), O_RDONLY | kFlags);
    }
    if (fd >= 0) {
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            fd = -1;
            result.writable = false;
            result.error = ENXIO;
        } else {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
    }
    result.fd = fd;
    return result;
}

// The file's content, cut to the read limit; nothing when it cannot be read.
std::optional<QString> readAt(int fd) {
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes(RecordFiles::kReadLimit, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + total, bytes.size() - total, total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        total += n;
    }
    bytes.truncate(total);
    return QString::fromUtf8(bytes);
}

// Writes the whole of bytes from the start, then cuts the file to that length and flushes
// it: a crash part way leaves the old content or the new, never an empty file.
int replaceContent(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.constData() + done, bytes.size() - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    if (ftruncate(fd, bytes.size()) != 0 || fsync(fd) != 0)
        return errno;
    return 0;
}

bool stillInPlace(int fd, const QString& path) {
    struct stat held {
    }, named{};
    return fstat(fd, &held) == 0 && held.st_nlink > 0 &&
           lstat(QFile::encodeName(path).constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

RecordFiles RecordFiles::open(const QString& folder) {
    RecordFiles files;
    files.folder_ = folder;
    const Opened score = openRecordFile(QDir(folder).filePath(kScoreFileName));
    const Opened name = openRecordFile(QDir(folder).filePath(kNameFileName));
    files.scoreFd_ = score.fd;
    files.nameFd_ = name.fd;
    files.writable_ = score.writable && name.writable;
    if (!files.writable_) {
        files.openError_ = score.error ? score.error : name.error;
    }
    return files;
}

RecordFiles::~RecordFiles() {
    if (scoreFd_ >= 0)
        ::close(scoreFd_);
    if (nameFd_ >= 0)
        ::close(nameFd_);
}

RecordFiles::RecordFiles(RecordFiles&& other) noexcept {
    *this = std::move(other);
}

RecordFiles& RecordFiles::operator=(RecordFiles&& other) noexcept {
    if (this != &other) {
        std::swap(folder_, other.folder_);
        std::swap(scoreFd_, other.scoreFd_);
        std::swap(nameFd_, other.nameFd_);
        std::swap(writable_, other.writable_);
        std::swap(openError_, other.openError_);
    }
    return *this;
}

QString RecordFiles::problem() const {
    if (writable_)
        return {};
    return QStringLiteral("I record non si possono conservare (%1): si gioca lo stesso, ma il "
                          "punteggio non sarà registrato.")
        .arg(reasonFor(openError_ ? openError_ : ENOENT));
}

QString RecordFiles::readScore() const {
    return readAt(scoreFd_).value_or(QString());
}
QString RecordFiles::readName() const {
    return readAt(nameFd_).value_or(QString());
}

SaveResult RecordFiles::save(const QString& score, const QString& name,
                             const std::function<bool(const QString&)>& stillBetter) {
    if (!writable_)
        return {SaveResult::Failed, reasonFor(openError_ ? openError_ : ENOENT)};

    // Another game may be saving right now; it holds the lock for a moment only. A lock held
    // for longer is not ours to wait for.
    bool locked = false;
    for (int attempt = 0; attempt < 40 && !locked; ++attempt) {
        locked = flock(scoreFd_, LOCK_EX | LOCK_NB) == 0;
        if (!locked)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!locked)
        return {SaveResult::Failed, QStringLiteral("un'altra partita sta usando i record")};

    SaveResult result;
    const QDir dir(folder_);
    const std::optional<QString> stored = readAt(scoreFd_);
    if (!stillInPlace(scoreFd_, dir.filePath(kScoreFileName)) ||
        !stillInPlace(nameFd_, dir.filePath(kNameFileName))) {
        result = {SaveResult::Failed,
                  QStringLiteral("i file dei record sono stati spostati o sostituiti")};
    } else if (!stored) {
        // A record that cannot be read is never written over.
        result = {SaveResult::Failed, QStringLiteral("il record salvato non si riesce a leggere")};
    } else if (!stillBetter(*stored)) {
        result = {SaveResult::NotBetter, {}};
    } else if (int error = replaceContent(scoreFd_, (score + QStringLiteral("\r\n")).toUtf8());
               error != 0) {
        result = {SaveResult::Failed, reasonFor(error)};
    } else if (error = replaceContent(nameFd_, (name + QStringLiteral("\r\n")).toUtf8());
               error != 0) {
        result = {SaveResult::Failed, reasonFor(error)};
    } else {
        result = {SaveResult::Saved, {}};
    }
    flock(scoreFd_, LOCK_UN);
    return result;
}

} // namespace quinzetta
