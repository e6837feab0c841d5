#pragma once

#include <string>
#include <vector>

class AllEdit;

// The Option menu's "Code page": the documents' code page chosen while the
// program runs. The settings keep it (Settings::save writes it once it is
// no longer the one the start took).
namespace CodePageChoice {

// One code page to choose: its name, as the settings hold it, and what the
// menu shows ("Cyrillic (windows-1251)").
struct Choice {
    std::string name, caption;
};
// The code pages the program carries a table for, in the tables' order.
std::vector<Choice> choices();

// Takes `name` (a carried code page) for the documents. A document read
// from a file that is still there is read again in it, as its bytes now show;
// unsaved changes are asked about first, through the unsaved-changes
// question (Yes saves them in the code page they were typed in; Cancel, or a
// save that writes nothing, keeps everything as it was). A document of no
// file (a new one, or one whose file is gone) keeps its text as it shows,
// and its next save writes it in the new code page. False when nothing
// changed. A file that cannot be read keeps the code page and the text as
// they were, and throws.
bool choose(AllEdit& all, const std::string& name);

}  // namespace CodePageChoice
