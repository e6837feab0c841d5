#include "FileBrowser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QStorageInfo>

#include "Error.h"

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

QString driveOf(const QString& path)
{
#ifdef _WIN32
    return QDir::toNativeSeparators(path).left(2).toUpper();
#else
    // The deepest mount point that holds the path.
    QString best = "/";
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
    : QObject(parent), drives_(drives), folders_(folders), files_(files)
{
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    files_->setUniformItemSizes(true);
    folders_->setUniformItemSizes(true);
    fillDrives();
    connect(drives_, &QComboBox::activated, this, &FileBrowser::openDrive);
    connect(folders_, &QListWidget::itemActivated, this, &FileBrowser::openFolderItem);
    connect(files_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) emit fileSelected();
    });
    connect(files_, &QListWidget::itemDoubleClicked, this, [this] { emit fileDoubleClicked(); });
}

QStringList FileBrowser::driveList()
{
    QStringList drives;
#ifdef _WIN32
    for (const QFileInfo& drive : QDir::drives())
        drives << QDir::toNativeSeparators(drive.absoluteFilePath()).left(2).toUpper();
#else
    drives << "/";
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() && !drives.contains(root)) drives << root;
    }
#endif
    return drives;
}

void FileBrowser::fillDrives()
{
    const QSignalBlocker quiet(drives_);
    drives_->clear();
    drives_->addItems(driveList());
}

void FileBrowser::openDrive(int index)
{
    const QString drive = drives_->itemText(index);
#ifdef _WIN32
    setFolder(drive + "\\");
#else
    setFolder(drive);
#endif
}

void FileBrowser::openFolderItem(QListWidgetItem* item)
{
    if (item) setFolder(item->data(kPathRole).toString());
}

void FileBrowser::setFolder(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || !QDir::setCurrent(path))
        throw AppError("Cannot open folder \"" + path.toLocal8Bit().toStdString() + "\".");
    folder_ = QDir::cleanPath(info.absoluteFilePath());
    {
        const QSignalBlocker quiet(drives_);
        const int drive = drives_->findText(driveOf(folder_));
        if (drive >= 0) drives_->setCurrentIndex(drive);
    }
    // One pass over the folder for both lists: a folder of 10,000 files is
    // read once, not once for its folders and again for its files.
    QList<QFileInfo> folders, files;
    const auto entries = QDir(folder_).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) (entry.isDir() ? folders : files).append(entry);
    fillFolders(folders);
    fillFiles(files);
}

void FileBrowser::fillFolders(const QList<QFileInfo>& subfolders)
{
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
        path = QDir(path).filePath(part);
        add(part, path, depth++, true);
    }
    folders_->setCurrentRow(folders_->count() - 1);
    for (const QFileInfo& sub : subfolders) add(sub.fileName(), sub.absoluteFilePath(), depth, false);
}

void FileBrowser::fillFiles(const QList<QFileInfo>& entries)
{
    const QSignalBlocker quiet(files_);
    files_->clear();
    for (const QFileInfo& file : entries)
        files_->addItem(new QListWidgetItem(fileGlyph(file.suffix()), file.fileName()));
    files_->setCurrentRow(-1);
}

QString FileBrowser::selectedName() const
{
    const QListWidgetItem* item = files_->currentItem();
    return item ? item->text() : QString();
}

QString FileBrowser::selectedPath() const
{
    const QString name = selectedName();
    return name.isEmpty() ? QString() : QDir::toNativeSeparators(QDir(folder_).filePath(name));
}
