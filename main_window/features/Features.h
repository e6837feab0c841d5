#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Feature.h"

// The window's features, made from the one list in Features.cpp, in its
// order, and told of the window's moments in that order. A feature reaches
// another, and a test reaches a feature, by its type: get<SearchBarFeature>().
class Features {
public:
    Features() = default;
    Features(const Features&) = delete;
    Features& operator=(const Features&) = delete;
    ~Features();

    // Makes every feature of the list, each attached to the host.
    void build(FeatureHost& host);

    template <class F>
    F& get() const
    {
        for (const std::unique_ptr<Feature>& feature : list_)
            if (auto* found = dynamic_cast<F*>(feature.get())) return *found;
        missing(typeid(F).name());
    }
    const std::vector<std::unique_ptr<Feature>>& all() const { return list_; }

    void windowBuilt();
    void settingsApplied();
    void windowShown();
    void schemeLoaded(const SchemeInUse& scheme);
    void completionEntryAdded(const std::string& display, const std::string& insert);
    void contextMenuOpening(QMenu& menu, long position);
    QMenu* submenu(std::string_view title, QMenu& parent);

private:
    template <class F>
    void add(FeatureHost& host)
    {
        list_.push_back(std::make_unique<F>(host));
    }
    // A feature asked for that the list does not make: a fault of the code.
    [[noreturn]] static void missing(const char* type);

    std::vector<std::unique_ptr<Feature>> list_;
};
