#include "SettingRows.h"

#include <algorithm>
#include <array>
#include <string>

#include "AllEdit.h"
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

// The versions' limits are kept as Versions::Limits, which Versions::setLimits
// takes whole; the total is in bytes there and in megabytes in the file.
constexpr Versions::Limits kVersionDefaults;

constexpr Row kVersionCount{
    "Versions",
    "Count",
    Kind::Number,
    kVersionDefaults.count,
    1,
    100000,
    OutOfRange::Default,
    [](const AllEdit& all) -> long long { return all.versionLimits.count; },
    [](AllEdit& all, long long value) { all.versionLimits.count = int(value); }};

constexpr Row kVersionDays{
    "Versions",
    "Days",
    Kind::Number,
    kVersionDefaults.days,
    0,
    36500,
    OutOfRange::Default,
    [](const AllEdit& all) -> long long { return all.versionLimits.days; },
    [](AllEdit& all, long long value) { all.versionLimits.days = int(value); }};

// At least the last version of each file, and at least a megabyte in all.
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

// A zoom past the window's limits is taken as far as they go, not dropped.
constexpr Row kZoom{"Editor",
                    "Zoom",
                    Kind::Number,
                    0,
                    -10,
                    20,
                    OutOfRange::Nearest,
                    [](const AllEdit& all) -> long long { return all.Zoom; },
                    [](AllEdit& all, long long value) { all.Zoom = int(value); }};

constexpr std::array kRows{
    flag<&AllEdit::CheckAsYouType>("Editor", "CheckAsIType", true),
    flag<&AllEdit::ShowProblems>("Editor", "ShowProblems", false),
    flag<&AllEdit::Folding>("Editor", "Folding", true),
    flag<&AllEdit::ShowBlocks>("Editor", "ShowBlocks", false),
    kZoom,
    kVersionCount,
    kVersionDays,
    kVersionMegabytes,
};

// Anything that is no integer reads as the default, like a missing key.
long long readValue(const ProfileFile& file, const Row& row)
{
    const auto text = file.value(row.section, row.key);
    const auto number = text ? parseInteger(*text) : std::nullopt;
    if (!number) return row.fallback;
    if (row.kind == Kind::Flag) return *number != 0;
    if (*number >= row.low && *number <= row.high) return *number;
    return row.outOfRange == OutOfRange::Nearest ? std::clamp<long long>(*number, row.low, row.high)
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

void read(const ProfileFile& file, AllEdit& all)
{
    for (const Row& row : kRows) row.set(all, readValue(file, row));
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
}

}  // namespace SettingRows
