/*
 * Keeps a list of paths without duplicates and carries it to and from numbered keys in the
 * settings file. The list belongs to the caller, and write() changes only the ProfileFile in
 * memory.
 */
#include "RecentFiles.h"

#include <algorithm>

#include "ProfileFile.h"

namespace RecentFiles {

namespace {

constexpr char kSection[] = "Recent";

std::string keyOf(size_t index)
{
    return "File" + std::to_string(index + 1);
}

}  // namespace

void add(std::vector<std::string>& list, const std::string& path)
{
    if (path.empty()) return;
    // Taking the path out first keeps it on the list once; a new path on a full list pushes the
    // oldest off.
    remove(list, path);
    list.insert(list.begin(), path);
    if (list.size() > kMax) list.resize(kMax);
}

void remove(std::vector<std::string>& list, const std::string& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

std::vector<std::string> read(const ProfileFile& file)
{
    std::vector<std::string> list;
    for (size_t i = 0; i < kMax; ++i) {
        const auto value = file.value(kSection, keyOf(i));
        // Empty and repeated entries are skipped and later ones close up: File1=a, File2 empty,
        // File3=b reads as a, b.
        if (value && !value->empty() &&
            std::find(list.begin(), list.end(), *value) == list.end())
            list.push_back(*value);
    }
    return list;
}

void write(ProfileFile& file, const std::vector<std::string>& list)
{
    for (size_t i = 0; i < kMax; ++i) {
        // Only keys already there are emptied, so a short list adds no blank ones.
        const bool had = file.value(kSection, keyOf(i)).has_value();
        if (i < list.size())
            file.setValue(kSection, keyOf(i), list[i]);
        else if (had)
            file.setValue(kSection, keyOf(i), "");
    }
}

}  // namespace RecentFiles
