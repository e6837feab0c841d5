#pragma once

#include <string>

#include "Platform.h"

// The file the document was read from or last written to, as it was then:
// so that a change made to it by another program is noticed before it is
// overwritten, and offered for reloading.
class DiskWatch {
public:
    // The document was just written to `path`.
    void remember(const std::string& path);
    // The document was just read from `path`, which was `before` when the
    // read began: a file that changed while it was read has changed since.
    void rememberRead(const std::string& path, const Platform::FileIdentity& before);
    void forget();
    // The file, as an absolute path.
    const std::string& path() const { return path_; }
    // The file as it was then.
    const Platform::FileIdentity& seen() const { return seen_; }
    // Takes up watching `path` from an earlier run, which saw it as `seen`.
    void resume(const std::string& path, const Platform::FileIdentity& seen);
    // Whether `path` names that file.
    bool watches(const std::string& path) const;

    // The file is no longer as the document last saw it (changed, replaced
    // or deleted).
    bool changed() const;
    // Changed, still there, and not yet declined in this state: worth asking
    // whether to reload it.
    bool worthReloading() const;
    // The user keeps the text: no more asking until the file changes again.
    void decline();

private:
    std::string path_;
    Platform::FileIdentity seen_;
    Platform::FileIdentity declined_;
};
