#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QComboBox;
class QListWidget;
class QListWidgetItem;

// The three-level browser of the left panel: drives (mounted file systems
// where there are no drive letters), the folders of the current drive, and the
// ordinary files of the current folder.
class FileBrowser : public QObject {
    Q_OBJECT
public:
    FileBrowser(QComboBox* drives, QListWidget* folders, QListWidget* files, QObject* parent);

    // Moves the folder list (and the process's current folder) to the folder
    // and lists its files; throws AppError when it cannot be entered.
    void setFolder(const QString& path);
    QString folder() const { return folder_; }
    // Full path of the selected file, or empty.
    QString selectedPath() const;
    QString selectedName() const;

    // The drives as listed: on Linux "/" first, then the other mount points.
    static QStringList driveList();

    // The subfolders and the ordinary files of a folder (links followed,
    // hidden entries left out), each sorted by name regardless of case.
    struct Listing {
        QStringList folders;
        QStringList files;
    };
    static Listing listFolder(const QString& folder);

signals:
    // The user moved the file selection with the keyboard (arrow keys, typed
    // letters).
    void fileSelected();
    // The user clicked a file, whether or not it was already the selected one.
    void fileClicked();
    void fileDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDrives();
    void fillFolders(const QStringList& subfolders);
    void fillFiles(const QStringList& files);
    void openFolderItem(QListWidgetItem* item);
    void openDrive(int index);

    QComboBox* drives_;
    QListWidget* folders_;
    QListWidget* files_;
    QString folder_;
    // A mouse button went down on the file list and has not come up yet.
    bool pressing_ = false;
    bool movedWhilePressing_ = false;
};
