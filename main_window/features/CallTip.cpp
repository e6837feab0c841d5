#include "CallTip.h"

#include <Qsci/qsciscintillabase.h>

#include <QKeyEvent>
#include <QLabel>
#include <algorithm>

#include "SchemeHighlighter.h"
#include "ScintillaEditor.h"

namespace {

using Sci = QsciScintillaBase;

// The component's text from `from` to `to`.
std::string textBetween(const ScintillaEditor& editor, long from, long to)
{
    std::string text(size_t(to - from) + 1, '\0');
    editor.copyRange(from, to, text.data());
    text.resize(size_t(to - from));
    return text;
}

}  // namespace

CallTip::CallTip(ScintillaEditor& editor, SchemeHighlighter& highlighter)
    : QObject(&editor), editor_(editor), highlighter_(highlighter)
{
    // QScintilla's own tips come from a lexer's word lists, which ours has
    // none of; this feature is the component's one user of its tip.
    editor_.setCallTipsStyle(QsciScintilla::CallTipsNone);
    editor_.setMouseDwellTime(400);
    connect(&editor_, &Sci::SCN_CHARADDED, this, &CallTip::characterAdded);
    connect(&editor_, &Sci::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_CONTENT)) caretMoved();
    });
    connect(&editor_, &Sci::SCN_DWELLSTART, this,
            [this](int position, int, int) { hoverStarted(position); });
    connect(&editor_, &Sci::SCN_DWELLEND, this, [this](int, int, int) { hoverEnded(); });
    editor_.installEventFilter(this);
}

void CallTip::setFunctions(std::shared_ptr<const CallTips::Functions> functions,
                           const std::string& libraryFileName)
{
    close();
    functions_ = std::move(functions);
    libraryFileName_ = libraryFileName;
}

void CallTip::setAnnouncer(QLabel* label)
{
    announcer_ = label;
    if (announcer_) announcer_->hide();
}

QString CallTip::announcement(const QString& text, const QString& parameter)
{
    return parameter.isEmpty() ? text : text + ": " + parameter;
}

bool CallTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &editor_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        close();
    return QObject::eventFilter(watched, event);
}

// The call of a library function the caret stands in, looked for a few
// dozen lines back at most, so that a key costs the same in any document.
// With a call found before, the text from its line on mostly decides alone,
// and the look back is read only when it does not.
CallTip::Found CallTip::callAtCaret()
{
    const SchemeTokenizer* tokenizer = highlighter_.tokenizer();
    if (!functions_ || !tokenizer) return {};
    const long caret = editor_.currentPosition();
    const int line = editor_.lineFromPosition(caret);
    int first = std::max(0, line - kReachLines + 1);
    while (first < line && caret - editor_.positionFromLine(first) > kReachBytes) ++first;
    const long lineStart = editor_.positionFromLine(first);
    const long from = std::max(lineStart, caret - kReachBytes);
    bool decided = false;
    if (from == lineStart && callLine_ > first && callLine_ <= line) {
        const Found found =
            callBetween(editor_.positionFromLine(callLine_), callLine_, caret, decided);
        if (decided) return found;
    }
    return callBetween(from, from == lineStart ? first : -1, caret, decided);
}

// The call open at `caret` as the text from `from` tells it; `fromLine` is the
// line `from` starts, or -1 when it starts inside one.
CallTip::Found CallTip::callBetween(long from, int fromLine, long caret, bool& decided)
{
    const CarriedState state =
        fromLine >= 0 ? highlighter_.startStateOf(fromLine) : CarriedState::Normal;
    const std::string code = textBetween(editor_, from, caret);
    const std::optional<CallTips::Call> call =
        CallTips::openCall(*highlighter_.tokenizer(), code, state, decided);
    if (!call) return {};
    const CallTips::Entry* entry = functions_->find(
        std::string_view(code).substr(call->nameStart, call->nameEnd - call->nameStart));
    if (!entry) return {};
    // The tip stands below the line the caret is on: on a call over lines it
    // covers none of the lines above, where the call's start is.
    const long name = from + long(call->nameStart);
    const int nameLine = editor_.lineFromPosition(name), line = editor_.lineFromPosition(caret);
    callLine_ = nameLine;
    const long anchor = nameLine == line ? name : editor_.lineIndentPosition(line);
    return {entry, std::min(anchor, caret), call->argument};
}

const CallTips::Entry* CallTip::entryAt(long position, long* wordStart) const
{
    const SchemeTokenizer* tokenizer = highlighter_.tokenizer();
    if (!functions_ || !tokenizer || position < 0) return nullptr;
    const int line = editor_.lineFromPosition(position);
    const long start = editor_.positionFromLine(line), end = editor_.lineEndPosition(line);
    if (end - start > kReachBytes) return nullptr;
    const std::string text = textBetween(editor_, start, end);
    const auto word = CallTips::wordAt(*tokenizer, text, highlighter_.startStateOf(line),
                                       size_t(position - start));
    if (!word) return nullptr;
    if (wordStart) *wordStart = start + long(word->first);
    return functions_->find(std::string_view(text).substr(word->first, word->second - word->first));
}

QString CallTip::entryText(const CallTips::Entry& entry) const
{
    const CodePage& codePage = editor_.codePage();
    return codePage.toUnicode(entry.shown) + "\n" +
           codePage.toUnicode(CallTips::sourceOf(entry, libraryFileName_));
}

void CallTip::characterAdded(int character)
{
    if (character != '(' && character != ',') return;
    const Found found = callAtCaret();
    // A function without parameters has nothing to tip as it is typed.
    if (found.entry && !found.entry->signature.parameters.empty()) showParameters(found);
}

void CallTip::completionInserted(const std::string& insert)
{
    if (insert.ends_with('(')) characterAdded('(');
}

void CallTip::caretMoved()
{
    if (showing_ == Showing::Parameters)
        refresh();
    else if (showing_ == Showing::Entry && !hovering_)
        close();
}

void CallTip::refresh()
{
    const Found found = callAtCaret();
    if (found.entry)
        showParameters(found);
    else
        close();
}

void CallTip::showParameters(const Found& found)
{
    const CallTips::Tip tip = CallTips::tipFor(*found.entry, found.argument);
    const CodePage& codePage = editor_.codePage();
    const std::string_view text = tip.text;
    // The component counts the highlight in its own bytes (UTF-8).
    const QString before = codePage.toUnicode(text.substr(0, tip.highlightStart));
    const QString parameter = codePage.toUnicode(tip.highlighted());
    const QString after = codePage.toUnicode(text.substr(tip.highlightEnd));
    const long from = long(before.toUtf8().size());
    hovering_ = false;
    show(found.anchor, before + parameter + after, from, from + long(parameter.toUtf8().size()));
    showing_ = Showing::Parameters;
    highlighted_ = parameter;
    announce(announcement(text_, highlighted_));
}

void CallTip::show(long anchor, const QString& text, long highlightFrom, long highlightTo)
{
    // Shown again only where it changed, or where the component closed it
    // (its keys that move the caret up or down do).
    if (anchor != anchor_ || text != text_ || !editor_.callTipActive())
        editor_.showCallTip(anchor, text.toUtf8().constData());
    editor_.setCallTipHighlight(highlightFrom, highlightTo);
    anchor_ = anchor;
    text_ = text;
}

bool CallTip::showAtCaret()
{
    const Found found = callAtCaret();
    if (found.entry) {
        showParameters(found);
        return true;
    }
    long wordStart = 0;
    const CallTips::Entry* entry = entryAt(editor_.currentPosition(), &wordStart);
    if (!entry) return false;
    hovering_ = false;
    show(wordStart, entryText(*entry));
    showing_ = Showing::Entry;
    highlighted_.clear();
    announce(text_);
    return true;
}

void CallTip::close()
{
    if (showing_ != Showing::Nothing) editor_.cancelCallTip();
    showing_ = Showing::Nothing;
    hovering_ = parametersUnderHover_ = false;
    text_.clear();
    highlighted_.clear();
    anchor_ = -1;
    announce({});
}

void CallTip::hoverStarted(long position)
{
    if (position < 0) return;
    const QString problem = problemAt_ ? problemAt_(position) : QString();
    const CallTips::Entry* entry = entryAt(position);
    if (problem.isEmpty() && !entry) return;
    QString text = problem;
    if (entry) text += (text.isEmpty() ? "" : "\n") + entryText(*entry);
    parametersUnderHover_ = parametersUnderHover_ || showing_ == Showing::Parameters;
    show(position, text);
    showing_ = Showing::Entry;
    hovering_ = true;
}

// The mouse moved on: a parameter tip the hover covered comes back.
void CallTip::hoverEnded()
{
    if (!hovering_) return;
    const bool parameters = parametersUnderHover_;
    close();
    if (parameters) refresh();
}

void CallTip::announce(const QString& what)
{
    if (!announcer_) return;
    if (what.isEmpty()) {
        announcer_->hide();
        return;
    }
    if (announcer_->accessibleName() == what && !announcer_->isHidden()) return;
    announcer_->setText(what);
    announcer_->setAccessibleName(what);
    announcer_->show();
    emit announced(what);
}
