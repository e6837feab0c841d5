#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "CallTips.h"

class QLabel;
class SchemeHighlighter;
class ScintillaEditor;

// The component's call tip, which this feature alone shows and closes:
//  - while a call of a library function is written: "Say(speaker, text,
//    seconds)" with the parameter the caret is at highlighted, opened by
//    typing "(" after the name or "," inside the call, or by
//    showAtCaret(); it follows the caret between arguments and over lines,
//    shows the innermost call, and closes at the call's ")", on Escape or
//    when the caret leaves the call;
//  - while the mouse rests on a name the library knows: its entry and where
//    the library gives it; on a marked problem the problem too;
//  - showAtCaret() on a name outside any call shows that name's entry.
// A screen reader hears a parameter tip through a label's name (the status
// line's), said when the tip opens and when the parameter changes, never for
// a key that leaves both as they were.
class CallTip : public QObject {
    Q_OBJECT
public:
    CallTip(ScintillaEditor& editor, SchemeHighlighter& highlighter);

    // What the tips know: the library's functions, and the library file's
    // name as the entries' source says it. Null: no tips.
    void setFunctions(std::shared_ptr<const CallTips::Functions> functions,
                      const std::string& libraryFileName);
    // The problem marked at a position of the component's text, or empty.
    void setProblemAt(std::function<QString(long position)> problemAt)
    {
        problemAt_ = std::move(problemAt);
    }
    // Where a screen reader hears the parameter tip: the label shows it and
    // is named by it while a tip is open, and is hidden otherwise.
    void setAnnouncer(QLabel* label);

    // The parameter tip of the call at the caret, or else the entry of the
    // name at it; false when there is neither.
    bool showAtCaret();
    void close();
    // The completion list put `insert` in: a function's name and its "(" tip
    // its parameters as a typed "(" does.
    void completionInserted(const std::string& insert);

    // What is shown: a parameter tip, an entry (Ctrl+Shift+Space or hover),
    // or nothing.
    enum class Showing { Nothing, Parameters, Entry };
    Showing showing() const { return showing_; }
    // The tip's text as the component shows it, and its highlighted part.
    const QString& text() const { return text_; }
    const QString& highlighted() const { return highlighted_; }
    // What a screen reader hears of a parameter tip.
    static QString announcement(const QString& text, const QString& parameter);

    // A key typed with a tip open costs a look back this far at most.
    static constexpr int kReachLines = 64;
    static constexpr long kReachBytes = 16 * 1024;

signals:
    // A screen reader is told this, through the announcer's name.
    void announced(const QString& what);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Found {
        const CallTips::Entry* entry = nullptr;
        long anchor = 0;  // where the tip stands
        size_t argument = 0;
    };
    Found callAtCaret();
    Found callBetween(long from, int fromLine, long caret, bool& decided);
    const CallTips::Entry* entryAt(long position, long* wordStart = nullptr) const;
    QString entryText(const CallTips::Entry& entry) const;
    void characterAdded(int character);
    void caretMoved();
    void refresh();
    void showParameters(const Found& found);
    void show(long anchor, const QString& text, long highlightFrom = 0, long highlightTo = 0);
    void hoverStarted(long position);
    void hoverEnded();
    void announce(const QString& what);

    ScintillaEditor& editor_;
    SchemeHighlighter& highlighter_;
    std::shared_ptr<const CallTips::Functions> functions_;
    std::string libraryFileName_;
    std::function<QString(long)> problemAt_;
    QLabel* announcer_ = nullptr;

    Showing showing_ = Showing::Nothing;
    // A parameter tip that a hover's tip covers for a while.
    bool parametersUnderHover_ = false;
    // The entry shown is the mouse's, which goes when the mouse moves on.
    bool hovering_ = false;
    QString text_, highlighted_;
    long anchor_ = -1;
    // The line of the last call found, where the next look starts.
    int callLine_ = -1;
};
