#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class CodePage;
class QComboBox;
class QListWidget;
class QListWidgetItem;

// The three-level browser of the left panel: drives (mounted file systems
// where there are no drive letters), the folders of the current drive, and the
// ordinary files of the current folder. Paths and names are the system's
// bytes; the lists show them decoded (shownPath), and hand back the bytes.
class FileBrowser : public QObject {
    Q_OBJECT
public:
    // Names that are not UTF-8 show through `codePage`, which must outlive
    // the browser.
    // `enter` is what entering a folder means beyond the lists (the window
    // moves the process's current folder along); false refuses the folder.
    using EnterFolder = std::function<bool(const std::string& folder)>;
    FileBrowser(QComboBox* drives, QListWidget* folders, QListWidget* files,
                const CodePage& codePage, EnterFolder enter, QObject* parent);

    // Moves the folder list to the folder and lists its files; throws
    // AppError when it cannot be read or entered.
    void setFolder(const std::string& path);
    const std::string& folder() const { return folder_; }
    // Full path of the selected file, or empty.
    std::string selectedPath() const;
    std::string selectedName() const;

    // A name as the system has it and as the lists show it.
    struct Entry {
        std::string name;
        QString shown;
    };
    // The subfolders and the ordinary files of a folder (links followed,
    // hidden entries left out), each sorted by shown name regardless of case.
    struct Listing {
        std::vector<Entry> folders;
        std::vector<Entry> files;
    };
    static Listing listFolder(const std::string& folder, const CodePage& codePage);

signals:
    // The user moved the file selection with the keyboard (arrow keys, typed
    // letters).
    void fileChosenWithKeys();
    // The user clicked a file, whether or not it was already the selected one.
    void fileChosenWithMouse();
    // A double click or Return on a file: open it in a second window.
    void fileOpenAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDrives();
    void fillFolders(const std::vector<Entry>& subfolders);
    void fillFiles(const std::vector<Entry>& files);
    void openFolderItem(QListWidgetItem* item);
    void openDrive(int index);

    QComboBox* drives_;
    QListWidget* folders_;
    QListWidget* files_;
    QWidget* filesViewport_ = nullptr;
    const CodePage& codePage_;
    EnterFolder enter_;
    std::string folder_;
    std::vector<std::string> fileNames_;
    // A mouse button went down on the file list and has not come up yet.
    bool pressing_ = false;
    bool movedWhilePressing_ = false;
};
