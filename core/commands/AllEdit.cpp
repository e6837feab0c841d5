/*
 * Joins the commands' shared state to the units that do the work. ExeDir is cut from programPath
 * and leads to the library's path, so InitExeDir runs before LoadTemplateLibrary; the library's
 * lines then feed ApplyBlock, which sends block 0 to the window's completion entries and other
 * blocks into the document.
 */
#include "AllEdit.h"

#include <climits>

#include "Dialogs.h"
#include "DocumentCodec.h"
#include "Editor.h"
#include "Error.h"
#include "Integer.h"
#include "Paths.h"
#include "Platform.h"
#include "ProgramFiles.h"
#include "Settings.h"
#include "TemplateInsertion.h"
#include "TemplateLibrary.h"
#include "Window.h"

void AllEdit::attach(Window& window, Editor& editor, Dialogs& dialogs)
{
    // Borrowed, not owned: the three objects must outlive their use here. The accessors
    // dereference these pointers unchecked, so attach has to come before any step that reaches the
    // window, editor or dialogs.
    window_ = &window;
    editor_ = &editor;
    dialogs_ = &dialogs;
}

std::string AllEdit::programPath() const
{
    return executablePath.empty() ? Platform::executablePath() : executablePath;
}

void AllEdit::InitExeDir()
{
    const std::string path = programPath();
    const auto cut = path.find_last_of(std::string("/") + kPathSeparator);
    // /opt/ed/prog gives /opt/ed and the separator; a path without one gives the separator alone.
    ExeDir = (cut == std::string::npos ? std::string() : path.substr(0, cut)) + kPathSeparator;
}

std::string AllEdit::settingsPath() const
{
    return Settings::path(programPath());
}
void AllEdit::LoadCodePage()
{
    Settings::readCodePage(*this);
}
void AllEdit::LoadSettings()
{
    Settings::load(*this);
    // The browser goes to the game folder; an empty one leaves it where it is.
    if (!GamePath.empty()) window().showFolder(GamePath);
}
void AllEdit::SaveSettings()
{
    Settings::save(*this);
}

std::string AllEdit::dataPath(const std::string& name) const
{
    return ProgramFiles::dataFile(ExeDir, name);
}

void AllEdit::LoadTemplateLibrary()
{
    library = TemplateLibrary::readLines(DocumentCodec::readFileBytes(libraryPath()));
}

void AllEdit::ApplyBlock(int id)
{
    TemplateLibrary::forEachBlock(library, id, [&](int first, int end) {
        if (id == 0)
            AddCompletionEntries(first, end);
        else
            InsertTemplateLines(first, end);
    });
}

void AllEdit::FillFreeStructures()
{
    const int count = TemplateLibrary::freeStructureCount(library, libraryPath());
    // The names count up from 100: three structures give 100, 101 and 102.
    for (int k = 0; k < count; ++k) window().addFreeStructure(std::to_string(100 + k));
}

void AllEdit::AddCompletionEntries(int first, int end)
{
    // `end` is one past the last line, so equal bounds add nothing.
    for (int i = first; i < end; ++i) {
        const auto entry = TemplateLibrary::splitCompletionEntry(library[size_t(i)]);
        window().addCompletionEntry(entry.display, entry.insert);
    }
}

void AllEdit::InsertTemplateLines(int first, int end)
{
    insertLibraryLines(editor(), library, first, end);
}
