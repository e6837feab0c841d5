#include "SeenFile.h"

void SeenFile::remember(const std::string& path)
{
    rememberRead(path, Platform::identityOf(path));
}

void SeenFile::rememberRead(const std::string& path, const Platform::FileIdentity& before)
{
    path_ = Platform::absolutePath(path);
    seen_ = before;
    declined_ = {};
}

void SeenFile::resume(const std::string& path, const Platform::FileIdentity& seen)
{
    path_ = path;
    seen_ = seen;
    declined_ = {};
}

void SeenFile::forget()
{
    path_.clear();
    seen_ = declined_ = {};
}

bool SeenFile::watches(const std::string& path) const
{
    return !path_.empty() && Platform::absolutePath(path) == path_;
}

bool SeenFile::changed() const
{
    return !path_.empty() && Platform::identityOf(path_) != seen_;
}

bool SeenFile::worthReloading() const
{
    if (path_.empty()) return false;
    const Platform::FileIdentity now = Platform::identityOf(path_);
    // A path that is no longer an ordinary file (a folder or a FIFO in its
    // place) is as good as deleted: nothing to reload.
    return now.exists && now != seen_ && now != declined_ && Platform::isRegularFile(path_);
}

void SeenFile::decline()
{
    declined_ = Platform::identityOf(path_);
}
