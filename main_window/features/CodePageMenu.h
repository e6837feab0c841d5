#pragma once

#include <QMenu>
#include <functional>
#include <string>

class CodePage;

// The Option menu's "Code page": one radio item for each code page the
// program carries (CodePageChoice::choices), the documents' own checked
// each time the menu opens, since a choice may have been declined at the
// unsaved-changes question or the start may have taken another. Choosing an
// item hands its name on; what becomes of the document is CodePageChoice's.
class CodePageMenu : public QMenu {
    Q_OBJECT
public:
    CodePageMenu(const QString& title, std::function<const CodePage&()> current,
                 std::function<void(const std::string&)> choose, QWidget* parent);

    // The item of the code page in use checked, and only that one.
    void markCurrent();

private:
    std::function<const CodePage&()> current_;
};
