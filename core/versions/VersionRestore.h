#pragma once

#include <string>

#include "Versions.h"

class AllEdit;

// Putting a kept version of a file back into the editor, as an edit the
// author can undo: nothing reaches the disk until the document is saved.
namespace VersionRestore {

// True when `file` is the document's own file (its save path).
bool isDocumentsFile(const AllEdit& all, const std::string& file);

// Restores `version`, one of `file`'s. The version is read first: one that
// cannot be read throws AppError and changes nothing. A version of another
// file first passes the unsaved-changes gate as Fast view asks it (false when
// the text stays), then the document becomes that file as Fast view makes
// it, or, when the file is gone, an empty document that takes its path.
// Then the version's text replaces the document's text as one undo step,
// the document modified and the caret on the first line that changed; a
// version that holds the very text changes nothing.
//
// The document keeps its break style: a restore is an edit like any other,
// and the breaks are the file's, learnt when it was read; an undo could not
// take a new break style back. Only a file that is gone, whose version is
// all that is left of it, takes the version's breaks.
bool restore(AllEdit& all, const std::string& file, const Versions::Version& version);

}  // namespace VersionRestore
