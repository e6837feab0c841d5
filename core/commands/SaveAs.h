#pragma once

#include <optional>
#include <string>
#include <vector>

// What the save dialog shows and asks, whoever draws it: its title, the
// suffix a name typed without one takes, the filters, and the question
// before a name no file has yet is taken.
namespace SaveAs {

inline constexpr const char* kTitle = "Save As";
// Added by the dialog to a name typed without a suffix, so that a new
// mission is a .MAP file; the dialog's own question about replacing a file
// is then asked for the name with it.
inline constexpr const char* kDefaultSuffix = "MAP";
std::vector<std::string> filters();

// The question asked before the dialog returns `shownPath` (the chosen path
// as it is shown): a file that does not exist is only made once the author
// says so; No goes back to the dialog. Nothing to ask when it exists.
std::optional<std::string> question(const std::string& shownPath, bool exists);

}  // namespace SaveAs
