#pragma once

#include <string>
#include <vector>

class Editor;

// Puts the library lines first to end-1 into the document directly below the
// caret's line, as one undo step, marks the document modified and gives the
// editor the focus. The caret and its own line stay as they are.
void insertLibraryLines(Editor& editor, const std::vector<std::string>& library, int first,
                        int end);
