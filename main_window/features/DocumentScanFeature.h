#pragma once

#include "Feature.h"

class DocumentScan;

// The document's scan, kept up to date as it changes (DocumentScan): the
// blocks and names that folding, the Blocks list and the checks all read.
// It learns the scheme and the names the library's templates write.
class DocumentScanFeature : public Feature {
    Q_OBJECT
public:
    explicit DocumentScanFeature(FeatureHost& host);

    DocumentScan& scan() const { return *scan_; }

    void schemeLoaded(const SchemeInUse& scheme) override;
    void completionEntryAdded(const std::string& display, const std::string& insert) override;

private:
    DocumentScan* scan_;
};
