#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "ProfileFile.h"
#include "SettingRows.h"

// Every row of the settings, walked with the same cases, so that a row added
// later is held to the same rules without a test of its own. The values and
// bytes the options had before they were rows are pinned in SettingsTest.

namespace {

using SettingRows::Kind;
using SettingRows::OutOfRange;
using SettingRows::Row;

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string hex(long long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%llx", value);
    return buffer;
}

// A value the row may hold that is not its default.
long long otherValue(const Row& row)
{
    if (row.kind == Kind::Flag) return row.fallback ? 0 : 1;
    return row.fallback + 1 <= row.high ? row.fallback + 1 : row.fallback - 1;
}

// The lines of a file, each with its break.
std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string withBreaks(std::string text, const std::string& lineBreak)
{
    std::string out;
    for (char c : text) out += c == '\n' ? lineBreak : std::string(1, c);
    return out;
}

// The row's value after reading `file` into an AllEdit whose every row held
// something other than its default, so that a default must come from reading.
long long readBack(const Row& row, const std::string& file)
{
    AllEdit all;
    for (const Row& each : SettingRows::rows()) each.set(all, otherValue(each));
    SettingRows::read(ProfileFile(file), all);
    return row.get(all);
}

std::string traceOf(const Row& row)
{
    return "[" + std::string(row.section) + "] " + std::string(row.key);
}

// Hand-written files that have every row's section but none of its keys.
const std::vector<std::string> kHandWritten = {
    "; kept as written\n[Editor]\nCodePage=windows-1252\n; about the zoom\n\n"
    "[Other]\n Key = spaced \n[Versions]\n;none yet\n\n[Form]\nTop=12\n; the end",
    "[Versions]\n\n[Form]\n[Editor]\n\tCodePage = koi8-r\t\n[Recent]\nFile1=/a b.map\n",
};
const std::vector<std::string> kBreaks = {"\n", "\r\n"};

}  // namespace

TEST(SettingRowsTest, EachRowHasItsOwnKeyAndADefaultInItsRange)
{
    std::vector<std::string> seen;
    for (const Row& row : SettingRows::rows()) {
        SCOPED_TRACE(traceOf(row));
        const std::string name = lower(row.section) + "/" + lower(row.key);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 0);
        seen.push_back(name);
        EXPECT_LE(row.low, row.fallback);
        EXPECT_LE(row.fallback, row.high);
    }
    EXPECT_FALSE(seen.empty());
}

TEST(SettingRowsTest, EachRowReadsItsValueOrItsDefault)
{
    for (const Row& row : SettingRows::rows()) {
        SCOPED_TRACE(traceOf(row));
        const std::string header = "[" + std::string(row.section) + "]\n";
        const auto withValue = [&](const std::string& text) {
            return readBack(row, "[Other]\n" + std::string(row.key) + "=" + text + "\n" + header +
                                     std::string(row.key) + " = " + text + "\n");
        };
        const long long other = otherValue(row);
        EXPECT_EQ(withValue(std::to_string(other)), other);
        EXPECT_EQ(withValue(hex(other)), other);
        EXPECT_EQ(readBack(row, header), row.fallback);
        EXPECT_EQ(readBack(row, ""), row.fallback);
        EXPECT_EQ(readBack(row, "[Other]\n" + std::string(row.key) + "=" + std::to_string(other)),
                  row.fallback);
        for (const char* noNumber : {"", "abc", "1.0", "1 2", "99999999999"})
            EXPECT_EQ(withValue(noNumber), row.fallback) << noNumber;

        if (row.kind == Kind::Flag) {
            EXPECT_EQ(withValue("-7"), 1);
            EXPECT_EQ(withValue("$0"), 0);
            continue;
        }
        EXPECT_EQ(withValue(std::to_string(row.low)), row.low);
        EXPECT_EQ(withValue(std::to_string(row.high)), row.high);
        const bool nearest = row.outOfRange == OutOfRange::Nearest;
        if (row.high < INT_MAX) {
            EXPECT_EQ(withValue(std::to_string(row.high + 1)), nearest ? row.high : row.fallback);
        }
        if (row.low > INT_MIN) {
            EXPECT_EQ(withValue(std::to_string(row.low - 1)), nearest ? row.low : row.fallback);
        }
    }
}

TEST(SettingRowsTest, ARowIsAddedOnlyOnceItDiffersAndNoOtherLineChanges)
{
    for (const Row& row : SettingRows::rows()) {
        for (const std::string& lineBreak : kBreaks) {
            for (const std::string& handWritten : kHandWritten) {
                const std::string before = withBreaks(handWritten, lineBreak);
                SCOPED_TRACE(traceOf(row) + " in:\n" + before);
                AllEdit all;
                ProfileFile atDefaults(before);
                SettingRows::write(atDefaults, all);
                EXPECT_EQ(atDefaults.bytes(), before);

                const long long other = otherValue(row);
                row.set(all, other);
                ProfileFile changed(before);
                SettingRows::write(changed, all);
                const auto in = linesOf(before);
                auto out = linesOf(changed.bytes());
                ASSERT_EQ(out.size(), in.size() + 1);
                const std::string added =
                    std::string(row.key) + "=" + std::to_string(other) + lineBreak;
                const auto at = std::find(out.begin(), out.end(), added);
                ASSERT_NE(at, out.end());
                out.erase(at);
                EXPECT_EQ(out, in);
                EXPECT_EQ(readBack(row, changed.bytes()), other);
            }
        }
    }
}

TEST(SettingRowsTest, AKeyTheFileHasIsWrittenInPlaceEvenAtItsDefault)
{
    for (const Row& row : SettingRows::rows()) {
        for (const std::string& lineBreak : kBreaks) {
            SCOPED_TRACE(traceOf(row) + (lineBreak == "\n" ? " LF" : " CR LF"));
            const std::string key(row.key);
            // The same key in another section stays as it is.
            const auto file = [&](const std::string& value) {
                return withBreaks("; mine\n[" + std::string(row.section) + "]\n; before\n\t" + key +
                                      " = " + value + "  \n; after\n[Other]\n" + key + "=$7\n",
                                  lineBreak);
            };
            // A flag's "on" can be any integer; it is written back as 1.
            const std::string atDefault =
                row.kind == Kind::Flag && row.fallback ? "-7" : hex(row.fallback);
            AllEdit all;
            ProfileFile kept(file(atDefault));
            SettingRows::write(kept, all);
            EXPECT_EQ(kept.bytes(), file(std::to_string(row.fallback)));

            const long long other = otherValue(row);
            row.set(all, other);
            ProfileFile changed(file(atDefault));
            SettingRows::write(changed, all);
            EXPECT_EQ(changed.bytes(), file(std::to_string(other)));
        }
    }
}

// The options that are texts, walked alike: a missing key is the default, a
// value is read as it stands, and the file gets the key only once it differs
// and keeps it in place once it has it.
TEST(SettingRowsTest, EachTextRowReadsAndWritesItsValueOnlyOnceItDiffers)
{
    for (const SettingRows::TextRow& row : SettingRows::textRows()) {
        for (const std::string& lineBreak : kBreaks) {
            SCOPED_TRACE(std::string(row.section) + "/" + std::string(row.key));
            const std::string header = "[" + std::string(row.section) + "]\n";
            const std::string key(row.key);
            AllEdit all;
            row.set(all, "other");
            SettingRows::read(ProfileFile(withBreaks(header, lineBreak)), all);
            EXPECT_EQ(row.get(all), std::string(row.fallback));
            SettingRows::read(ProfileFile(withBreaks(header + key + " = a b;c\n", lineBreak)), all);
            EXPECT_EQ(row.get(all), "a b;c");

            for (const std::string& handWritten : kHandWritten) {
                const std::string before = withBreaks(handWritten, lineBreak);
                AllEdit fresh;
                ProfileFile atDefault(before);
                SettingRows::write(atDefault, fresh);
                EXPECT_EQ(atDefault.bytes(), before);
                row.set(fresh, "*.mis");
                ProfileFile changed(before);
                SettingRows::write(changed, fresh);
                auto out = linesOf(changed.bytes());
                const auto at = std::find(out.begin(), out.end(), key + "=*.mis" + lineBreak);
                ASSERT_NE(at, out.end()) << changed.bytes();
                out.erase(at);
                // A new section's header line may come with the key.
                const auto in = linesOf(before);
                EXPECT_GE(out.size(), in.size());
                AllEdit back;
                SettingRows::read(ProfileFile(changed.bytes()), back);
                EXPECT_EQ(row.get(back), "*.mis");
            }

            const std::string kept = withBreaks("[Other]\n" + header + key + "=*.mis\n; after\n", lineBreak);
            ProfileFile inPlace(kept);
            SettingRows::write(inPlace, all);
            EXPECT_EQ(inPlace.bytes(),
                      withBreaks("[Other]\n" + header + key + "=a b;c\n; after\n", lineBreak));
        }
    }
}
