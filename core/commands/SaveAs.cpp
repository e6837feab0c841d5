/*
 * Supplies the save dialog's filter texts and the question asked before a new file is made.
 */
#include "SaveAs.h"

namespace SaveAs {

std::vector<std::string> filters()
{
    return {"All (*)", "Mission (*.MAP)", "text (*.txt)"};
}

std::optional<std::string> question(const std::string& shownPath, bool exists)
{
    if (exists) return std::nullopt;
    return shownPath + "\nThis file does not exist.\nCreate the file?";
}

}  // namespace SaveAs
