#pragma once

#include <span>
#include <string>
#include <string_view>

class AllEdit;
class ProfileFile;

// The options of the settings file, one row each: where the value stands,
// what a missing key means, the values it may take and the member of AllEdit
// it lives in. Settings::load and Settings::save go through read and write
// below, so that an option is its row and nothing more in the settings code,
// and every option is read and written by the same rules.
namespace SettingRows {

enum class Kind {
    // Any integer, nonzero for on; written "1" or "0".
    Flag,
    // An integer within [low, high]; written in decimal.
    Number,
};

// What a number outside its range reads as.
enum class OutOfRange {
    // The row's default, as a missing key does.
    Default,
    // The nearer end of the range.
    Nearest,
};

struct Row {
    std::string_view section, key;
    Kind kind;
    // What a missing key, or a value that is no integer, reads as; a file
    // that never had the key gets it only once the value differs from this.
    long long fallback;
    // The numbers the key may hold (a flag takes any integer).
    long long low, high;
    OutOfRange outOfRange;
    // The value in AllEdit, as the file holds it.
    long long (*get)(const AllEdit&);
    void (*set)(AllEdit&, long long);
};

// In the order the rows are written, which is the order a file that had none
// of them gets their keys in.
std::span<const Row> rows();

// An option that is a text: a missing key reads as `fallback`; the value is
// written as it stands (surrounding blanks are the file's, not the value's).
struct TextRow {
    std::string_view section, key, fallback;
    std::string (*get)(const AllEdit&);
    void (*set)(AllEdit&, const std::string&);
};
// Read and written after the rows above, by the same rule.
std::span<const TextRow> textRows();

// Every row from the file, each key missing or unreadable giving its default.
void read(const ProfileFile& file, AllEdit& all);
// Every row whose value differs from its default or whose key the file
// already has; every other line stays as it is.
void write(ProfileFile& file, const AllEdit& all);

}  // namespace SettingRows
