/*
 * Puts a kept version's text into the editor without writing the file. The bytes are read before
 * anything else, so a failed read throws while the open document is still untouched. If the
 * version belongs to another file, the document first becomes that file, and only then is its text
 * compared with the version and replaced.
 */
#include "VersionRestore.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "Documents.h"
#include "Editor.h"
#include "Paths.h"
#include "Platform.h"
#include "Window.h"

namespace VersionRestore {

namespace {

// The 0-based line where the document and the bytes first differ, or -1
// when they hold the same lines.
int firstDifference(const Editor& editor, std::string_view bytes)
{
    std::vector<std::string_view> lines;
    DocumentCodec::forEachLine(bytes, [&](std::string_view line) { lines.push_back(line); });
    int first = -1;
    editor.forEachLine(0, [&](int index, std::string_view line) {
        // A document longer than the version differs at the first line the version lacks: 5 lines
        // against a matching 3 give index 3.
        if (size_t(index) < lines.size() && lines[size_t(index)] == line) return true;
        first = index;
        return false;
    });
    if (first >= 0) return first;
    const int count = editor.lineCount();
    // Every document line matched, so a version with more lines first differs just past the
    // document's end, at index count.
    return size_t(count) == lines.size() ? -1 : count;
}

// The document as the file that is gone: empty, unwatched, with its path.
void takeDeletedFile(AllEdit& all, const std::string& file)
{
    all.editor().clear();
    all.editor().setModified(false);
    all.seenFile.forget();
    all.window().setSavePath(file);
    all.MapName = fileNameOf(file);
    all.window().setDocumentCaption(file);
}

// The document becomes `file`; false when the gate keeps the text.
bool becomeFile(AllEdit& all, const std::string& file)
{
    if (Platform::isFile(file)) return Documents::fastView(all, file, fileNameOf(file));
    // The gate comes before takeDeletedFile, which clears the editor.
    if (!Documents::mayLoadOver(all)) return false;
    takeDeletedFile(all, file);
    return true;
}

}  // namespace

bool isDocumentsFile(const AllEdit& all, const std::string& file)
{
    const std::string savePath = all.window().savePath();
    return !savePath.empty() && Platform::absolutePath(savePath) == Platform::absolutePath(file);
}

bool restore(AllEdit& all, const std::string& file, const Versions::Version& version)
{
    const std::string bytes = Versions::read(version);
    bool gone = false;
    if (!isDocumentsFile(all, file)) {
        gone = !Platform::isFile(file);
        if (!becomeFile(all, file)) return false;
    }
    Editor& editor = all.editor();
    const int first = firstDifference(editor, bytes);
    if (first < 0) return true;
    editor.replaceText(bytes, gone ? DocumentCodec::detectBreakStyle(bytes) : editor.breakStyle());
    editor.setModified(true);
    editor.moveCaretToLine(std::min(first + 1, std::max(1, editor.lineCount())));
    all.window().refreshStatus();
    all.window().tell("Restored an earlier version of " + fileNameOf(file) +
                          "; nothing is written until it is saved",
                      "Restored");
    return true;
}

}  // namespace VersionRestore
