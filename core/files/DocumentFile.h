#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "BreakStyle.h"
#include "CodePage.h"
#include "DocumentCodec.h"

// A document's bytes, read from and written to its file. A mission file is
// raw 8-bit text in the documents' code page, whatever its breaks (see
// DocumentCodec); the editor holds it as UTF-8 with LF breaks (EditorText).
// A document is written back in the code page and with the break style it
// was read with, whole or not at all, keeping what the file is (mode, owner,
// links: Platform::writeFile).
//
// The editor component's wrapper (ScintillaEditor) hands its text to `write`
// and takes the text `read` gives it: everything else about the bytes is
// decided here.
namespace DocumentFile {

// What reading a file found besides its text.
struct Read {
    BreakStyle breaks = BreakStyle::CRLF;  // DocumentCodec::detectBreakStyle
    bool empty = true;                     // no byte at all: no line either
    unsigned long long size = 0, sum = 0;  // the bytes read, and their ContentSum
    DocumentCodec::Oddities oddities;      // what a save would not give back as it was
};

// Reads `path` a piece at a time, so that a large file is never held whole
// beside its text: `sized` is told the file's size before any text, then
// `take` gets the editor text in order, in pieces of about `pieceSize` bytes.
// A file that cannot be read throws AppError naming it, and `take` may have
// had part of the text.
Read read(const std::string& path, const CodePage& codePage, size_t pieceSize,
          const std::function<void(unsigned long long fileSize)>& sized,
          const std::function<void(std::string_view)>& take);

// The document's bytes for the editor's text: each character in the code
// page, `breaks` after every line but the last. A character the code page
// cannot store throws AppError: "Line N holds a character that the code page
// NAME cannot store. Nothing was written to "PATH"." (`pathForMessages`).
std::string bytesOf(std::string_view text, const CodePage& codePage, BreakStyle breaks,
                    const std::string& pathForMessages);

// What was written: the bytes' size and ContentSum, and whether the version
// the write replaced is kept (Versions). `versionProblem` says why it is not,
// for the user, when there was one to keep; it is empty for a new file.
struct Written {
    unsigned long long size = 0, sum = 0;
    bool versionKept = false;
    std::string versionProblem;
};

// Writes the text as bytesOf makes it over `path`, whole or not at all; on
// any failure the old bytes stay and AppError naming the file is thrown. The
// file's old bytes are kept as a version first (Versions::writeOver); a
// version that cannot be kept does not stop the write, and Written says so.
Written write(const std::string& path, std::string_view text, const CodePage& codePage,
              BreakStyle breaks);

}  // namespace DocumentFile
