#pragma once

#include <string>

#include "Platform.h"

// The file the document was read from or last written to, as it was then
// (its identity: device, file number, size and time of change), so that a
// change made to it by another program is noticed. Nothing watches the file:
// the remembered identity is compared with the file's when it matters.
//
//  - When: each time the window becomes the active one (`TForm1::changeEvent`,
//    after the activation is done), and before a save writes over the file.
//  - The rule: `changed` (not as last seen: changed, replaced or deleted);
//    `worthReloading` (changed, still there, and not declined as it is now).
//  - The questions: "… has been changed on disk. Reload it?" on activation
//    (`Documents::offerReload`; No, or keeping unsaved text, declines until
//    the file changes again), and "… has been changed on disk since it was
//    opened. Overwrite it?" before a save (`Documents::mayOverwrite`).
//  - A recovery record keeps the path and identity (`RecoveryJournal`), so
//    that a recovered text is told whether its file changed meanwhile.
class SeenFile {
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
