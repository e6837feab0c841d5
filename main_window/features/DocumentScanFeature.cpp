#include "DocumentScanFeature.h"

#include "AllEdit.h"
#include "DocumentScan.h"

DocumentScanFeature::DocumentScanFeature(FeatureHost& host)
    : Feature(host), scan_(new DocumentScan(host.editor))
{
}

void DocumentScanFeature::schemeLoaded(const SchemeInUse& scheme)
{
    scan_->setScheme(scheme.scheme);
}

void DocumentScanFeature::completionEntryAdded(const std::string& display,
                                               const std::string& insert)
{
    // The library is read by the time its first entry comes: the names its
    // templates write are known to the checks too.
    if (!scan_->hasLibrary()) scan_->setLibrary(host_.all.library);
    scan_->addCompletionEntry(insert, display);
}
