#pragma once

#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FileSearch.h"
#include "TitledList.h"

class AllEdit;
class Dialogs;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

// Find in files (Ctrl+Shift+F): a panel below the editor with the text, the
// folder and the mask to search, the options, and the matches grouped by
// file, one row per match. The search runs on a worker thread
// (FileSearch::searchFolder); the window's thread only takes its results in,
// a few milliseconds at a time, so that typing never waits for a folder.
class FindInFiles : public TitledList {
    Q_OBJECT
public:
    // `openHit` loads a match's file as Fast view does and puts the caret on
    // the match; `browserFolder` is where a search starts by default.
    struct Hooks {
        std::function<std::string()> browserFolder;
        std::function<void(const std::string& path, int line, int offset)> openHit;
    };
    FindInFiles(AllEdit& all, Dialogs& dialogs, Hooks hooks, QWidget* parent = nullptr);

    // A match's row holds where its match stands in the row's text, as a
    // QPoint (start, length), for the paint to mark it.
    static constexpr int kMatchRole = Qt::UserRole + 1;
    ~FindInFiles() override;

    // Shows the panel with `text` to find (kept when empty), the focus in
    // its field. The folder is the browser's unless the author chose one.
    void open(const QString& text);
    // Starts a search of what the fields say; a search under way ends first.
    void start();
    void cancel();
    bool searching() const { return worker_.joinable() && !finished_; }

    QLineEdit* textField() const { return text_; }
    QLineEdit* folderField() const { return folder_; }
    QLineEdit* maskField() const { return mask_; }
    QCheckBox* matchCaseBox() const { return matchCase_; }
    QCheckBox* wholeWordBox() const { return wholeWord_; }
    QCheckBox* patternBox() const { return expression_; }
    QPushButton* findButton() const { return find_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* statusLabel() const { return status_; }
    QListWidget* results() const { return list_; }

signals:
    // The search ended (done or cancelled) and every result is shown.
    void searchEnded();
    // Escape closed the panel: the keyboard goes back to the editor.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One match's row: its file and place. A file's row goes to its first.
    struct Row {
        std::string path;
        int line, offset;
    };
    void choose(int row) override;
    void chooseFolder();
    void takeResults();
    void addFile(const FileSearch::FileHits& file);
    void finish();
    void say(const QString& text);
    void stopWorker();
    QString shownName(const std::string& path) const;

    AllEdit& all_;
    Dialogs& dialogs_;
    Hooks hooks_;
    QLineEdit *text_ = nullptr, *folder_ = nullptr, *mask_ = nullptr;
    QCheckBox *matchCase_ = nullptr, *wholeWord_ = nullptr, *expression_ = nullptr;
    QPushButton *find_ = nullptr, *cancel_ = nullptr, *choose_ = nullptr;
    QLabel* status_ = nullptr;
    QListWidget* list_ = nullptr;
    QTimer* intake_ = nullptr;
    std::vector<Row> rows_;
    // The folder the author chose; empty: the browser's.
    bool folderChosen_ = false;
    std::string searchedFolder_;
    size_t shownHits_ = 0, shownFiles_ = 0;

    // The search under way: its own copy of the code page (the Option menu
    // may change the documents' meanwhile), its pattern and what the worker
    // hands over.
    std::unique_ptr<CodePage> codePage_;
    std::optional<Search::Pattern> pattern_;
    std::thread worker_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::deque<FileSearch::FileHits> waiting_;
    size_t searched_ = 0, total_ = 0;
    bool workerDone_ = false;
    FileSearch::Summary summary_;
    bool finished_ = true;
};
