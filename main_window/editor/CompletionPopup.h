#pragma once

#include <QFrame>
#include <QKeySequence>
#include <string>
#include <vector>

class QKeyEvent;
class QListView;
class ScintillaEditor;

namespace CompletionPopupDetail {
class EntryModel;
}

// The completion list of the editor: Ctrl+Space offers the entries whose
// insert text begins with the word left of the caret, typing narrows them, and
// Enter, Tab, the blank or a double click put the chosen one in place of the
// word. The editor keeps the keyboard focus throughout: the list is a child of
// the editor's window, raised above it, and every key reaches it through an
// event filter on the editor.
class CompletionPopup : public QFrame {
    Q_OBJECT
public:
    explicit CompletionPopup(ScintillaEditor* editor);
    ~CompletionPopup() override;

    // Entries in library order; both texts are 8-bit in the document's code
    // page, and entry k of one list belongs to entry k of the other.
    void addEntry(const std::string& display, const std::string& insert);
    const std::vector<std::string>& displayTexts() const { return display_; }
    const std::vector<std::string>& insertTexts() const { return insert_; }

    // Opens the list for the word left of the caret; false (and stays closed)
    // when no entry matches it.
    bool openAtCaret();
    void close();
    bool isOpen() const { return open_; }

    // The key that opens the list (Ctrl+Space); the editor component must
    // leave it to the list.
    static QKeySequence openKey() { return QKeySequence(Qt::CTRL | Qt::Key_Space); }

    // The word typed since the list opened, 8-bit.
    const std::string& word() const { return word_; }
    // The entries the list shows, by their number in library order.
    const std::vector<int>& shownEntries() const;
    // The selected entry's number, or -1 when the list shows nothing.
    int selectedEntry() const;
    QListView* list() const { return list_; }

signals:
    // An entry's insert text went in (8-bit), the caret after it: a tip of
    // the call it opens may follow.
    void completed(const std::string& insert);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editorKeyPress(QKeyEvent* key);
    bool overridesShortcut(const QKeyEvent* key) const;
    bool openListKeyPress(QKeyEvent* key);
    void forwardToEditor(QKeyEvent* key);
    void followCaret();
    void showEntriesFor(const std::string& word);
    void moveSelection(int key);
    void complete(QKeyEvent* blank = nullptr);
    void placeBelowCaret();
    void sizeOnFirstOpening();

    std::string textBetween(long start, long end) const;
    long caretPosition() const;
    long caretVirtualSpace() const;
    long wordStartPosition() const;
    unsigned char byteAt(long position) const;
    long realiseWordStart();

    ScintillaEditor* editor_;
    QListView* list_;
    CompletionPopupDetail::EntryModel* model_;
    std::vector<std::string> display_, insert_;
    bool open_ = false;
    bool sized_ = false;
    bool forwarding_ = false;
    std::string word_;
    // Where the word starts: its line and its column, which may lie past the
    // line's end when the list was opened in virtual space.
    long startLine_ = 0;
    long startColumn_ = 0;
};
