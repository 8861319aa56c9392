#include "file_watcher.h"

#include "internal/modal_tracker.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace {

// Long enough for a writer's burst of events, short enough to feel at once.
constexpr int SettleMilliseconds = 150;
// How often a change the owner could not take yet is offered again.
constexpr int RetryMilliseconds = 300;
// A look at the folder waits this long after its first change, and a folder
// that keeps changing (a home directory) is looked at no more often.
constexpr int FolderSettleMilliseconds = 1000;

} // namespace

// What a look at the file's entry shows without reading it: a directory event
// that leaves it as it was is about another file there.
struct TFileSignature {
    bool Exists = false;
    qint64 Size = 0;
    qint64 Modified = 0;
    qint64 MetadataChanged = 0; // a rename over the file changes it
    bool operator==(const TFileSignature&) const = default;
};

TFileSignature SignatureOf(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists()) {
        return {};
    }
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch(),
            info.metadataChangeTime().toMSecsSinceEpoch()};
}

struct TFileWatcher::Watch {
    QFileSystemWatcher Watcher;
    QTimer Timer;
    QString File;
    QString Directory;
    std::function<bool()> Changed;
    TFileSignature Seen;
    QTimer FolderTimer;
    std::function<bool()> FolderChanged;

    // A rename over the file drops it from the watch: it is watched again.
    void Rewatch() {
        if (!Watcher.files().contains(File) && QFileInfo::exists(File)) {
            Watcher.addPath(File);
        }
    }
    void Offer() {
        Rewatch();
        if (ModalTracker::Depth() > 0 || !Changed()) {
            Timer.start(RetryMilliseconds);
        }
    }
    void OfferFolder() {
        if (ModalTracker::Depth() > 0 || !FolderChanged()) {
            FolderTimer.start(RetryMilliseconds);
        }
    }
    void FolderEvent() {
        // Not restarted by each event: a folder that never rests is still looked at.
        if (FolderChanged && !FolderTimer.isActive()) {
            FolderTimer.start(FolderSettleMilliseconds);
        }
    }
};

TFileWatcher::TFileWatcher(const std::string& path, std::function<bool()> changed)
    : Impl(std::make_unique<Watch>()) {
    const QFileInfo info(QString::fromLocal8Bit(path.c_str()));
    Impl->File = info.absoluteFilePath();
    Impl->Directory = info.absolutePath();
    Impl->Changed = std::move(changed);
    Impl->Timer.setSingleShot(true);
    Watch* watch = Impl.get();
    QObject::connect(&Impl->Timer, &QTimer::timeout, [watch] { watch->Offer(); });
    const auto soon = [watch] {
        watch->Seen = SignatureOf(watch->File);
        watch->Timer.start(SettleMilliseconds);
    };
    QObject::connect(&Impl->Watcher, &QFileSystemWatcher::fileChanged, soon);
    // The directory tells of a file deleted, renamed in or made again, and of
    // every other file there (the home directory, often): only a change to
    // this file's entry is worth a read of it.
    QObject::connect(&Impl->Watcher, &QFileSystemWatcher::directoryChanged, [watch, soon] {
        if (SignatureOf(watch->File) != watch->Seen) {
            soon();
        }
        watch->FolderEvent(); // a sync tool brings its copy with the file
    });
    Impl->FolderTimer.setSingleShot(true);
    QObject::connect(&Impl->FolderTimer, &QTimer::timeout, [watch] { watch->OfferFolder(); });
    Impl->Seen = SignatureOf(Impl->File);
    Impl->Watcher.addPath(Impl->Directory);
    Impl->Rewatch();
}

TFileWatcher::~TFileWatcher() = default;

void TFileWatcher::Rewatch() {
    Impl->Rewatch();
}

void TFileWatcher::WatchFolder(std::function<bool()> changed) {
    Impl->FolderChanged = std::move(changed);
}
