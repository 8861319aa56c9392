#pragma once
// TFileWatcher: tells its owner when a file another program may replace has
// changed, been renamed over, deleted or made again. Changes that come in a
// burst (a save writes a temporary file, then renames it) are told once. The
// owner's answer false means "not now" (a dialog is open): it is asked again
// a moment later, until it takes the change. The rest of the folder may be
// watched as well, for the files a sync tool puts beside it.

#include <functional>
#include <memory>
#include <string>

class TFileWatcher {
public:
    TFileWatcher(const std::string& path, std::function<bool()> changed);
    ~TFileWatcher();
    TFileWatcher(const TFileWatcher&) = delete;
    TFileWatcher& operator=(const TFileWatcher&) = delete;

    // Watches the file again, after the owner's own save put a new one in place.
    void Rewatch();
    // Also tells `changed` when another entry of the file's folder came, went
    // or changed: once a burst has settled, and at most once a second while
    // the folder keeps changing. Its answer false means "not now", as above.
    void WatchFolder(std::function<bool()> changed);

private:
    struct Watch;
    std::unique_ptr<Watch> Impl;
};
