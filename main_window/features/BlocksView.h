#pragma once

#include <QAbstractListModel>
#include <vector>

#include "Checks.h"
#include "TitledList.h"

class DocumentScan;
class QListView;
class ScintillaEditor;

// The outline of a document's blocks ("Blocks"): every block opened at the
// outer level, by the line that heads it, as the document's scan last found
// them. Return or a double click on a row goes to that line. The rows read
// their text from the document when they are shown, so a list of a hundred
// thousand blocks costs a number each.
class BlocksView : public TitledList {
    Q_OBJECT
public:
    BlocksView(ScintillaEditor& editor, DocumentScan& scan, QWidget* parent = nullptr);

    // Shown or not; the scan runs for the outline only while it is shown.
    void setShown(bool on);
    QListView* list() const { return list_; }
    int rows() const;
    // True once the rows are those of the text as it is.
    bool upToDate() const;

signals:
    void wentToBlock();

private:
    class Rows;
    void scanned();
    void choose(int row) override;

    ScintillaEditor& editor_;
    DocumentScan& scan_;
    QListView* list_ = nullptr;
    Rows* rows_ = nullptr;
    bool shown_ = false;
};
