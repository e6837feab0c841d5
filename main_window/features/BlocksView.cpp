/*
 * Lists the document's outer blocks and moves the caret to the one chosen. Each finished scan
 * hands its blocks to the row model, which keeps heading line numbers and reads their text from
 * the editor on demand. Scans that finish while the list is hidden are ignored, so showing it
 * fills the rows at once if the scan is current.
 */
#include "BlocksView.h"

#include <Qsci/qsciscintillabase.h>

#include <QListView>

#include "DocumentScan.h"
#include "ScintillaEditor.h"

namespace {
using Sci = QsciScintillaBase;
// The most of a heading a row shows.
constexpr long kHeadingBytes = 200;
}  // namespace

class BlocksView::Rows final : public QAbstractListModel {
public:
    explicit Rows(ScintillaEditor& editor, QObject* parent) : QAbstractListModel(parent), editor_(editor) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(blocks_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || size_t(index.row()) >= blocks_.size()) return {};
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)
            return {};
        const long long heading = blocks_[size_t(index.row())].heading;
        return QString("%1: %2").arg(heading).arg(headingText(long(heading - 1)));
    }

    void setBlocks(const std::vector<Checks::OuterBlock>& blocks)
    {
        if (blocks == blocks_) return;
        // Rows that stay the same are not reset, so that the current row
        // and the scroll stay where they were.
        if (blocks.size() == blocks_.size()) {
            blocks_ = blocks;
            if (!blocks_.empty()) emit dataChanged(index(0), index(int(blocks_.size()) - 1));
            return;
        }
        beginResetModel();
        blocks_ = blocks;
        endResetModel();
    }

    long long lineOf(int row) const { return blocks_[size_t(row)].heading; }

private:
    QString headingText(long line) const
    {
        const long start = editor_.positionFromLine(line);
        const long end = editor_.lineEndPosition(line);
        if (start < 0) return {};
        // Cut by bytes, not characters: a 350-byte line gives its first 200, which may end inside
        // a UTF-8 sequence.
        QByteArray bytes(int(std::min(end - start, kHeadingBytes)), '\0');
        editor_.copyRange(start, start + bytes.size(), bytes.data());
        return QString::fromUtf8(bytes).simplified();
    }

    ScintillaEditor& editor_;
    std::vector<Checks::OuterBlock> blocks_;
};

BlocksView::BlocksView(ScintillaEditor& editor, DocumentScan& scan, QWidget* parent)
    : TitledList("Blocks", new QListView, QMargins(2, 0, 0, 0), parent),
      editor_(editor),
      scan_(scan),
      list_(static_cast<QListView*>(view()))
{
    // With one height for all rows, the view need not fetch each heading's text to lay the list
    // out.
    list_->setUniformItemSizes(true);
    rows_ = new Rows(editor_, this);
    list_->setModel(rows_);
    setTitle("Blocks (0)");
    connect(&scan_, &DocumentScan::scanned, this, &BlocksView::scanned);
}

void BlocksView::setShown(bool on)
{
    shown_ = on;
    setVisible(on);
    scan_.setWanted(DocumentScan::ForOutline, on);
    if (on && scan_.upToDate()) scanned();
}

int BlocksView::rows() const
{
    return rows_->rowCount();
}

bool BlocksView::upToDate() const
{
    return shown_ && scan_.upToDate();
}

void BlocksView::scanned()
{
    if (!shown_) return;
    rows_->setBlocks(scan_.outerBlocks());
    setTitle(QString("Blocks (%1)").arg(rows_->rowCount()));
}

void BlocksView::choose(int row)
{
    if (row < 0 || row >= rows_->rowCount()) return;
    // From the heading's 1-based number to the component's 0-based line.
    const long line = long(rows_->lineOf(row) - 1);
    editor_.goToLine(line);
    // Opens folds that hide the heading, which moving the caret need not do.
    editor_.showCaret();
    editor_.setFocus(Qt::OtherFocusReason);
    // Sent last, so that listeners find the caret already at the block.
    emit wentToBlock();
}
