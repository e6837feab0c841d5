#include "FileBrowser.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>
#include <vector>

#include "Error.h"
#include "Paths.h"
#include "Platform.h"

namespace {

constexpr int kPathRole = Qt::UserRole;

QIcon glyph(const QColor& colour, const QString& mark)
{
    QPixmap pixmap(14, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{1, 0}, {9, 0}, {13, 4}, {13, 15}, {1, 15}}));
    p.fillRect(QRect(3, 7, 9, 6), colour);
    QFont font;
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(3, 7, 9, 6), Qt::AlignCenter, mark);
    return QIcon(pixmap);
}

// A glyph per kind of file; drawn once, shared by every row.
const QIcon& fileGlyph(const QString& suffix)
{
    static const QIcon mission = glyph(QColor(40, 110, 60), "M");
    static const QIcon text = glyph(QColor(70, 100, 160), "T");
    static const QIcon program = glyph(QColor(150, 70, 40), "X");
    static const QIcon other = glyph(QColor(130, 130, 130), "");
    const QString s = suffix.toLower();
    if (s == "map") return mission;
    if (s == "txt" || s == "hgl" || s == "ini" || s == "cfg") return text;
    if (s == "exe" || s == "bat" || s == "sh") return program;
    return other;
}

// Rows of 16 px; in the file list each row also shows the glyph of its kind
// of file, chosen as it is drawn, so that listing 10,000 files makes no icon.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(bool fileGlyphs, QObject* parent)
        : QStyledItemDelegate(parent), fileGlyphs_(fileGlyphs)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!fileGlyphs_) return;
        const QString name = index.data(Qt::DisplayRole).toString();
        const qsizetype dot = name.lastIndexOf('.');
        option->icon = fileGlyph(dot < 0 ? QString() : name.mid(dot + 1));
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(14, 16);
    }

private:
    bool fileGlyphs_;
};

// Shown names, sorted without regard to case.
std::vector<FileBrowser::Entry> sortedByShownName(std::vector<std::string> names,
                                                  const CodePage& codePage)
{
    struct Keyed {
        QString key;
        FileBrowser::Entry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
        QString shown = shownPath(name, codePage);
        keyed.push_back({shown.toCaseFolded(), {std::move(name), std::move(shown)}});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.entry.name < b.entry.name;
    });
    std::vector<FileBrowser::Entry> out;
    out.reserve(keyed.size());
    for (Keyed& k : keyed) out.push_back(std::move(k.entry));
    return out;
}

QByteArray asBytes(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string fromBytes(const QVariant& value)
{
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QIcon folderGlyph(bool open)
{
    QPixmap pixmap(16, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(150, 120, 30));
    p.setBrush(open ? QColor(250, 220, 120) : QColor(240, 200, 80));
    p.drawRect(0, 3, 15, 10);
    p.drawRect(0, 1, 6, 2);
    return QIcon(pixmap);
}

}  // namespace

FileBrowser::FileBrowser(QComboBox* drives, QListWidget* folders, QListWidget* files,
                         const CodePage& codePage, EnterFolder enter, QObject* parent)
    : QObject(parent),
      drives_(drives),
      folders_(folders),
      files_(files),
      codePage_(codePage),
      enter_(std::move(enter))
{
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    files_->setUniformItemSizes(true);
    folders_->setUniformItemSizes(true);
    files_->setItemDelegate(new RowDelegate(true, files_));
    folders_->setItemDelegate(new RowDelegate(false, folders_));
    fillDrives();
    connect(drives_, &QComboBox::activated, this, &FileBrowser::openDrive);
    connect(folders_, &QListWidget::itemActivated, this, &FileBrowser::openFolderItem);
    // A click counts once the button comes up, so that a box the click opens
    // does not stand between the press and the release; the selection moving
    // under a pressed button is part of that click.
    filesViewport_ = files_->viewport();
    filesViewport_->installEventFilter(this);
    files_->installEventFilter(this);
    connect(files_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list makes its first row current, unselected, when the focus
        // comes into it: that is no choice of the user's.
        if (row < 0 || !files_->item(row)->isSelected()) return;
        if (pressing_)
            movedWhilePressing_ = true;
        else
            emit fileChosenWithKeys();
    });
    connect(files_, &QListWidget::itemDoubleClicked, this, [this] { emit fileOpenAsked(); });
}

bool FileBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Compared, not asked: events still arrive while the list is torn down.
    if (watched == files_ && event->type() == QEvent::KeyPress) {
        // Return on a file does what a double click does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && files_->currentItem()) {
            emit fileOpenAsked();
            return true;
        }
        return false;
    }
    if (watched != filesViewport_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        pressing_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        movedWhilePressing_ = false;
    } else if (event->type() == QEvent::MouseButtonRelease && pressing_) {
        pressing_ = false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QListWidgetItem* current = files_->currentItem();
        if (current &&
            (movedWhilePressing_ || files_->itemAt(mouse->position().toPoint()) == current))
            emit fileChosenWithMouse();
    }
    return false;
}

void FileBrowser::fillDrives()
{
    const QSignalBlocker quiet(drives_);
    drives_->clear();
    for (const std::string& drive : Platform::drives())
        drives_->addItem(shownPath(drive, codePage_), asBytes(drive));
}

void FileBrowser::openDrive(int index)
{
    const std::string drive = fromBytes(drives_->itemData(index));
    setFolder(driveRoot(drive));
}

void FileBrowser::openFolderItem(QListWidgetItem* item)
{
    if (item) setFolder(fromBytes(item->data(kPathRole)));
}

void FileBrowser::setFolder(const std::string& path)
{
    const auto cannotOpen = [&path] { throw AppError("Cannot open folder \"" + path + "\"."); };
    if (path.empty() || !Platform::isFolder(path)) cannotOpen();
    const std::string folder = Platform::absolutePath(path);
    // One pass over the folder for both lists: a folder of 10,000 files is
    // read once, not once for its folders and again for its files. It is read
    // before anything changes, so that a folder that cannot be read leaves the
    // browser where it was.
    const Listing listing = listFolder(folder, codePage_);
    if (enter_ && !enter_(path)) cannotOpen();
    folder_ = folder;
    {
        const QSignalBlocker quiet(drives_);
        std::vector<std::string> drives;
        for (int i = 0; i < drives_->count(); ++i)
            drives.push_back(fromBytes(drives_->itemData(i)));
        const int drive = drives_->findData(asBytes(driveOf(folder_, drives)));
        if (drive >= 0) drives_->setCurrentIndex(drive);
    }
    fillFolders(listing.folders);
    fillFiles(listing.files);
}

FileBrowser::Listing FileBrowser::listFolder(const std::string& folder, const CodePage& codePage)
{
    Platform::Listing names = Platform::listFolder(folder);
    return {sortedByShownName(std::move(names.folders), codePage),
            sortedByShownName(std::move(names.files), codePage)};
}

void FileBrowser::fillFolders(const std::vector<Entry>& subfolders)
{
    const QSignalBlocker quiet(folders_);
    folders_->clear();
    auto add = [this](const QString& text, const std::string& full, int depth, bool open) {
        auto* item = new QListWidgetItem(folderGlyph(open), QString(depth * 2, ' ') + text);
        item->setData(kPathRole, asBytes(full));
        // The blanks show the depth on screen; a screen reader says it.
        item->setData(Qt::AccessibleTextRole, text);
        item->setData(
            Qt::AccessibleDescriptionRole,
            (open ? QString("open folder, level %1") : QString("folder, level %1")).arg(depth + 1));
        folders_->addItem(item);
    };
    // The path from the drive down, then the current folder's own folders.
    const std::vector<std::string> chain = folderChain(folder_);
    int depth = 0;
    for (size_t i = 0; i < chain.size(); ++i)
        add(shownPath(i == 0 ? chain[i] : fileNameOf(chain[i]), codePage_), chain[i], depth++, true);
    folders_->setCurrentRow(folders_->count() - 1);
    for (const Entry& sub : subfolders) add(sub.shown, joinPath(folder_, sub.name), depth, false);
}

void FileBrowser::fillFiles(const std::vector<Entry>& names)
{
    const QSignalBlocker quiet(files_);
    files_->clear();
    QStringList shown;
    shown.reserve(qsizetype(names.size()));
    for (const Entry& entry : names) shown << entry.shown;
    files_->addItems(shown);  // one insertion, not one per file
    // The names' bytes by row: the list keeps its order.
    fileNames_.clear();
    fileNames_.reserve(names.size());
    for (const Entry& entry : names) fileNames_.push_back(entry.name);
    files_->setCurrentRow(-1);
}

std::string FileBrowser::selectedName() const
{
    const int row = files_->currentRow();
    return row >= 0 && size_t(row) < fileNames_.size() ? fileNames_[size_t(row)] : std::string();
}

std::string FileBrowser::selectedPath() const
{
    const std::string name = selectedName();
    if (name.empty()) return {};
    return joinPath(folder_, name);
}
