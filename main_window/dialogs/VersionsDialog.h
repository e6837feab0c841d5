#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Versions.h"

class AllEdit;
class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ScintillaEditor;

// File > Earlier versions...: the versions the saves kept of a file, newest
// first, each with how many lines it differs from the window's text by, its
// text shown below the list, and Restore, which puts it back into the editor
// as one undoable change (VersionRestore). The line counts and the previews
// are made on worker threads and filled in as they come: a 20 MB file's
// twenty versions do not hold the dialog up, and what a worker finds for a
// dialog that is gone, or for a file or row no longer shown, is dropped.
class VersionsDialog : public QDialog {
    Q_OBJECT
public:
    // `windowText` is the editor component's text as the dialog opens: the
    // counts compare the versions with it.
    VersionsDialog(AllEdit& all, std::string windowText, QWidget* parent);
    ~VersionsDialog() override;

    // "Other file...": asks for any file's path (the system's file dialog
    // unless replaced); nothing when cancelled.
    std::function<std::optional<std::string>()> pickFile;

    // The file whose versions are listed; it joins the file list when new.
    void showFile(const std::string& file);
    const std::string& shownFile() const { return file_; }
    const std::vector<Versions::Version>& versions() const { return versions_; }
    // The line counts still to come for the shown file.
    int countsPending() const { return countsPending_; }

    // Told when the last line count of the shown file is in.
    std::function<void()> onCountsDone;

    QComboBox* fileBox = nullptr;
    QPushButton* otherFileButton = nullptr;
    QTreeWidget* versionList = nullptr;
    ScintillaEditor* preview = nullptr;
    QPushButton* restoreButton = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Inbox;
    struct Counting;

    void createControls();
    void fillFileBox();
    void chooseFileAt(int index);
    void pickOtherFile();
    void fillList();
    void startCounts();
    void takeCount(unsigned generation, int row, long long count);
    // `changed`: the row's count as said ("2 lines changed"), empty while
    // it is being made.
    void describeRow(QTreeWidgetItem* item, const QString& changed);
    void previewChosen();
    void takePreview(unsigned generation, std::shared_ptr<std::string> text);
    void restoreChosen();
    std::optional<std::string> askSystemForFile();

    AllEdit& all_;
    std::shared_ptr<Inbox> inbox_;
    std::shared_ptr<Counting> counting_;
    std::string file_;
    std::vector<Versions::Version> versions_;
    // Each new list, and each new choice of row, outdates what workers are
    // still making for the one before.
    unsigned listGeneration_ = 0;
    unsigned previewGeneration_ = 0;
    int countsPending_ = 0;
};
