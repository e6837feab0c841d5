/*
 * Shows completions in a frame over the editor's window and decides, key by key, what the list and
 * the editor each do. The filter on the editor opens the list through openAtCaret(); while it is
 * open, openListKeyPress() asks CompletionRules for an action and closes, moves, completes, or
 * forwards the key and lets followCaret() filter anew. The word runs from a start kept as line and
 * column to the caret. The focus stays in the editor, and a second filter on the application,
 * there while the list is open, closes it on clicks elsewhere.
 */
#include "CompletionPopup.h"

#include "CompletionRules.h"
#include "EditorAccessibility.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSizeGrip>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "CompletionMarkup.h"
#include "EditorText.h"
#include "Fonts.h"
#include "ScintillaEditor.h"

using Sci = QsciScintillaBase;

namespace CompletionPopupDetail {

constexpr int kVisibleRows = 10;
constexpr int kWidth = 400;
constexpr int kTextMargin = 2;
const QColor kBackground(0xFF, 0xFB, 0xF0);  // cream
const QColor kText(0x00, 0x00, 0x80);        // navy

// The rows the list shows: entry numbers into the popup's lists, so that a
// new word costs one pass over the insert texts and nothing per row.
class EntryModel : public QAbstractListModel {
public:
    // Only stores the references: the popup makes this model while it is itself still being
    // constructed.
    explicit EntryModel(const CompletionPopup& popup, const ScintillaEditor& editor)
        : popup_(popup), editor_(editor)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Qt asks for the children of a row too, and a flat list has none.
        return parent.isValid() ? 0 : int(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows_.size())) return {};
        // From row to entry: with rows_ {0, 4}, row 1 shows entry 4. UserRole hands that number to
        // the delegate and to selectedEntry().
        const int entry = rows_[size_t(index.row())];
        if (role == Qt::UserRole) return entry;
        if (role == Qt::DisplayRole)
            return editor_.codePage().toUnicode(popup_.displayTexts()[size_t(entry)]);
        // A screen reader says what the row shows, not its drawing commands.
        if (role == Qt::AccessibleTextRole)
            return editor_.codePage().toUnicode(
                CompletionMarkup::plainText(popup_.displayTexts()[size_t(entry)]));
        return {};
    }

    void setRows(std::vector<int> rows)
    {
        // The reset drops the view's current row and selection, so showEntriesFor() has to choose
        // a row again.
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<int>& rows() const { return rows_; }

private:
    const CompletionPopup& popup_;
    const ScintillaEditor& editor_;
    std::vector<int> rows_;
};

namespace {

QColor systemColour(CompletionMarkup::SystemColour role)
{
    using enum CompletionMarkup::SystemColour;
    // Read at each call, so a change of the system's colours shows at the next paint.
    const QPalette palette = QApplication::palette();
    switch (role) {
        case WindowText: return palette.color(QPalette::Text);
        case Window: return palette.color(QPalette::Base);
        case Highlight: return palette.color(QPalette::Highlight);
        case HighlightText: return palette.color(QPalette::HighlightedText);
        case ButtonFace: return palette.color(QPalette::Button);
        case ButtonText: return palette.color(QPalette::ButtonText);
        case ButtonShadow: return palette.color(QPalette::Dark);
        case ButtonHighlight: return palette.color(QPalette::Light);
        case DarkShadow: return palette.color(QPalette::Shadow);
        case Light: return palette.color(QPalette::Midlight);
        case GrayText: return palette.color(QPalette::Disabled, QPalette::Text);
        case InfoText: return palette.color(QPalette::ToolTipText);
        case InfoBackground: return palette.color(QPalette::ToolTipBase);
        case HotLight: return palette.color(QPalette::Link);
    }
    return kText;
}

QColor colourOf(const CompletionMarkup::Colour& colour)
{
    switch (colour.kind) {
        case CompletionMarkup::Colour::Kind::Default: return kText;
        // fromRgb() ignores the alpha byte, so a value of just red, green and blue still draws
        // opaque.
        case CompletionMarkup::Colour::Kind::Rgb: return QColor::fromRgb(QRgb(colour.rgb));
        case CompletionMarkup::Colour::Kind::System: return systemColour(colour.system);
    }
    return kText;
}

int rowHeightFor(const QFont& font)
{
    // The two extra pixels go one above and one below the text, as paint() centres it: a 16-pixel
    // font gives an 18-pixel row.
    return QFontMetrics(font).height() + 2;
}

// Colour names beyond the classic ones are whatever Qt knows ("tomato",
// "#ff8000").
std::optional<std::uint32_t> qtColourName(std::string_view name)
{
    // The length is passed along because a string_view need not end in a zero.
    const QColor colour =
        QColor::fromString(QLatin1StringView(name.data(), qsizetype(name.size())));
    if (!colour.isValid()) return std::nullopt;
    // rgb() sets the alpha byte to 0xFF; the mask removes it, so "#ff8000" gives 0xFF8000.
    return std::uint32_t(colour.rgb() & 0xFFFFFF);
}

// Draws an entry's display text: as it is when it has no commands, else run
// by run. The selected row takes the system's selection colours and ignores
// the colour commands.
class EntryDelegate : public QStyledItemDelegate {
public:
    EntryDelegate(const CompletionPopup& popup, const ScintillaEditor& editor, QObject* parent)
        : QStyledItemDelegate(parent), popup_(popup), editor_(editor)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The height depends on the font alone, which the list's uniform item sizes rely on. The
        // width does not matter, as the list does not scroll sideways.
        return {1, rowHeightFor(option.font)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const std::string& display =
            popup_.displayTexts()[size_t(index.data(Qt::UserRole).toInt())];
        painter->save();
        painter->setClipRect(option.rect);
        if (selected) painter->fillRect(option.rect, option.palette.highlight());
        // An invalid colour stands for "none fixed": the pen then follows the entry's own colours.
        const QColor fixed = selected ? option.palette.color(QPalette::HighlightedText) : QColor();
        const QFontMetrics metrics(option.font);
        // drawText() at a point takes the baseline. In an 18-pixel row with top 0, font height 16
        // and ascent 13, that is 0 + 1 + 13 = 14.
        const int baseline =
            option.rect.top() + (option.rect.height() - metrics.height()) / 2 + metrics.ascent();
        int x = option.rect.left() + kTextMargin;
        if (!CompletionMarkup::hasCommands(display)) {
            painter->setFont(option.font);
            painter->setPen(fixed.isValid() ? fixed : kText);
            painter->drawText(QPoint(x, baseline), editor_.codePage().toUnicode(display));
        } else {
            for (const auto& item : CompletionMarkup::parse(display, qtColourName)) {
                // What starts past the right edge cannot be seen, so the rest of the entry is
                // skipped.
                if (x > option.rect.right()) break;
                x += drawItem(painter, item, option.font, fixed, QPoint(x, baseline));
            }
        }
        painter->restore();
    }

private:
    // Returns the width the item takes.
    int drawItem(QPainter* painter, const CompletionMarkup::Item& item, QFont font,
                 const QColor& fixed, QPoint at) const
    {
        using Kind = CompletionMarkup::Item::Kind;
        // Capped at 400 * 16 = 6400 pixels, so a huge number in an entry cannot overflow the x it
        // is added to.
        if (item.kind == Kind::Space) return std::min(item.number, kWidth * 16);
        // Images are not drawn and leave no gap.
        if (item.kind == Kind::Image) return 0;
        // The run's flags replace those of the list's font, so that font's bold weight counts only
        // for entries without commands. `font` is a copy, and one run's style does not reach the
        // next.
        font.setBold(item.style.bold);
        font.setItalic(item.style.italic);
        font.setUnderline(item.style.underline);
        font.setStrikeOut(item.style.strikeOut);
        const QString text = editor_.codePage().toUnicode(item.text);
        painter->setFont(font);
        painter->setPen(fixed.isValid() ? fixed : colourOf(item.colour));
        painter->drawText(at, text);
        // Measured in the run's own style, as bold or italic text can differ in width.
        return QFontMetrics(font).horizontalAdvance(text);
    }

    const CompletionPopup& popup_;
    const ScintillaEditor& editor_;
};

Qt::KeyboardModifiers commandModifiers(const QKeyEvent* key)
{
    // Shift is left out, since it takes part in ordinary typing, as in capitals.
    return key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool isCtrlSpace(const QKeyEvent* key)
{
    return QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())) ==
           CompletionPopup::openKey()[0];
}

// The one character a key types, or 0 for a key that types none or several.
char16_t typedCharacter(const QKeyEvent* key)
{
    // Control characters pass as well, such as the carriage return of Enter; overridesShortcut()
    // sorts those out itself.
    const QString text = key->text();
    if (text.size() != 1 || text.at(0).isSurrogate()) return 0;
    return text.at(0).unicode();
}

bool isListKey(int key)
{
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: return true;
        default: return false;
    }
}

// The key as the list's rules know it.
CompletionRules::Key keyOf(const QKeyEvent* key)
{
    using K = CompletionRules::Key;
    // Modifier keys come first: the press of Ctrl itself may already carry the Ctrl modifier and
    // would otherwise count as a command.
    switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock: return K::Modifier;
        default: break;
    }
    // Comes before the named keys, so that Ctrl+Left is a command and not a Left that shortens the
    // word.
    if (commandModifiers(key) != Qt::NoModifier) return K::Command;
    switch (key->key()) {
        case Qt::Key_Escape: return K::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab: return K::Accept;
        case Qt::Key_Space: return K::Blank;
        case Qt::Key_Backspace:
        case Qt::Key_Left: return K::Shorten;
        case Qt::Key_Right: return K::Right;
        default: break;
    }
    if (isListKey(key->key())) return K::ListMove;
    return typedCharacter(key) != 0 ? K::Character : K::Other;
}

}  // namespace
}  // namespace CompletionPopupDetail

using namespace CompletionPopupDetail;

CompletionPopup::CompletionPopup(ScintillaEditor* editor)
    : QFrame(editor->window()),
      editor_(editor),
      list_(new QListView(this)),
      model_(new EntryModel(*this, *editor))
{
    setObjectName("SynCompletionProposal1");
    // A sub-window to the size grip, which then resizes this frame rather
    // than the main window.
    setWindowFlags(Qt::SubWindow);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);

    QFont font = classicFont(kWindowFamily, 11);
    font.setBold(true);
    list_->setFont(font);
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, kBackground);
    palette.setColor(QPalette::Text, kText);
    list_->setPalette(palette);
    // The model was made without a parent, and a view does not own its model, so this is what gets
    // it deleted with the popup.
    model_->setParent(this);
    list_->setModel(model_);
    list_->setItemDelegate(new EntryDelegate(*this, *editor, list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Kept on even for a short list, as the size grip sits at the scroll bar's lower end.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->addScrollBarWidget(new QSizeGrip(this), Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    // Nothing in the list may take the focus from the editor, not even a
    // click on the scroll bar.
    for (QWidget* child : findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);

    // A child not hidden explicitly would appear together with its window when that is first
    // shown.
    hide();

    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        list_->setCurrentIndex(index);
        complete();
    });
    editor_->installEventFilter(this);
}

CompletionPopup::~CompletionPopup()
{
    // The popup can be destroyed while open, with this filter still installed; removing one that
    // is not there does nothing.
    qApp->removeEventFilter(this);
}

void CompletionPopup::addEntry(const std::string& display, const std::string& insert)
{
    // The two lists grow together: one index, the entry number, finds both texts of an entry.
    display_.push_back(display);
    insert_.push_back(insert);
}

const std::vector<int>& CompletionPopup::shownEntries() const
{
    return model_->rows();
}

int CompletionPopup::selectedEntry() const
{
    const QModelIndex current = list_->currentIndex();
    // -1 stands for no selection, as when the list is closed or nothing matches.
    return current.isValid() ? current.data(Qt::UserRole).toInt() : -1;
}

// The editor's text in the document's code page, one byte per character.
std::string CompletionPopup::textBetween(long start, long end) const
{
    if (end <= start) return {};
    // One byte more than the range leaves room for a terminating zero, which the resize below cuts
    // off.
    std::string utf8(size_t(end - start) + 1, '\0');
    editor_->copyRange(start, end, utf8.data());
    utf8.resize(size_t(end - start));
    return EditorText::lineToDocument(utf8, editor_->codePage());
}

long CompletionPopup::caretPosition() const
{
    return editor_->currentPosition();
}

long CompletionPopup::caretVirtualSpace() const
{
    // Virtual space is how many columns the caret stands beyond the end of its line, where there
    // is no text.
    return editor_->caretVirtualSpace(editor_->mainSelection());
}

unsigned char CompletionPopup::byteAt(long position) const
{
    // Goes to the next character's position, not one byte on, since a character may take several
    // bytes in the editor. At the end of the text the result is 0.
    const std::string one = textBetween(position, editor_->positionAfter(position));
    return one.empty() ? 0 : (unsigned char)one[0];
}

long CompletionPopup::wordStartPosition() const
{
    // On a line shorter than the column this gives the line's end; realiseWordStart() fills in
    // what is missing.
    return editor_->findColumn(startLine_, startColumn_);
}

bool CompletionPopup::openAtCaret()
{
    if (open_ || display_.empty()) return false;
    const long caret = caretPosition();
    const long line = editor_->lineFromPosition(caret);
    std::string word;
    long start = caret;
    // Beyond the end of a line there is no word at the caret, so `word` stays empty and the list
    // starts from there.
    if (caretVirtualSpace() == 0) {
        const std::string left = textBetween(editor_->positionFromLine(line), caret);
        word = CompletionRules::wordBefore(left);
        // `word` has one byte per character, so this steps back by characters: four letters with
        // one é among them are five bytes in the editor but four steps.
        start = editor_->positionRelative(caret, -long(word.size()));
    }
    showEntriesFor(word);
    // Nothing is opened yet at this point, so a word without matches needs no undoing.
    if (model_->rows().empty()) return false;

    startLine_ = line;
    // A column can lie past the line's end, which a position cannot: on a line of 4 columns with
    // the caret 6 beyond it, the start is column 10.
    startColumn_ = editor_->columnOf(start) + (start == caret ? caretVirtualSpace() : 0);
    open_ = true;
    sizeOnFirstOpening();
    // Keep the sub-window type, which the size grip depends on.
    if (parentWidget() != editor_->window()) setParent(editor_->window(), windowFlags());
    placeBelowCaret();
    show();
    raise();
    qApp->installEventFilter(this);
    return true;
}

// The list's bold font is looked up only when the list is first needed, not
// while the program starts; after that the size is the user's.
void CompletionPopup::sizeOnFirstOpening()
{
    if (sized_) return;
    sized_ = true;
    // With 18-pixel rows and a frame of 1 this is 10 * 18 + 2 = 182 pixels high.
    resize(kWidth, kVisibleRows * rowHeightFor(list_->font()) + 2 * list_->frameWidth());
}

void CompletionPopup::close()
{
    // Lets the focus, click and key paths all call this without asking first whether the list is
    // open.
    if (!open_) return;
    // Cleared before the calls below, so an event that one of them causes meets a closed list.
    open_ = false;
    qApp->removeEventFilter(this);
    hide();
    // A list that is gone claims no row; the focus, which never left the
    // editor, is told to be back there, for a screen reader that followed
    // the rows.
    list_->selectionModel()->clear();
    list_->setCurrentIndex(QModelIndex());
    editor_->accessibility().focusBack();
}

void CompletionPopup::showEntriesFor(const std::string& word)
{
    word_ = word;
    model_->setRows(CompletionRules::matching(insert_, word, editor_->codePage()));
    // When nothing matches, an open list stays open and empty; a shorter word can fill it again,
    // and accepting then just closes it.
    if (model_->rowCount() > 0) {
        list_->setCurrentIndex(model_->index(0));
        list_->scrollToTop();
    }
}

// Takes the word anew after the editor acted on a key: the text from the
// word's fixed start to the caret. A caret before the start, or on another
// line, ends the completion.
void CompletionPopup::followCaret()
{
    const long caret = caretPosition();
    // Includes virtual space, as startColumn_ does, so the two can be compared on a short line
    // too.
    const long caretColumn = editor_->columnOf(caret) + caretVirtualSpace();
    if (editor_->lineFromPosition(caret) != startLine_ || caretColumn < startColumn_) {
        close();
        return;
    }
    const std::string word =
        caretVirtualSpace() > 0 ? std::string() : textBetween(wordStartPosition(), caret);
    // Filtering again for the same word would reset the model and lose the row the user had moved
    // to.
    if (word != word_) showEntriesFor(word);
}

void CompletionPopup::moveSelection(int key)
{
    const int count = model_->rowCount();
    if (count == 0) return;
    // At least 1, as it divides the height in the next line.
    const int rowHeight = std::max(1, list_->sizeHintForRow(0));
    // A page is one row less than fits, so one row stays in view: 180 pixels of 18-pixel rows give
    // 10 - 1 = 9.
    const int page = std::max(1, list_->viewport()->height() / rowHeight - 1);
    int row = std::max(0, list_->currentIndex().row());
    switch (key) {
        case Qt::Key_Up: --row; break;
        case Qt::Key_Down: ++row; break;
        case Qt::Key_PageUp: row -= page; break;
        case Qt::Key_PageDown: row += page; break;
        case Qt::Key_Home: row = 0; break;
        case Qt::Key_End: row = count - 1; break;
        default: break;
    }
    // The ends hold: Up on the first row stays there, and a page past the last row stops at the
    // last.
    const QModelIndex index = model_->index(std::clamp(row, 0, count - 1));
    list_->setCurrentIndex(index);
    list_->scrollTo(index);
}

// Fills the virtual space before the word's start the way typing there would
// (indentation on a blank line, blanks elsewhere) and returns the start.
long CompletionPopup::realiseWordStart()
{
    const long start = wordStartPosition();
    // With the start at column 10 and a line that ends at column 4, 6 columns are missing. 0 means
    // the start lies within the text.
    const long missing = startColumn_ - editor_->columnOf(start);
    if (missing <= 0) return start;
    const auto line = (unsigned long)startLine_;
    // True when nothing but indentation stands before the start. The editor may build indentation
    // from tabs, so the new start is read back from the line's end, not counted.
    if (editor_->lineIndentPosition(line) == start) {
        editor_->setLineIndentation(line, editor_->lineIndentation(line) + missing);
        return editor_->lineEndPosition(line);
    }
    const std::string blanks(size_t(missing), ' ');
    editor_->insertTextAt(start, blanks.c_str());
    // Each blank is one byte, so the start moves by their number.
    return start + missing;
}

// Puts the selected entry's insert text in place of the word from its start
// to its end at the caret, as one undo step with the blank that chose it.
void CompletionPopup::complete(QKeyEvent* blank)
{
    const int entry = selectedEntry();
    // With no row to insert, the blank is still typed, as if there had been no list.
    if (entry < 0) {
        close();
        if (blank) forwardToEditor(blank);
        return;
    }
    const std::string text =
        EditorText::lineFromDocument(insert_[size_t(entry)], editor_->codePage());
    // Ends with the function, so the filling of virtual space, the replacement and the forwarded
    // blank are undone together.
    UndoStep step(*editor_);
    const long start = realiseWordStart();
    // Read after realiseWordStart(), which may have put in text and moved positions.
    const long caret = caretPosition();
    // The rest of the word right of the caret goes too: with the caret after "pri" in "print", all
    // of "print" is replaced.
    const long end = caretVirtualSpace() > 0 ? start : editor_->wordEndPosition(caret, true);
    // The larger of the two keeps the range from running backward.
    editor_->setTargetRange(start, std::max(start, end));
    editor_->replaceTarget(text);
    editor_->goToPosition(start + long(text.size()));
    close();
    // Sent after close(), so the blank lands behind the inserted text with the list already gone.
    if (blank) forwardToEditor(blank);
    emit completed(insert_[size_t(entry)]);
}

void CompletionPopup::forwardToEditor(QKeyEvent* key)
{
    // Tells eventFilter() to let this key through to the editor; otherwise it would come back to
    // the list. The old value returns even if the editor throws.
    const QScopedValueRollback<bool> guard(forwarding_, true);
    QCoreApplication::sendEvent(editor_, key);
}

// Just below the caret's line with the left edge at the caret; moved left to
// stay in view, and above the line where there is no room below. "In view" is
// the part of the screen the window covers, as the list lives in the window.
void CompletionPopup::placeBelowCaret()
{
    const long caret = caretPosition();
    const long line = editor_->lineFromPosition(caret);
    const long spaceWidth = editor_->textWidth(Sci::STYLE_DEFAULT, " ");
    // The editor knows an x only for real text, so each column of virtual space adds the width of
    // a blank.
    const int x = int(editor_->pointXOf(caret) + caretVirtualSpace() * spaceWidth);
    const int y = editor_->pointYOf(caret);
    const int lineHeight = editor_->lineHeightOf(line);
    // Placed in screen coordinates, as the window and the editor's viewport have different
    // origins; the last line turns the result back.
    const QPoint lineTop = editor_->viewport()->mapToGlobal(QPoint(x, y));

    QWidget* window = parentWidget();
    QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (const QScreen* screen = editor_->screen())
        bounds = bounds.intersected(screen->availableGeometry());

    QRect place(QPoint(lineTop.x(), lineTop.y() + lineHeight), size());
    // Right before left: a list wider than the bounds ends up flush left, where entries begin.
    if (place.right() > bounds.right()) place.moveRight(bounds.right());
    if (place.left() < bounds.left()) place.moveLeft(bounds.left());
    if (place.bottom() > bounds.bottom()) {
        // For bounds from 0 to 599, a line at 500 of height 18 and a list 182 high, the list would
        // end at 699; 500 - 182 is still in view, so it ends at 499, above the line. Without room
        // there either, it rests on the lower edge and may cover the line.
        if (lineTop.y() - place.height() >= bounds.top())
            place.moveBottom(lineTop.y() - 1);
        else
            place.moveBottom(bounds.bottom());
    }
    move(window->mapFromGlobal(place.topLeft()));
}

bool CompletionPopup::overridesShortcut(const QKeyEvent* key) const
{
    // Claimed with the list closed as well, since this key is what opens it.
    if (isCtrlSpace(key)) return true;
    if (!open_) return false;
    // While the list is open, every key it acts on is its own.
    using K = CompletionRules::Key;
    switch (keyOf(key)) {
        case K::Escape:
        case K::Accept:
        case K::Blank:
        case K::Shorten:
        case K::Right:
        case K::ListMove: return true;
        // Control characters and keys that type nothing (0) stay with the menus.
        case K::Character: return typedCharacter(key) >= 0x20;
        default: return false;
    }
}

bool CompletionPopup::editorKeyPress(QKeyEvent* key)
{
    if (!open_) {
        // Ctrl+Space never types its blank, whether or not a list opens.
        if (!isCtrlSpace(key)) return false;
        openAtCaret();
        return true;
    }
    return openListKeyPress(key);
}

bool CompletionPopup::openListKeyPress(QKeyEvent* key)
{
    // With the list already open the key does nothing, and its blank is not typed.
    if (isCtrlSpace(key)) return true;
    using CompletionRules::Action;
    // The result says who gets the key: false passes it on to the editor, true ends it here. Where
    // the list has to act after the editor did, the key is forwarded by hand and true is returned.
    switch (CompletionRules::actionFor(keyOf(key), typedCharacter(key))) {
        case Action::None: return false;
        case Action::Close: close(); return false;
        case Action::Dismiss: close(); return true;
        case Action::Complete: complete(); return true;
        case Action::CompleteAndType: complete(key); return true;
        case Action::Shorten:
            // With no word left, the key would take the caret before the word's start, so the list
            // closes and the editor has the key to itself.
            if (word_.empty()) {
                close();
                return false;
            }
            forwardToEditor(key);
            followCaret();
            return true;
        // Right takes the next character into the word. Where there is none to take, at the line's
        // end, beyond it or before a character that ends a word, the list closes and the caret
        // simply moves on.
        case Action::Take: {
            const long caret = caretPosition();
            const long lineEnd = editor_->lineEndPosition(editor_->lineFromPosition(caret));
            if (caretVirtualSpace() > 0 || caret >= lineEnd ||
                CompletionRules::endsWord(byteAt(caret))) {
                close();
                return false;
            }
            forwardToEditor(key);
            followCaret();
            return true;
        }
        case Action::MoveSelection: moveSelection(key->key()); return true;
        case Action::TypeAndExtend:
            // The editor goes first and the word is then read back from its text, so the list
            // follows what was really typed.
            forwardToEditor(key);
            followCaret();
            return true;
        case Action::CloseAndType:
        case Action::CloseTypeAndReopen: {
            // After a dot a new word begins, so a fresh list is opened there, once the dot is in
            // the text.
            const bool reopen = typedCharacter(key) == '.';
            close();
            forwardToEditor(key);
            if (reopen) openAtCaret();
            return true;
        }
    }
    return false;
}

bool CompletionPopup::eventFilter(QObject* watched, QEvent* event)
{
    // While the list is open this filter sits on both the application and the editor, so an event
    // for the editor that is let through can come here twice. After a Close the second call finds
    // the list closed and lets the key pass.
    if (watched == editor_ && !forwarding_) {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                if (!overridesShortcut(static_cast<QKeyEvent*>(event))) return false;
                event->accept();
                return true;
            case QEvent::KeyPress: return editorKeyPress(static_cast<QKeyEvent*>(event));
            case QEvent::FocusOut: close(); return false;
            default: return false;
        }
    }
    if (open_ && (event->type() == QEvent::MouseButtonPress ||
                  event->type() == QEvent::MouseButtonDblClick)) {
        // The application's filter also sees events for objects that are no widgets, such as
        // native windows; those are ignored.
        auto* widget = qobject_cast<QWidget*>(watched);
        // A click within the frame, on a row, the scroll bar or the grip, keeps the list open. Any
        // other closes it and still does its usual work, as false is returned.
        if (widget && widget != this && !isAncestorOf(widget)) close();
    }
    return false;
}
