#include "SearchBar.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "AllEdit.h"
#include "Announcer.h"
#include "CaseChange.h"
#include "EditorText.h"
#include "ScintillaEditor.h"
#include "Window.h"

namespace {

using Sci = QsciScintillaBase;

// How much of the text one step of a hunt or a count converts and reads, and
// how long a slice of steps may keep the window's thread: short, as the
// window's other work (the checks, the folds) may fall in the same turn of
// the event loop, and the two together are what the author feels.
constexpr long kPieceBytes = 256 * 1024;
constexpr qint64 kSliceMs = 2;
// Past this many matches the count keeps no places: it says "N matches".
constexpr size_t kMostStartsKept = 2'000'000;
// The bytes around the view that the marks of other matches cover at most.
constexpr long kMostMarkedBytes = 1 << 20;
constexpr int kMarkColour = 0x00C8FF;  // 0xBBGGRR: amber
constexpr int kSettleMs = 500;

// The count and the note keep a name of their own between searches, so that
// a screen reader hears them when a search settles, not at every key.
const char* const kCountName = "Matches";
const char* const kNoteName = "Search note";
const char* const kPassedEnd = "Passed the end of the document";
const char* const kPassedStart = "Passed the start of the document";

}  // namespace

size_t SearchBar::Piece::indexOf(Position at) const
{
    const size_t into = size_t(std::clamp(at, start, end) - start);
    return ascii ? into : EditorText::characterCount(std::string_view(utf8).substr(0, into));
}

SearchBar::Position SearchBar::Piece::positionOf(size_t index) const
{
    return start + Position(ascii ? index : EditorText::offsetOfCharacter(utf8, index));
}

SearchBar::SearchBar(ScintillaEditor& editor, AllEdit& all, Window& window, QWidget* parent)
    : QWidget(parent), editor_(editor), all_(all), window_(window)
{
    setObjectName("SearchBar");
    setAccessibleName("Search bar");
    build();
    indicator_ = editor_.indicator("search matches");
    editor_.setIndicatorStyleN(indicator_, Sci::INDIC_ROUNDBOX);
    editor_.setIndicatorForeN(indicator_, kMarkColour);
    // One timer for the hunt and the count: each turn of the event loop
    // gives the bar one slice, whatever it has to do.
    work_ = new QTimer(this);
    work_->setSingleShot(true);
    work_->setInterval(0);
    connect(work_, &QTimer::timeout, this, &SearchBar::workSlice);
    settleTimer_ = new QTimer(this);
    settleTimer_->setSingleShot(true);
    settleTimer_->setInterval(kSettleMs);
    connect(settleTimer_, &QTimer::timeout, this, &SearchBar::settle);
    // A change to the text moves the hit and the matches: the count starts
    // again once the changes of the moment are made.
    recount_ = new QTimer(this);
    recount_->setSingleShot(true);
    recount_->setInterval(0);
    connect(recount_, &QTimer::timeout, this, &SearchBar::startCount);
    connect(&editor_, &QsciScintillaBase::SCN_MODIFIED, this, [this](int, int type) {
        if (!isVisible() || !(type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE))) return;
        hitStart_ = hitEnd_ = -1;
        counted_.active = false;
        recount_->start();
    });
    connect(&editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (isVisible() && (updated & (Sci::SC_UPDATE_V_SCROLL | Sci::SC_UPDATE_CONTENT)))
            markInView();
    });
    hide();
}

// The fields' clear buttons come with the bar's first showing: the style asks
// the desktop's icon theme for their picture, which can take longer than the
// rest of the window's start-up, for a bar that most runs never open.
void SearchBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    phrase_->setClearButtonEnabled(true);
    replacement_->setClearButtonEnabled(true);
}

void SearchBar::build()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const auto field = [this](const char* name, const char* accessible) {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setAccessibleName(accessible);
        return edit;
    };
    const auto box = [](const char* name, const char* caption) {
        auto* check = new QCheckBox(caption);
        check->setObjectName(name);
        check->setAccessibleName(QString(caption).remove('&'));
        return check;
    };
    const auto button = [](const char* name, const char* caption) {
        auto* push = new QPushButton(caption);
        push->setObjectName(name);
        push->setAccessibleName(QString(caption).remove('&'));
        push->setAutoDefault(false);
        return push;
    };
    phrase_ = field("SearchText", "Search for");
    replacement_ = field("ReplaceText", "Replace with");
    // Alt with a letter reaches each while the bar shows; no command of the
    // window takes these.
    matchCase_ = box("SearchMatchCase", "Match &case");
    wholeWord_ = box("SearchWholeWord", "&Whole word");
    regularExpression_ = box("SearchRegularExpression", "Regular e&xpression");
    auto* previous = button("SearchPrevious", "Previous");
    auto* next = button("SearchNext", "Next");
    replace_ = button("SearchReplace", "&Replace");
    replaceAll_ = button("SearchReplaceAll", "Replace &all");
    auto* closer = button("SearchClose", "Close");
    count_ = new QLabel;
    count_->setObjectName("SearchCount");
    count_->setAccessibleName(kCountName);
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance("000000 of 000000"));
    note_ = new QLabel;
    note_->setObjectName("SearchNote");
    note_->setAccessibleName(kNoteName);

    auto* findLabel = new QLabel("Find:");
    findLabel->setBuddy(phrase_);
    auto* replaceLabel = new QLabel("Replace:");
    replaceLabel->setBuddy(replacement_);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(phrase_, 0, 1);
    grid->addWidget(previous, 0, 2);
    grid->addWidget(next, 0, 3);
    grid->addWidget(count_, 0, 4);
    grid->addWidget(matchCase_, 0, 5);
    grid->addWidget(wholeWord_, 0, 6);
    grid->addWidget(regularExpression_, 0, 7);
    grid->addWidget(closer, 0, 8);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replacement_, 1, 1);
    grid->addWidget(replace_, 1, 2);
    grid->addWidget(replaceAll_, 1, 3);
    grid->addWidget(note_, 1, 4, 1, 5);
    grid->setColumnStretch(1, 1);
    // Tab goes from the phrase to its replacement, then to what acts on them.
    QWidget* const order[] = {phrase_, replacement_, replace_,   replaceAll_,        previous,
                              next,    matchCase_,   wholeWord_, regularExpression_, closer};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    connect(phrase_, &QLineEdit::textEdited, this, &SearchBar::phraseEdited);
    connect(replacement_, &QLineEdit::textChanged, this, &SearchBar::encodeReplacement);
    for (QCheckBox* option : {matchCase_, wholeWord_, regularExpression_})
        connect(option, &QCheckBox::toggled, this, &SearchBar::optionsChanged);
    connect(previous, &QPushButton::clicked, this, &SearchBar::findPrevious);
    connect(next, &QPushButton::clicked, this, &SearchBar::findNext);
    connect(replace_, &QPushButton::clicked, this, &SearchBar::replaceOne);
    connect(replaceAll_, &QPushButton::clicked, this, &SearchBar::replaceAll);
    connect(closer, &QPushButton::clicked, this, &SearchBar::close);
    // Escape closes the bar from any of its parts.
    for (QWidget* part : findChildren<QWidget*>()) part->installEventFilter(this);
}

void SearchBar::applySettings()
{
    const QSignalBlocker a(matchCase_), b(wholeWord_), c(regularExpression_);
    matchCase_->setChecked(all_.SearchMatchCase);
    wholeWord_->setChecked(all_.SearchWholeWord);
    regularExpression_->setChecked(all_.SearchRegularExpression);
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    if (watched != phrase_ && watched != replacement_) return false;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (watched == replacement_) {
        replaceOne();
    } else if (key->modifiers() & Qt::ShiftModifier) {
        findPrevious();
    } else {
        findNext();
    }
    return true;
}

// The text, the caret and the selection

SearchBar::Position SearchBar::lineStartAt(Position at) const
{
    return editor_.positionFromLine(editor_.lineFromPosition(at));
}

SearchBar::Position SearchBar::lineEndAt(Position at) const
{
    return editor_.lineEndPosition(editor_.lineFromPosition(at));
}

std::string SearchBar::componentRange(Position start, Position end) const
{
    // Read where the text lies, in two parts when the component's gap falls
    // inside: moving the gap would move megabytes.
    const Position gap = editor_.gapPosition();
    if (start < gap && gap < end) {
        std::string text(editor_.storedRange(start, gap));
        text.append(editor_.storedRange(gap, end));
        return text;
    }
    return std::string(editor_.storedRange(start, end));
}

SearchBar::Piece SearchBar::piece(Position start, Position end) const
{
    Piece piece;
    piece.start = start;
    piece.end = end;
    piece.utf8 = componentRange(start, end);
    piece.ascii = EditorText::isAscii(piece.utf8);
    if (piece.ascii) {
        piece.bytes.swap(piece.utf8);
        piece.utf8 = std::string();
    } else {
        piece.bytes = EditorText::lineToDocument(piece.utf8, all_.codePage);
    }
    return piece;
}

QString SearchBar::selectedPhrase() const
{
    const Position start = editor_.selectionStartPosition();
    const Position end = editor_.selectionEndPosition();
    if (start == end || end > lineEndAt(start)) return {};
    return QString::fromUtf8(componentRange(start, end));
}

QString SearchBar::wordAtCaret(Position* start) const
{
    const Position caret = editor_.currentPosition();
    const Position lineStart = lineStartAt(caret);
    const std::string line = componentRange(lineStart, lineEndAt(caret));
    // Bytes from 0x80 up are word bytes in the code page and in UTF-8 alike.
    const CaseChange::Span span = CaseChange::wordAround(line, size_t(caret - lineStart));
    *start = lineStart + Position(span.start);
    return QString::fromUtf8(line.substr(span.start, span.end - span.start));
}

bool SearchBar::selectionIsAMatch(Piece* line, Search::Match* match) const
{
    if (!pattern_ || !pattern_->usable()) return false;
    const Position start = editor_.selectionStartPosition();
    const Position end = editor_.selectionEndPosition();
    if (start == end || end > lineEndAt(start)) return false;
    *line = piece(lineStartAt(start), lineEndAt(start));
    Search::Scanner scanner(*pattern_, line->bytes);
    const auto found = scanner.next(line->indexOf(start));
    if (!found || line->positionOf(found->start) != start || line->positionOf(found->end()) != end)
        return false;
    *match = *found;
    return true;
}

// Opening, typing, the options

void SearchBar::findNext()
{
    if (!isVisible()) return openWith(true);
    followCodePage();
    startHunt(true, onHit() ? hitEnd_ : editor_.selectionEndPosition());
}

void SearchBar::findPrevious()
{
    if (!isVisible()) return openWith(false);
    followCodePage();
    startHunt(false, onHit() ? hitStart_ : editor_.selectionStartPosition());
}

bool SearchBar::onHit() const
{
    // The caret moved away from the hit: the next one is looked for from there.
    return hitStart_ >= 0 && editor_.selectionStartPosition() == hitStart_ &&
           editor_.selectionEndPosition() == hitEnd_;
}

void SearchBar::openWith(bool forward)
{
    const QString selected = selectedPhrase();
    // A selection that is a hit of the last phrase (Escape left it so) goes
    // on with that phrase; another selection is the phrase.
    if (phrase_->text() != lastPhrase_) phrase_->setText(lastPhrase_);
    rebuildPattern();
    Piece line;
    Search::Match match;
    const bool onHit = !lastPhrase_.isEmpty() && selectionIsAMatch(&line, &match);
    QString phrase;
    Position from = 0;
    bool again = false;
    if (!selected.isEmpty() && !onHit) {
        phrase = selected;
        from = forward ? editor_.selectionStartPosition() : editor_.selectionEndPosition();
    } else if (!lastPhrase_.isEmpty()) {
        phrase = lastPhrase_;
        again = true;
    } else {
        phrase = wordAtCaret(&from);
        if (!forward) from += Position(phrase.toUtf8().size());
    }
    // The focus first, and for no reason that selects the field's text as
    // it comes: a screen reader that hears of the field's text before the
    // field takes the focus never says the field's name.
    show();
    phrase_->setFocus(Qt::OtherFocusReason);
    phrase_->setText(phrase);
    phrase_->selectAll();
    rebuildPattern();
    startCount();
    if (again) {
        from = forward ? editor_.selectionEndPosition() : editor_.selectionStartPosition();
    }
    origin_ = from;
    if (!phrase.isEmpty()) startHunt(forward, from);
}

void SearchBar::close()
{
    if (!isVisible()) return;
    lastPhrase_ = phrase_->text();
    hunt_.active = false;
    counted_.active = false;
    work_->stop();
    clearMarks();
    hide();
    editor_.setFocus(Qt::OtherFocusReason);
}

void SearchBar::phraseEdited()
{
    lastPhrase_ = phrase_->text();
    rebuildPattern();
    startCount();
    settleTimer_->start();
    if (!pattern_->usable()) {
        hunt_.active = false;
        hitStart_ = hitEnd_ = -1;
        clearMarks();
        return;
    }
    startHunt(true, origin_);
}

void SearchBar::optionsChanged()
{
    all_.SearchMatchCase = matchCase_->isChecked();
    all_.SearchWholeWord = wholeWord_->isChecked();
    all_.SearchRegularExpression = regularExpression_->isChecked();
    if (!isVisible()) return;
    phraseEdited();
}

void SearchBar::encodeReplacement()
{
    const CodePage::Encoded encoded = all_.codePage.fromUnicode(replacement_->text());
    replacementBytes_ = encoded.bytes;
    replacementForeign_ = encoded.badCharacter.has_value();
}

void SearchBar::followCodePage()
{
    // The Option menu may have read the document again in another code page:
    // the phrase's bytes and cases are that page's now.
    if (pattern_ && all_.codePage.name() == patternPage_) return;
    rebuildPattern();
    encodeReplacement();
    startCount();
}

void SearchBar::rebuildPattern()
{
    patternPage_ = all_.codePage.name();
    const Search::Options options{matchCase_->isChecked(), wholeWord_->isChecked(),
                                  regularExpression_->isChecked()};
    const CodePage::Encoded encoded = all_.codePage.fromUnicode(phrase_->text());
    pattern_.emplace(encoded.bytes, options, all_.codePage);
    if (encoded.badCharacter) {
        // A character the code page has none of is in no document of it.
        pattern_.emplace(std::string(), options, all_.codePage);
        say("\u201C" + phrase_->text().mid(*encoded.badCharacter, 1) +
            "\u201D is not in the document's code page");
        return;
    }
    say(QString::fromStdString(pattern_->error()));
}

// The hunt for the next or the previous hit

void SearchBar::startHunt(bool forward, Position from)
{
    if (!pattern_ || !pattern_->usable()) return;
    lastPhrase_ = phrase_->text();
    hunt_ = {true, forward, false, std::clamp(from, 0L, editor_.textLength()), from};
    say({});
    // The first slice goes to the hit alone, at once.
    QElapsedTimer clock;
    clock.start();
    while (hunt_.active && clock.elapsed() < kSliceMs) huntStep();
    if (hunt_.active || counted_.active) work_->start();
}

void SearchBar::workSlice()
{
    // The hit first: it is what the author waits for.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kSliceMs) {
        if (hunt_.active) {
            huntStep();
        } else if (counted_.active) {
            countStep();
        } else {
            return;
        }
    }
    work_->start();
}

bool SearchBar::huntStep()
{
    const Position length = editor_.textLength();
    if (hunt_.forward) {
        if (hunt_.at >= length && !hunt_.wrapped) hunt_.wrapped = true, hunt_.at = 0;
        if (hunt_.wrapped && (hunt_.at > hunt_.origin || hunt_.at >= length)) {
            noHit();
            return true;
        }
        const Position start = lineStartAt(hunt_.at);
        const Piece text = piece(start, lineEndAt(std::min(length, start + kPieceBytes)));
        Search::Scanner scanner(*pattern_, text.bytes);
        if (const auto found = scanner.next(text.indexOf(hunt_.at))) {
            foundHit(text.positionOf(found->start), text.positionOf(found->end()));
            return true;
        }
        hunt_.at = text.end >= length ? length : text.end + 1;
        return false;
    }
    if (hunt_.at <= 0 && !hunt_.wrapped) hunt_.wrapped = true, hunt_.at = length;
    if (hunt_.wrapped && (hunt_.at < hunt_.origin || hunt_.at <= 0)) {
        noHit();
        return true;
    }
    const Position start = lineStartAt(std::max(0L, hunt_.at - kPieceBytes));
    const Piece text = piece(start, lineEndAt(hunt_.at));
    Search::Scanner scanner(*pattern_, text.bytes);
    if (const auto found = scanner.previous(text.indexOf(hunt_.at))) {
        foundHit(text.positionOf(found->start), text.positionOf(found->end()));
        return true;
    }
    hunt_.at = start;
    return false;
}

void SearchBar::foundHit(Position start, Position end)
{
    const bool wrapped = hunt_.wrapped;
    const bool forward = hunt_.forward;
    hunt_.active = false;
    hitStart_ = start;
    hitEnd_ = end;
    origin_ = start;
    editor_.selectFromTo(start, end);
    editor_.openFoldsAtCaret();
    editor_.scrollRange(start, end);
    say(wrapped ? (forward ? kPassedEnd : kPassedStart) : QString());
    markInView();
    showCount();
    settleTimer_->start();
    emit wentToHit();
}

void SearchBar::noHit()
{
    hunt_.active = false;
    hitStart_ = hitEnd_ = -1;
    showCount();
    settleTimer_->start();
}

// The count

void SearchBar::startCount()
{
    counted_ = {};
    count_->clear();
    countedLength_ = editor_.textLength();
    if (!pattern_ || !pattern_->usable()) {
        // A phrase of characters the code page has not is in no document of it.
        const bool foreign = !phrase_->text().isEmpty() && pattern_ && pattern_->error().empty();
        count_->setText(foreign ? QString("No match") : QString());
        return;
    }
    counted_.active = true;
    work_->start();
}

void SearchBar::countStep()
{
    if (editor_.textLength() != countedLength_) return startCount();
    const Position length = countedLength_;
    if (counted_.at < length) {
        const Position start = counted_.at;
        const Piece text = piece(start, lineEndAt(std::min(length, start + kPieceBytes)));
        Search::Scanner scanner(*pattern_, text.bytes);
        size_t index = 0;
        Position place = text.start;
        for (auto found = scanner.next(0); found; found = scanner.next(found->end())) {
            ++counted_.total;
            if (!counted_.startsKept) continue;
            if (counted_.starts.size() == kMostStartsKept) {
                counted_.startsKept = false;
                counted_.starts = {};
                continue;
            }
            // Each place from the one before: a piece is walked once.
            if (text.ascii) {
                place = text.start + Position(found->start);
            } else {
                place += Position(EditorText::offsetOfCharacter(
                    std::string_view(text.utf8).substr(size_t(place - text.start)),
                    found->start - index));
            }
            index = found->start;
            counted_.starts.push_back(place);
        }
        counted_.at = text.end + 1;
    }
    if (counted_.at < length) return;
    counted_.active = false;
    showCount();
    settleTimer_->start();
}

void SearchBar::showCount()
{
    if (counted_.active || !pattern_ || !pattern_->usable()) return;
    size_t current = 0;
    if (hitStart_ >= 0 && counted_.startsKept) {
        const auto at = std::lower_bound(counted_.starts.begin(), counted_.starts.end(), hitStart_);
        if (at != counted_.starts.end() && *at == hitStart_)
            current = size_t(at - counted_.starts.begin()) + 1;
    }
    count_->setText(QString::fromStdString(Search::countText(current, counted_.total)));
}

void SearchBar::settle()
{
    // The count, heard once it stands; the hit's line as the window's Find
    // tells it.
    if (counted_.active || hunt_.active) return settleTimer_->start();
    count_->setAccessibleName(count_->text().isEmpty() ? QString(kCountName) : count_->text());
    if (note_->accessibleName() != note_->text())
        note_->setAccessibleName(note_->text().isEmpty() ? QString(kNoteName) : note_->text());
    if (hitStart_ < 0) return phrase_->setAccessibleDescription({});
    const int line = editor_.lineFromPosition(hitStart_);
    const std::string text =
        componentRange(editor_.positionFromLine(line), editor_.lineEndPosition(line));
    const QString hitLine = "Line " + QString::number(line + 1) + ": " + QString::fromUtf8(text);
    phrase_->setAccessibleDescription(hitLine);
    // A screen reader stays in the field while the hit is selected in the
    // text: what it would have seen there is said, once it stands.
    QStringList heard;
    for (const QString& part : {note_->text(), count_->text(), hitLine})
        if (!part.isEmpty()) heard << part;
    Announcer::say(this, heard.join(". "));
}

QString SearchBar::countShown() const
{
    return count_->text();
}

QString SearchBar::noteShown() const
{
    return note_->text();
}

bool SearchBar::busy() const
{
    return hunt_.active || counted_.active;
}

void SearchBar::say(const QString& note)
{
    note_->setText(note);
}

// The other matches in view

void SearchBar::clearMarks()
{
    editor_.setCurrentIndicator(indicator_);
    editor_.clearIndicatorSpan(0, editor_.textLength());
}

void SearchBar::markInView()
{
    clearMarks();
    if (!pattern_ || !pattern_->usable()) return;
    const int first = editor_.documentLineFromShown(editor_.firstShownLine());
    const int last =
        editor_.documentLineFromShown(editor_.firstShownLine() + editor_.linesOnScreen());
    const Position start = editor_.positionFromLine(first);
    const Position end =
        std::min(editor_.lineEndPosition(std::min(last, editor_.documentLines() - 1)),
                 start + kMostMarkedBytes);
    const Piece text = piece(start, lineEndAt(end));
    Search::Scanner scanner(*pattern_, text.bytes);
    for (auto found = scanner.next(0); found; found = scanner.next(found->end())) {
        const Position from = text.positionOf(found->start);
        if (from == hitStart_) continue;
        editor_.fillIndicatorSpan(from, text.positionOf(found->end()) - from);
    }
}

// Replacing

bool SearchBar::replacementStorable()
{
    followCodePage();
    if (replacementForeign_)
        say("The replacement holds a character the document's code page has not");
    return !replacementForeign_;
}

void SearchBar::replaceOne()
{
    if (!replacementStorable()) return;
    Piece line;
    Search::Match match;
    if (!selectionIsAMatch(&line, &match)) return findNext();
    const std::string bytes = pattern_->expand(line.bytes, match, replacementBytes_);
    const std::string utf8 = EditorText::lineFromDocument(bytes, all_.codePage);
    const Position start = line.positionOf(match.start);
    editor_.replaceRange(start, line.positionOf(match.end()), utf8);
    // On from the end of what went in, which is never searched again.
    const Position after = start + Position(utf8.size());
    editor_.setEmptySelection(after);
    hitStart_ = hitEnd_ = -1;
    startHunt(true, after);
}

void SearchBar::replaceAll()
{
    if (!replacementStorable() || !pattern_ || !pattern_->usable()) return;
    Piece line;
    Search::Match match;
    Position start = 0, end = editor_.textLength();
    // A selection that is more than one hit is where to replace.
    const bool inSelection = editor_.selectionStartPosition() != editor_.selectionEndPosition() &&
                             !selectionIsAMatch(&line, &match);
    if (inSelection) {
        start = editor_.selectionStartPosition();
        end = editor_.selectionEndPosition();
    }
    const std::string utf8 = componentRange(start, end);
    const EditorText::Encoded encoded = EditorText::toDocument(utf8, all_.codePage, BreakStyle::LF);
    if (encoded.badLine >= 0) {
        say("Line " + QString::number(editor_.lineFromPosition(start) + encoded.badLine + 1) +
            " holds a character the code page cannot store: nothing replaced");
        return;
    }
    const Search::Replaced replaced =
        Search::replaceAll(*pattern_, encoded.bytes, replacementBytes_);
    const std::string note = Search::replacedNote(replaced.count);
    window_.tell(note, replaced.count ? "Replaced" : "No match");
    say(QString::fromStdString(note));
    if (replaced.count == 0) return;
    // Only what changed goes to the component: one change, one undo step, and
    // the recovery journal writes the span, not the document.
    const std::string& before = encoded.bytes;
    const std::string& after = replaced.text;
    const size_t same =
        size_t(std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first -
               before.begin());
    size_t sameEnd = 0;
    while (sameEnd < before.size() - same && sameEnd < after.size() - same &&
           before[before.size() - 1 - sameEnd] == after[after.size() - 1 - sameEnd])
        ++sameEnd;
    const Position from = start + Position(EditorText::offsetOfCharacter(utf8, same));
    const Position to =
        start + Position(EditorText::offsetOfCharacter(utf8, before.size() - sameEnd));
    const std::string middle = EditorText::lineFromDocument(
        std::string_view(after).substr(same, after.size() - same - sameEnd), all_.codePage);
    editor_.replaceRange(from, to, middle);
    hitStart_ = hitEnd_ = -1;
    if (inSelection) {
        const Position newEnd = end + Position(middle.size()) - (to - from);
        editor_.selectFromTo(start, newEnd);
    }
    startCount();
}
