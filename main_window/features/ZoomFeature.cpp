/*
 * The commands change just the editor's zoom; its zoom notification then stores the level and
 * refits gutter and lines, while applied settings push the stored level to the editor.
 */
#include "ZoomFeature.h"

#include "AllEdit.h"
#include "ScintillaEditor.h"

void ZoomFeature::zoomIn()
{
    host_.editor.zoomIn();
}

void ZoomFeature::zoomOut()
{
    host_.editor.zoomOut();
}

void ZoomFeature::zoomNormal()
{
    host_.editor.zoomTo(0);
}

void ZoomFeature::windowBuilt()
{
    connect(&host_.editor, &QsciScintillaBase::SCN_ZOOM, this, [this] {
        host_.all.Zoom = host_.editor.zoomLevel();
        apply();
    });
}

void ZoomFeature::settingsApplied()
{
    apply();
}

void ZoomFeature::apply()
{
    ScintillaEditor& editor = host_.editor;
    // Already equal when the notification calls, so the zoom isn't set again.
    if (editor.zoomLevel() != host_.all.Zoom) editor.zoomTo(host_.all.Zoom);
    editor.fitGutterToZoom();
    editor.fitLinesToMarks();
}
