#pragma once

#include <string>

#include "Feature.h"

class CodePageMenu;

// Option > Code page: the documents' code page, one radio item for each
// (CodePageMenu); what a choice does to the document is CodePageChoice's,
// and a path that is not UTF-8 is shown again through the new code page.
class CodePageFeature : public Feature {
    Q_OBJECT
public:
    explicit CodePageFeature(FeatureHost& host);

    CodePageMenu& menu() const { return *menu_; }

private:
    void choose(const std::string& name);

    CodePageMenu* menu_;
};
