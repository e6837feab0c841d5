/*
 * Searches the files of a folder for a text on a worker thread and fills a list with what it
 * finds, while the window stays free for keys and paint. start() makes the pattern and starts the
 * worker, whose callbacks put whole files of hits into waiting_ under mutex_. A timer on the
 * window's thread calls takeResults(), which moves them into the list in short slices and ends in
 * finish() once the worker is done and the queue empty. rows_ runs parallel to the list, so that a
 * row's number is enough for choose() to open its place. A new search or the destructor first
 * stops and joins the worker, since it works on this object's members.
 */
#include "FindInFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "AllEdit.h"
#include "Dialogs.h"
#include "Error.h"
#include "Paths.h"
#include "Platform.h"

namespace {

// How long the window's thread spends taking results in, at most, before it
// goes back to the keys and the paint; and how often it looks for them.
constexpr qint64 kIntakeBudgetMs = 6;
constexpr int kIntakeIntervalMs = 10;

// A match's row with its match marked: bold on a light wash of the
// selection's colour. The row's text stays the plain line, which is what a
// screen reader reads; only the paint knows of the mark.
class MarkedMatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The mark is a point used as a pair: x is where the match starts in the row's text, y how
    // long it is. A row without one, such as a file's heading, yields (0, 0) and is painted the
    // ordinary way.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QPoint mark = index.data(FindInFiles::kMatchRole).toPoint();
        if (mark.y() <= 0) return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        // With the text taken out, the style draws the background, selection and focus only; the
        // text follows below from the layout, which can carry the mark's format.
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        const bool selected = item.state & QStyle::State_Selected;
        QTextCharFormat marked;
        marked.setFontWeight(QFont::Bold);
        QColor wash = item.palette.color(QPalette::Highlight);
        // A selected row already lies on the highlight colour, so the wash goes fully transparent
        // there and the bold alone marks the match.
        wash.setAlpha(selected ? 0 : 70);
        marked.setBackground(wash);
        QTextLayout layout(text, item.font);
        layout.setFormats({{mark.x(), mark.y(), marked}});
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough that the line does not break; only this one line is laid out and drawn, and
        // the clip below cuts it at the row's edge.
        line.setLineWidth(1e6);
        layout.endLayout();

        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        painter->save();
        painter->setClipRect(room);
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, QPointF(room.left() + margin,
                                     room.top() + (room.height() - line.height()) / 2));
        painter->restore();
    }
};

// Gives the number with its noun: 1 takes the singular, while 0 and the rest take the plural, as
// in "0 files".
QString counted(size_t count, const char* one, const char* many)
{
    return QLocale::c().toString(qulonglong(count)) + " " + (count == 1 ? one : many);
}

QLineEdit* field(const QString& name, const QString& accessibleName)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    return edit;
}

QLabel* labelFor(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

FindInFiles::FindInFiles(AllEdit& all, Dialogs& dialogs, Hooks hooks, QWidget* parent)
    : TitledList("FindInFiles", new QListWidget, QMargins(4, 2, 4, 2), parent),
      all_(all),
      dialogs_(dialogs),
      hooks_(std::move(hooks))
{
    // The cast holds because the view is the QListWidget handed to TitledList just above.
    list_ = static_cast<QListWidget*>(view());
    list_->setUniformItemSizes(true);
    list_->setItemDelegate(new MarkedMatchDelegate(list_));
    text_ = field("FindInFilesText", "Find in files");
    folder_ = field("FindInFilesFolder", "Folder");
    mask_ = field("FindInFilesMask", "File mask");
    choose_ = new QPushButton("Choose\u2026");
    choose_->setAccessibleName("Choose folder");
    matchCase_ = new QCheckBox("Match case");
    wholeWord_ = new QCheckBox("Whole word");
    expression_ = new QCheckBox("Regular expression");
    find_ = new QPushButton("Find");
    cancel_ = new QPushButton("Cancel");
    cancel_->setEnabled(false);
    status_ = new QLabel;
    status_->setObjectName("FindInFilesStatus");

    auto* fields = new QHBoxLayout;
    fields->addWidget(labelFor("Find:", text_));
    fields->addWidget(text_, 2);
    fields->addWidget(labelFor("Folder:", folder_));
    fields->addWidget(folder_, 2);
    fields->addWidget(choose_);
    fields->addWidget(labelFor("Mask:", mask_));
    fields->addWidget(mask_, 1);
    auto* options = new QHBoxLayout;
    for (QWidget* each :
         std::initializer_list<QWidget*>{matchCase_, wholeWord_, expression_, find_, cancel_})
        options->addWidget(each);
    options->addWidget(status_, 1);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertLayout(0, fields);
    column->insertLayout(1, options);
    setTitle("Find in files results");

    for (QLineEdit* edit : {text_, folder_, mask_}) {
        connect(edit, &QLineEdit::returnPressed, this, &FindInFiles::start);
    }
    // Must come after the layouts are inserted: that is what makes the fields and buttons children
    // of the panel, and a key goes first to the child with the focus. A widget added later would
    // not have its Escape seen.
    for (QWidget* each : findChildren<QWidget*>()) each->installEventFilter(this);
    connect(find_, &QPushButton::clicked, this, &FindInFiles::start);
    connect(cancel_, &QPushButton::clicked, this, &FindInFiles::cancel);
    connect(choose_, &QPushButton::clicked, this, &FindInFiles::chooseFolder);
    // textEdited comes from typing only, not from setText(), so the browser's folder filled in by
    // open() does not count as the author's choice.
    connect(folder_, &QLineEdit::textEdited, this, [this] { folderChosen_ = true; });
    intake_ = new QTimer(this);
    intake_->setInterval(kIntakeIntervalMs);
    connect(intake_, &QTimer::timeout, this, &FindInFiles::takeResults);
}

FindInFiles::~FindInFiles()
{
    // The worker holds `this` and uses the pattern, the queue and the mutex, so it has to be
    // joined before the members are destroyed.
    stopWorker();
}

void FindInFiles::open(const QString& text)
{
    // The folder the author chose last time, while it is still there;
    // else the browser's.
    if (!folderChosen_ && !all_.FindInFilesFolder.empty() &&
        Platform::isFolder(all_.FindInFilesFolder)) {
        folder_->setText(Platform::pathToQt(all_.FindInFilesFolder));
        folderChosen_ = true;
    }
    if (!folderChosen_ && hooks_.browserFolder)
        folder_->setText(Platform::pathToQt(hooks_.browserFolder()));
    mask_->setText(QString::fromStdString(all_.FindInFilesMask));
    // The focus before the text: a screen reader told of the field's text
    // first never says the field's name.
    show();
    text_->setFocus();
    // With no text given, the field keeps that of the last search; it is selected either way, so
    // typing replaces it.
    if (!text.isEmpty()) text_->setText(text);
    text_->selectAll();
}

void FindInFiles::chooseFolder()
{
    const auto folder =
        dialogs_.pickFolder("Choose the folder to search", Platform::pathFromQt(folder_->text()));
    if (!folder) return;
    folder_->setText(Platform::pathToQt(*folder));
    folderChosen_ = true;
}

// Blocks the window's thread until the worker has returned. The flag is lowered only after the
// join: lowered earlier, the worker could miss it and search on. Lowering it also clears what a
// cancel() left raised, which would otherwise stop the next search at its start.
void FindInFiles::stopWorker()
{
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    stop_ = false;
}

void FindInFiles::start()
{
    // Once the worker is joined no other thread touches the queue, the counters or the pattern, so
    // what follows resets them without the lock.
    stopWorker();
    intake_->stop();
    list_->clear();
    rows_.clear();
    waiting_.clear();
    shownHits_ = shownFiles_ = 0;
    setTitle("Find in files results");

    const std::string folder = Platform::pathFromQt(folder_->text());
    const std::string mask = mask_->text().trimmed().toStdString();
    all_.FindInFilesMask = mask;
    if (!Platform::isFolder(folder)) {
        say("There is no folder \"" + folder_->text() + "\" to search.");
        return;
    }
    pattern_.reset();  // before the code page it reads goes
    codePage_ = std::make_unique<CodePage>(all_.codePage);
    // A text that cannot be made into a pattern throws an AppError; its message goes to the status
    // label and no worker starts.
    try {
        pattern_.emplace(
            FileSearch::patternFor(text_->text(),
                                   Search::Options{matchCase_->isChecked(), wholeWord_->isChecked(),
                                                   expression_->isChecked()},
                                   *codePage_));
    } catch (const AppError& problem) {
        say(QString::fromStdString(problem.what()));
        return;
    }
    searchedFolder_ = folder;
    // The browser's folder is not stored, so that the panel goes on following the browser until
    // the author picks or types a folder.
    if (folderChosen_) all_.FindInFilesFolder = folder;
    searched_ = total_ = 0;
    workerDone_ = false;
    finished_ = false;
    cancel_->setEnabled(true);
    say("Searching\u2026");
    // The folder and mask are copied into the thread, but the pattern is read in place: pattern_
    // and the code page under it must stay as they are until the worker is joined.
    worker_ = std::thread([this, folder, mask] {
        const FileSearch::Summary summary = FileSearch::searchFolder(
            folder, mask, *pattern_, stop_,
            [this](FileSearch::FileHits&& hits) {
                const std::lock_guard lock(mutex_);
                waiting_.push_back(std::move(hits));
            },
            [this](size_t searched, size_t total) {
                const std::lock_guard lock(mutex_);
                searched_ = searched;
                total_ = total;
            });
        const std::lock_guard lock(mutex_);
        // The summary is written before the flag and under the same lock, so whoever sees
        // workerDone_ set finds the summary complete.
        summary_ = summary;
        workerDone_ = true;
    });
    intake_->start(kIntakeIntervalMs);
}

// Only raises the flag that searchFolder was given and returns at once. The timer runs on, so
// files already queued still reach the list and finish() reports the search as cancelled.
void FindInFiles::cancel()
{
    stop_ = true;
}

// Takes one file from the queue per turn of the loop. The lock is held just to move it out; its
// rows are built after, so the worker can go on adding. Time is checked between files, so a file
// with very many hits can run past the budget.
void FindInFiles::takeResults()
{
    QElapsedTimer clock;
    clock.start();
    size_t searched = 0, total = 0;
    bool done = false, more = false;
    const size_t filesBefore = shownFiles_;
    for (;;) {
        FileSearch::FileHits file;
        {
            const std::lock_guard lock(mutex_);
            searched = searched_;
            total = total_;
            // Done once the worker is and every file it found is shown.
            done = workerDone_ && waiting_.empty();
            if (waiting_.empty()) break;
            if (clock.elapsed() >= kIntakeBudgetMs) {
                more = true;
                break;
            }
            file = std::move(waiting_.front());
            waiting_.pop_front();
        }
        addFile(file);
    }
    if (shownFiles_ != filesBefore)
        setTitle("Find in files results: " + counted(shownHits_, "match", "matches") + " in " +
                 counted(shownFiles_, "file", "files"));
    // Leaves before the progress text below, which would overwrite the summary finish() has just
    // shown.
    if (done) return finish();
    // Rows still waiting are taken in as soon as the keys and the paint have
    // had their turn; else the worker is looked at again in a while.
    intake_->setInterval(more ? 0 : kIntakeIntervalMs);
    // Until the worker first reports a total, the label keeps the text start() gave it.
    if (total > 0)
        status_->setText("Searching: " + QLocale::c().toString(qulonglong(searched)) + " of " +
                         counted(total, "file", "files"));
}

// Cuts the searched folder off for display; rows_ keeps the full path. The separator is part of
// what is compared, so searching /a/b turns /a/b/c.txt into c.txt but would not cut /a/bc/d.txt.
// It is added only when lacking, or a root folder "/" would become "//" and match nothing.
QString FindInFiles::shownName(const std::string& path) const
{
    std::string shown = path;
    const std::string folder = searchedFolder_.ends_with(kPathSeparator)
                                   ? searchedFolder_
                                   : searchedFolder_ + kPathSeparator;
    if (shown.starts_with(folder)) shown = shown.substr(folder.size());
    return ::shownPath(shown, *codePage_);
}

void FindInFiles::addFile(const FileSearch::FileHits& file)
{
    // The list's own signals stay quiet while a file's rows go in; a screen
    // reader learns of them as it reads the list.
    list_->setUpdatesEnabled(false);
    auto* head =
        new QListWidgetItem(shownName(file.path) + " (" + QString::number(file.hits.size()) + ")");
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    list_->addItem(head);
    // A heading opens its file's first match. A file must come with at least one hit, and each
    // item added to the list needs its entry here in the same order, or choose() would open the
    // wrong place.
    rows_.push_back({file.path, file.hits.front().line, int(file.hits.front().offset)});
    for (const FileSearch::Hit& hit : file.hits) {
        QString line = codePage_->toUnicode(hit.text);
        // One blank for one tab, so the match's offset still holds.
        line.replace('\t', ' ');
        // Each byte is one character of the code page: the match stands where
        // its bytes do, less the blanks the row leaves off the line's start.
        const QString shown = line.trimmed();
        const qsizetype lead = shown.isEmpty() ? 0 : line.indexOf(shown.front());
        const QString prefix = "    Line " + QString::number(hit.line) + ": ";
        auto* row = new QListWidgetItem(prefix + shown);
        const qsizetype start = qsizetype(hit.shownAt) - lead;
        // A match reaching into the blanks trimmed off the end is shortened to what the row shows:
        // with 7 characters shown, start 5 and length 4, 2 are marked. One that starts in the
        // blanks dropped from the front gets no mark.
        const qsizetype length = std::min<qsizetype>(qsizetype(hit.length),
                                                     shown.size() - std::max<qsizetype>(start, 0));
        if (start >= 0 && length > 0)
            row->setData(kMatchRole, QPoint(int(prefix.size() + start), int(length)));
        list_->addItem(row);
        rows_.push_back({file.path, hit.line, int(hit.offset)});
    }
    list_->setUpdatesEnabled(true);
    shownHits_ += file.hits.size();
    ++shownFiles_;
}

void FindInFiles::finish()
{
    intake_->stop();
    // Setting workerDone_ was the worker's last step, so this wait is short, and after it summary_
    // can be read without the lock.
    if (worker_.joinable()) worker_.join();
    finished_ = true;
    cancel_->setEnabled(false);
    const FileSearch::Summary& s = summary_;
    QString said = s.hits == 0 ? "No matches in " + counted(s.searched, "file", "files")
                               : counted(s.hits, "match", "matches") + " in " +
                                     counted(s.filesWithHits, "file", "files") + " (" +
                                     QLocale::c().toString(qulonglong(s.searched)) + " searched)";
    // Replaces the sentence above, since a cancelled search has to say how many of the files it
    // got through.
    if (s.cancelled)
        said = "Cancelled after " + QLocale::c().toString(qulonglong(s.searched)) + " of " +
               counted(s.files, "file", "files") + ": " + counted(s.hits, "match", "matches");
    QStringList passed;
    if (s.binary) passed << counted(s.binary, "binary file", "binary files");
    if (s.tooLarge)
        passed << counted(s.tooLarge, "file", "files") + " over " +
                      QString::number(FileSearch::kLargestFile >> 20) + " MB";
    if (s.unreadable)
        passed << counted(s.unreadable, "file or folder", "files or folders") +
                      " that could not be read";
    if (!passed.isEmpty()) said += "; passed over " + passed.join(", ");
    say(said);
    // A search started from the panel hands the keyboard to its results,
    // on the first match, so that the arrows and Return take it from there.
    if (list_->count() > 1) {
        // Row 0 is the first file's heading, row 1 its first match. The keyboard moves only if the
        // focus is still inside the panel, so an author who has gone back to the editor is not
        // pulled away.
        list_->setCurrentRow(1);
        const QWidget* focus = QApplication::focusWidget();
        if (focus && isAncestorOf(focus)) list_->setFocus();
    }
    emit searchEnded();
}

// Sets the accessible name along with the text. The running count in takeResults() sets the text
// alone, so the name changes with the messages and not with every tick.
void FindInFiles::say(const QString& text)
{
    status_->setText(text);
    status_->setAccessibleName(text);
}

void FindInFiles::choose(int row)
{
    if (row < 0 || row >= int(rows_.size()) || !hooks_.openHit) return;
    // A copy, not a reference: if opening the hit leads to a new search, rows_ is cleared while
    // the path is still in use.
    const Row chosen = rows_[size_t(row)];
    hooks_.openHit(chosen.path, chosen.line, chosen.offset);
}

bool FindInFiles::eventFilter(QObject* watched, QEvent* event)
{
    // Escape anywhere in the panel ends a search under way, closes the panel
    // and hands the keyboard back to the editor.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Does not wait for the worker; the search winds down behind the hidden panel. Returning
        // true keeps the key from the child that had the focus.
        cancel();
        hide();
        emit closed();
        return true;
    }
    return TitledList::eventFilter(watched, event);
}
