#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "Checks.h"

class ProblemsView;
class QAction;
class QMenu;
class ScintillaEditor;

// The fixes the checks offer where one is plain to see (a near-miss name
// replaced, a string closed, the ')' a line lacks put in), so that the author
// mends a mistake from the keyboard: Ctrl+. at the caret, or the editor's
// context menu on a problem. Each fix is one undo step, and what it changed
// is said back in words, for a screen reader as for the eye. A fix is only
// offered while the problems are those of the text as it is, so that it
// never lands on bytes that moved.
class ProblemFixes : public QObject {
    Q_OBJECT
public:
    ProblemFixes(ScintillaEditor& editor, ProblemsView& problems);

    // The fix of the problem at `position` (its first byte to just past its
    // last), else of the nearest one with a fix on its line.
    std::optional<Checks::Fix> fixAt(long position) const;
    // Makes the fix as one undo step and says what it did:
    // "Replaced Spwan with Spawn on line 3".
    std::string apply(const Checks::Fix& fix);

    // The context menu's entry for the fix at `position`: titled as the fix
    // ("Replace with Spawn") and shown, or hidden where there is none, until
    // the menu closes; `take` gives the fix it offered, once.
    void offerIn(QAction* entry, QMenu* menu, long position);
    std::optional<Checks::Fix> takeOffered();

private:
    ScintillaEditor& editor_;
    ProblemsView& problems_;
    std::optional<Checks::Fix> offered_;
};
