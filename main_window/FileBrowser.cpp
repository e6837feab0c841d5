/*
 * Keeps a drive box, a folder list and a file list in step with one current folder. Choosing a
 * drive or activating a folder row leads to setFolder, which checks the folder, reads it, makes it
 * the process's current folder and then refills both lists. Selections in the file list are
 * reported by signals, and an event filter on its viewport separates mouse clicks from keyboard
 * moves. On Windows the drives and entries come from Qt; elsewhere mount points stand in for
 * drives and the folder is read with readdir.
 */
#include "FileBrowser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStorageInfo>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#endif

#include "Error.h"

namespace {

// Folder rows carry their full path under this role, because their text is an indented last name
// and cannot serve as a path.
constexpr int kPathRole = Qt::UserRole;

QIcon glyph(const QColor& colour, const QString& mark) {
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
const QIcon& fileGlyph(const QString& suffix) {
    // These are built on the first call and not at program start, because a QPixmap needs the
    // application object to exist.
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
        : QStyledItemDelegate(parent), fileGlyphs_(fileGlyphs) {}

    // The fixed height equals that of the file glyph, and gives rows of one height, as the lists'
    // uniform item sizes expect.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!fileGlyphs_) return;
        const QString name = index.data(Qt::DisplayRole).toString();
        // The last dot counts, so "a.b.map" is of kind "map"; a name without a dot gets the plain
        // glyph.
        const qsizetype dot = name.lastIndexOf('.');
        option->icon = fileGlyph(dot < 0 ? QString() : name.mid(dot + 1));
        // The items have no icon of their own, so the style must be told that there is one to
        // draw.
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(14, 16);
    }

  private:
    bool fileGlyphs_;
};

#ifndef _WIN32
// The default argument is evaluated at the call, so a caller relying on it must call at once after
// the failure, before anything else can change errno.
[[noreturn]] void unreadable(const QString& folder, int error = errno) {
    throw AppError("Cannot read folder \"" + folder.toLocal8Bit().toStdString() + "\". " +
                   std::strerror(error));
}
#endif

// Folds the case of each name once, not at each comparison. Names that differ only in case are
// then ordered by the name itself, which keeps the order fixed: "b", "a", "A" becomes "A", "a",
// "b".
void sortByName(QStringList& names) {
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(std::size_t(names.size()));
    for (QString& name : names) {
        // The key is made before the name is moved away, which may leave the name empty.
        QString key = name.toCaseFolded();
        keyed.emplace_back(std::move(key), std::move(name));
    }
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& entry : keyed) names.append(std::move(entry.second));
}

QIcon folderGlyph(bool open) {
    QPixmap pixmap(16, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(150, 120, 30));
    p.setBrush(open ? QColor(250, 220, 120) : QColor(240, 200, 80));
    p.drawRect(0, 3, 15, 10);
    p.drawRect(0, 1, 6, 2);
    return QIcon(pixmap);
}

QString driveOf(const QString& path) {
#ifdef _WIN32
    return QDir::toNativeSeparators(path).left(2).toUpper();
#else
    // The deepest mount point that holds the path.
    QString best = "/";
    // A mount point matches as a whole path or up to a slash: with "/" and "/home" mounted,
    // "/home/maps" belongs to "/home", but "/homework" to "/". The root already ends in a slash
    // and gets no second one.
    for (const QString& drive : FileBrowser::driveList())
        if ((path == drive || path.startsWith(drive.endsWith('/') ? drive : drive + '/')) &&
            drive.size() > best.size())
            best = drive;
    return best;
#endif
}

}  // namespace

FileBrowser::FileBrowser(QComboBox* drives, QListWidget* folders, QListWidget* files,
                         QObject* parent)
    : QObject(parent), drives_(drives), folders_(folders), files_(files) {
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    files_->setUniformItemSizes(true);
    folders_->setUniformItemSizes(true);
    // A view does not take ownership of its delegate, so the lists are given as parents to delete
    // them.
    files_->setItemDelegate(new RowDelegate(true, files_));
    folders_->setItemDelegate(new RowDelegate(false, folders_));
    fillDrives();
    connect(drives_, &QComboBox::activated, this, &FileBrowser::openDrive);
    connect(folders_, &QListWidget::itemActivated, this, &FileBrowser::openFolderItem);
    // A click counts once the button comes up, so that a box the click opens
    // does not stand between the press and the release; the selection moving
    // under a pressed button is part of that click.
    files_->viewport()->installEventFilter(this);
    // A move of the current row with no left press under way came from elsewhere, such as the
    // keys, and is reported at once. During a press it is only noted, for the release to report.
    connect(files_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        if (pressing_)
            movedWhilePressing_ = true;
        else
            emit fileSelected();
    });
    connect(files_, &QListWidget::itemDoubleClicked, this, [this] { emit fileDoubleClicked(); });
}

// Runs before the list handles the event, so pressing_ is already set when the press moves the
// current row. Returning false lets the list do its usual work.
bool FileBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched != files_->viewport()) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        pressing_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        movedWhilePressing_ = false;
    } else if (event->type() == QEvent::MouseButtonRelease && pressing_) {
        // Cleared before the signal goes out, so that a slot that runs its own event loop does not
        // find a press still under way.
        pressing_ = false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QListWidgetItem* current = files_->currentItem();
        // The click counts if the selection moved during the press or the pointer is still on the
        // current row. A press and release on empty space, with no move of the selection, reports
        // nothing.
        if (current &&
            (movedWhilePressing_ || files_->itemAt(mouse->position().toPoint()) == current))
            emit fileClicked();
    }
    return false;
}

QStringList FileBrowser::driveList() {
    QStringList drives;
#ifdef _WIN32
    for (const QFileInfo& drive : QDir::drives())
        drives << QDir::toNativeSeparators(drive.absoluteFilePath()).left(2).toUpper();
#else
    drives << "/";
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // The check for duplicates keeps "/" from being listed twice, and likewise a root path
        // reported more than once.
        if (volume.isValid() && volume.isReady() && !drives.contains(root)) drives << root;
    }
#endif
    return drives;
}

void FileBrowser::fillDrives() {
    const QSignalBlocker quiet(drives_);
    drives_->clear();
    drives_->addItems(driveList());
}

void FileBrowser::openDrive(int index) {
    const QString drive = drives_->itemText(index);
#ifdef _WIN32
    // "C:" alone means the current folder of that drive; the backslash makes it the root.
    setFolder(drive + "\\");
#else
    setFolder(drive);
#endif
}

void FileBrowser::openFolderItem(QListWidgetItem* item) {
    // The path is copied out of the item first, since setFolder clears the list and deletes the
    // item with it.
    if (item) setFolder(item->data(kPathRole).toString());
}

void FileBrowser::setFolder(const QString& path) {
    const QFileInfo info(path);
    const auto cannotOpen = [&path] {
        throw AppError("Cannot open folder \"" + path.toLocal8Bit().toStdString() + "\".");
    };
    if (path.isEmpty() || !info.isDir()) cannotOpen();
    // Made absolute while the old current folder still holds; after setCurrent a relative path
    // would mean another place.
    const QString folder = QDir::cleanPath(info.absoluteFilePath());
    // One pass over the folder for both lists: a folder of 10,000 files is
    // read once, not once for its folders and again for its files. It is read
    // before anything changes, so that a folder that cannot be read leaves the
    // browser where it was.
    const Listing listing = listFolder(folder);
    // The last step that reports failure by an exception of its own. It stands before folder_ and
    // the lists are touched, so a refusal leaves them as they were.
    if (!QDir::setCurrent(path)) cannotOpen();
    folder_ = folder;
    {
        const QSignalBlocker quiet(drives_);
        // A volume mounted since the box was filled is not found there, and the box then keeps its
        // old choice.
        const int drive = drives_->findText(driveOf(folder_));
        if (drive >= 0) drives_->setCurrentIndex(drive);
    }
    fillFolders(listing.folders);
    fillFiles(listing.files);
}

FileBrowser::Listing FileBrowser::listFolder(const QString& folder) {
    Listing out;
#ifdef _WIN32
    const auto entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        (entry.isDir() ? out.folders : out.files).append(entry.fileName());
#else
    // Straight from the directory entries: their types come with the names,
    // and only links and file systems that give no type cost a stat.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) unreadable(folder);
    const int fd = ::dirfd(dir);
    for (;;) {
        // readdir returns null both at the end and on failure and leaves errno alone at the end,
        // so it must be zero beforehand to tell the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            // Saved at once, since closedir may overwrite errno.
            const int error = errno;
            ::closedir(dir);
            if (error != 0) unreadable(folder, error);
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.') continue;  // ".", ".." and hidden entries
        unsigned char type = entry->d_type;
        // fstatat with no flags follows links, so a link to a folder is listed as a folder and a
        // link to a file as a file.
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat target;
            if (::fstatat(fd, name, &target, 0) != 0) continue;  // a broken link
            // Devices, sockets and pipes become DT_UNKNOWN here and so enter neither list.
            type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        // Names are UTF-8, as Qt takes every local 8-bit text to be here.
        if (type == DT_DIR)
            out.folders.append(QString::fromUtf8(name));
        else if (type == DT_REG)
            out.files.append(QString::fromUtf8(name));
    }
    sortByName(out.folders);
    sortByName(out.files);
#endif
    return out;
}

// For "/home/maps" on Linux the rows are "/", "home" and "maps", indented by 0, 2 and 4 spaces,
// then the subfolders by 6. The signals are blocked while the list is rebuilt.
void FileBrowser::fillFolders(const QStringList& subfolders) {
    const QSignalBlocker quiet(folders_);
    folders_->clear();
    // The path from the drive down, then the current folder's own folders.
    QStringList parts = folder_.split('/', Qt::SkipEmptyParts);
    QString path;
    int depth = 0;
    auto add = [this](const QString& text, const QString& full, int depth, bool open) {
        auto* item = new QListWidgetItem(folderGlyph(open), QString(depth * 2, ' ') + text);
        item->setData(kPathRole, full);
        folders_->addItem(item);
        return item;
    };
#ifdef _WIN32
    path = parts.isEmpty() ? folder_ : parts.takeFirst() + "/";
    add(QDir::toNativeSeparators(path), path, depth++, true);
#else
    path = "/";
    add("/", path, depth++, true);
#endif
    for (const QString& part : parts) {
        // The path grows with each part, so a row higher up leads back to that ancestor.
        path = QDir(path).filePath(part);
        add(part, path, depth++, true);
    }
    // Done before the subfolders are added, while the last row is still the open folder itself.
    folders_->setCurrentRow(folders_->count() - 1);
    const QDir here(folder_);
    for (const QString& sub : subfolders) add(sub, here.filePath(sub), depth, false);
}

void FileBrowser::fillFiles(const QStringList& names) {
    const QSignalBlocker quiet(files_);
    files_->clear();
    files_->addItems(names);  // one insertion, not one per file
    // A newly opened folder starts with no file selected, so selectedName and selectedPath are
    // empty until one is chosen.
    files_->setCurrentRow(-1);
}

QString FileBrowser::selectedName() const {
    const QListWidgetItem* item = files_->currentItem();
    return item ? item->text() : QString();
}

// File rows show the bare name, so it is joined to the current folder here. The test for an empty
// name matters: without it, no selection would yield the folder's own path.
QString FileBrowser::selectedPath() const {
    const QString name = selectedName();
    return name.isEmpty() ? QString() : QDir::toNativeSeparators(QDir(folder_).filePath(name));
}
