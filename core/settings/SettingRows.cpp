#include "SettingRows.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "AllEdit.h"
#include "FileSearch.h"
#include "Integer.h"
#include "ProfileFile.h"

namespace SettingRows {

namespace {

template <bool AllEdit::*member>
constexpr Row flag(std::string_view section, std::string_view key, bool fallback)
{
    return {section,
            key,
            Kind::Flag,
            fallback,
            0,
            1,
            OutOfRange::Default,
            [](const AllEdit& all) -> long long { return all.*member; },
            [](AllEdit& all, long long value) { all.*member = value != 0; }};
}

template <int AllEdit::*member>
constexpr Row number(std::string_view section, std::string_view key, int fallback, int low,
                     int high, OutOfRange outOfRange)
{
    return {section,
            key,
            Kind::Number,
            fallback,
            low,
            high,
            outOfRange,
            [](const AllEdit& all) -> long long { return all.*member; },
            [](AllEdit& all, long long value) { all.*member = int(value); }};
}

// The versions' limits are kept as one Versions::Limits, which
// Versions::setLimits takes whole.
constexpr Versions::Limits kVersionDefaults;

template <int Versions::Limits::*member>
constexpr Row versionLimit(std::string_view key, int low, int high)
{
    return {"Versions",
            key,
            Kind::Number,
            kVersionDefaults.*member,
            low,
            high,
            OutOfRange::Default,
            [](const AllEdit& all) -> long long { return all.versionLimits.*member; },
            [](AllEdit& all, long long value) { all.versionLimits.*member = int(value); }};
}

// The total is in bytes in memory and in megabytes in the file; at least a
// megabyte, so that the last version of a file always has room.
constexpr Row kVersionMegabytes{
    "Versions",
    "Megabytes",
    Kind::Number,
    kVersionDefaults.totalBytes >> 20,
    1,
    1 << 24,
    OutOfRange::Default,
    [](const AllEdit& all) -> long long { return all.versionLimits.totalBytes >> 20; },
    [](AllEdit& all, long long value) { all.versionLimits.totalBytes = value << 20; }};

constexpr std::array kRows{
    flag<&AllEdit::CheckAsYouType>("Editor", "CheckAsIType", true),
    flag<&AllEdit::ShowProblems>("Editor", "ShowProblems", false),
    flag<&AllEdit::Folding>("Editor", "Folding", true),
    flag<&AllEdit::ShowBlocks>("Editor", "ShowBlocks", false),
    flag<&AllEdit::SearchMatchCase>("Editor", "SearchMatchCase", false),
    flag<&AllEdit::SearchWholeWord>("Editor", "SearchWholeWord", false),
    flag<&AllEdit::SearchRegularExpression>("Editor", "SearchRegularExpression", false),
    // A zoom past the window's limits is taken as far as they go, not dropped.
    number<&AllEdit::Zoom>("Editor", "Zoom", 0, -10, 20, OutOfRange::Nearest),
    // The panes the author sized; a size past the limits is taken as far as
    // they go.
    number<&AllEdit::BrowserWidth>("Form", "BrowserWidth", 185, 100, 4000, OutOfRange::Nearest),
    number<&AllEdit::BlocksWidth>("Form", "BlocksWidth", 220, 80, 4000, OutOfRange::Nearest),
    number<&AllEdit::ProblemsHeight>("Form", "ProblemsHeight", 0, 0, 4000, OutOfRange::Nearest),
    // At least the last version of each file is kept.
    versionLimit<&Versions::Limits::count>("Count", 1, 100000),
    versionLimit<&Versions::Limits::days>("Days", 0, 36500),
    kVersionMegabytes,
};

template <std::string AllEdit::*member>
constexpr TextRow text(std::string_view section, std::string_view key, std::string_view fallback)
{
    return {section, key, fallback, [](const AllEdit& all) { return all.*member; },
            [](AllEdit& all, const std::string& value) { all.*member = value; }};
}

constexpr std::array kTextRows{
    // Which files Find in files reads.
    text<&AllEdit::FindInFilesMask>("FindInFiles", "Mask", FileSearch::kDefaultMask),
    // The folder it last searched that the author chose.
    text<&AllEdit::FindInFilesFolder>("FindInFiles", "Folder", ""),
};

// Anything that is no integer reads as the default, like a missing key.
long long readValue(const ProfileFile& file, const Row& row)
{
    const auto text = file.value(row.section, row.key);
    const auto parsed = text ? parseInteger(*text) : std::nullopt;
    if (!parsed) return row.fallback;
    if (row.kind == Kind::Flag) return *parsed != 0;
    if (*parsed >= row.low && *parsed <= row.high) return *parsed;
    return row.outOfRange == OutOfRange::Nearest ? std::clamp<long long>(*parsed, row.low, row.high)
                                                 : row.fallback;
}

std::string text(const Row& row, long long value)
{
    if (row.kind == Kind::Flag) return value != 0 ? "1" : "0";
    return std::to_string(value);
}

}  // namespace

std::span<const Row> rows()
{
    return kRows;
}

std::span<const TextRow> textRows()
{
    return kTextRows;
}

void read(const ProfileFile& file, AllEdit& all)
{
    for (const Row& row : kRows) row.set(all, readValue(file, row));
    for (const TextRow& row : kTextRows)
        row.set(all, file.value(row.section, row.key).value_or(std::string(row.fallback)));
}

void write(ProfileFile& file, const AllEdit& all)
{
    for (const Row& row : kRows) {
        const long long value = row.get(all);
        // A file that never had the key gets it only once it differs from
        // what a missing key means; one that has it keeps it up to date.
        if (value != row.fallback || file.value(row.section, row.key))
            file.setValue(row.section, row.key, text(row, value));
    }
    for (const TextRow& row : kTextRows) {
        const std::string value = row.get(all);
        if (value != row.fallback || file.value(row.section, row.key))
            file.setValue(row.section, row.key, value);
    }
}

}  // namespace SettingRows
