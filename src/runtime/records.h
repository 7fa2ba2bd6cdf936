// The two record files, shared by every user of the machine: the best score and its holder.
//
// Both files are opened once, before anything else runs and while the program may still hold
// the games group, and are then used only through their descriptors. Their content is
// untrusted: it is read with a size limit and never followed through a link.
#pragma once

#include <QString>
#include <functional>

namespace quinzetta {

inline const QString kScoreFileName = QStringLiteral("tavrec5.txt");
inline const QString kNameFileName = QStringLiteral("ntavrec5.txt");

struct SaveResult {
    enum Kind { Saved, NotBetter, Failed };
    Kind kind = Failed;
    QString reason; // Italian, for the player, when the save failed
};

class RecordFiles {
public:
    // Opens (creating them empty when missing) both files in the folder. Never throws; what
    // went wrong is kept for problem().
    static RecordFiles open(const QString& folder);
    // No files at all, for a run that keeps no records.
    RecordFiles() = default;
    ~RecordFiles();
    RecordFiles(RecordFiles&& other) noexcept;
    RecordFiles& operator=(RecordFiles&& other) noexcept;
    RecordFiles(const RecordFiles&) = delete;
    RecordFiles& operator=(const RecordFiles&) = delete;

    const QString& folder() const { return folder_; }
    // True when a record can be saved.
    bool writable() const { return writable_; }
    // Why records cannot be kept, in Italian; empty when they can.
    QString problem() const;

    // The files' content as stored, line end included, cut to a few KiB.
    QString readScore() const;
    QString readName() const;

    // Under an exclusive lock, reads the stored score again and, when stillBetter(stored)
    // says so, writes score and name, each followed by CR LF, over the old content,
    // truncates and flushes to disk.
    SaveResult save(const QString& score, const QString& name,
                    const std::function<bool(const QString& storedScore)>& stillBetter);

    static constexpr qsizetype kReadLimit = 4096;

private:
    QString folder_;
    int scoreFd_ = -1;
    int nameFd_ = -1;
    bool writable_ = false;
    int openError_ = 0; // why the files could not be opened for writing
};

} // namespace quinzetta
