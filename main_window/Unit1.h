#pragma once

#include <QHash>
#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "Window.h"

class AllEdit;
class Dialogs;
class FileBrowser;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class SchemeHighlighter;
class ScintillaEditor;
class CompletionPopup;

// The program's only window: the browser panel, the document page with the
// editor, the two toolbars, the menus and the status line. Every command ends
// in one handler here, which hands the work to the core.
class TForm1 : public QMainWindow, public Window {
    Q_OBJECT
public:
    // `dialogs` replaces the real boxes (tests script them); the window keeps
    // the real ones when it is null.
    explicit TForm1(AllEdit& all, Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up sequence; `arguments` follow the program's own name.
    void OnCreate(const std::vector<std::string>& arguments);

    // Handlers of the command table.
    void FileNew1Execute();
    void FileSave1Execute();
    void FileSaveASExecute();
    void FileExit1Execute();
    void Action31Execute();
    void Action30Execute();
    void Action32Execute();
    void Action33Execute();
    void Action34Execute();
    void EditUndo1Execute();
    void Redo1Execute();
    void EditCut1Execute();
    void EditCopy1Execute();
    void EditPaste1Execute();
    void Action26Execute();
    void Action29Execute();
    void SpellCheck1Click();
    void About1Click();
    void UpdateStatus();
    // The user moved the free-structure list's selection.
    void OnClickCB1();
    // The browser panel.
    void Fileclick();
    void FileDblclick();
    void ClCB();

    // The close query: false keeps the window open.
    bool FormClose();

    // Window
    int top() const override;
    int left() const override;
    int width() const override;
    int height() const override;
    void setTop(int top) override;
    void setLeft(int left) override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    void showFolder(const std::string& path) override;
    void addFreeStructure(const std::string& id) override;
    void addCompletionEntry(const std::string& display, const std::string& insert) override;
    std::string savePath() const override;
    void setSavePath(const std::string& path) override;
    void updateStatus() override;
    std::string documentCaption() const override;
    void setDocumentCaption(const std::string& caption) override;
    void loadScheme(const std::string& path) override;

    QAction* action(const QString& name) const { return actions_.value(name); }
    Dialogs& dialogs() const { return *dialogs_; }
    AllEdit& all() const { return all_; }

    // Components, by their designer names.
    QToolBar* ToolBar1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QListWidget* DirectoryListBox1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QWidget* Panel2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    // The template bar: it wraps onto as many rows as the page's width needs.
    QWidget* ToolBar2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    ScintillaEditor* SynEdit1 = nullptr;
    SchemeHighlighter* SynUniSyn1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[3] = {};
    QMenu* PopupMenu1 = nullptr;
    QMenu* TemplateMenu = nullptr;
    FileBrowser* browser = nullptr;

    // The completion list; it owns the entries of block 0.
    CompletionPopup* SynCompletionProposal1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Neither the menu bar nor the tool bars offer a menu of their own.
    QMenu* createPopupMenu() override { return nullptr; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createLayout();
    void wireEditor();
    void runHandler(void (TForm1::*handler)());
    void updateEditActions();
    void fileClicked();
    void fileDoubleClicked();
    QAction* makeAction(const QString& name);

    AllEdit& all_;
    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_ = nullptr;
    QHash<QString, QAction*> actions_;
    // The save path and the shown path as the system's bytes; the label and
    // the tab show them decoded.
    std::string savePath_;
    std::string documentCaption_;
    // A click in the file list whose load waits to see whether it starts a
    // double click (see fileClicked).
    QTimer* pendingClick_ = nullptr;
};

// The main window, valid from its creation to the end of the run.
extern TForm1* Form1;
