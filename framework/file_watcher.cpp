#include "file_watcher.h"

#include "internal/modal_tracker.h"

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

} // namespace

struct TFileWatcher::Watch {
    QFileSystemWatcher Watcher;
    QTimer Timer;
    QString File;
    QString Directory;
    std::function<bool()> Changed;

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
    const auto soon = [watch] { watch->Timer.start(SettleMilliseconds); };
    QObject::connect(&Impl->Watcher, &QFileSystemWatcher::fileChanged, soon);
    // The directory tells of a file deleted, renamed in or made again.
    QObject::connect(&Impl->Watcher, &QFileSystemWatcher::directoryChanged, soon);
    Impl->Watcher.addPath(Impl->Directory);
    Impl->Rewatch();
}

TFileWatcher::~TFileWatcher() = default;

void TFileWatcher::Rewatch() {
    Impl->Rewatch();
}
