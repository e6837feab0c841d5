#pragma once

#include <string>

class AllEdit;

// File > Open…: any mission on the disk, reached in one dialog rather than
// through the browser's folders, and loaded as Fast view loads a file.
namespace OpenDocument {

// Where the dialog starts: the folder of the document's file, else the
// game's data/MISSIONS folder where it is there, else the browser's folder.
std::string startFolder(const AllEdit& all);

// Asks for a file and loads it through the unsaved-changes gate; the
// browser then shows its folder. True when the file became the document. A
// file that is no ordinary file is refused, as Fast view refuses it.
bool open(AllEdit& all);

}  // namespace OpenDocument
