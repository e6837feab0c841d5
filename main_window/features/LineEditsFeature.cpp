/*
 * Passes each line command to LineEdits::apply with the comment mark remembered from the last
 * schemeLoaded. Only toggleComment depends on that mark, and without one it tells the author and
 * leaves the text alone.
 */
#include "LineEditsFeature.h"

#include "LineEdits.h"
#include "Scheme.h"
#include "ScintillaEditor.h"
#include "Window.h"

void LineEditsFeature::schemeLoaded(const SchemeInUse& scheme)
{
    // Overwritten at each load, so no mark lingers from an earlier scheme.
    lineComment_ = scheme.scheme ? scheme.scheme->lineComment : std::string();
}

void LineEditsFeature::indent()
{
    LineEdits::apply(host_.editor, LineEdits::Edit::Indent, lineComment_);
}

void LineEditsFeature::outdent()
{
    LineEdits::apply(host_.editor, LineEdits::Edit::Outdent, lineComment_);
}

void LineEditsFeature::toggleComment()
{
    if (lineComment_.empty()) {
        host_.shell.tell("Nothing commented: the scheme has no line comment", "No line comment");
        return;
    }
    LineEdits::apply(host_.editor, LineEdits::Edit::ToggleComment, lineComment_);
}
