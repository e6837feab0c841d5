/*
 * Lists a file's kept versions, previews one and restores it, with the reading and comparing done
 * on pool threads. showFile() sets file_ and versions_, then fillList() outdates earlier work,
 * queues a count for each version and selects the first row, which queues its preview. The tasks
 * hold copies and shared pointers, not the dialog, and hand results to Inbox::post(), which queues
 * takeCount() or takePreview() on the dialog's thread. Both drop a result of an older generation.
 * Row numbers index the list and versions_ alike, so the two must stay in the same order.
 */
#include "VersionsDialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "AccessibleViews.h"
#include "AllEdit.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "EditorText.h"
#include "Guard.h"
#include "LineDifference.h"
#include "Paths.h"
#include "Platform.h"
#include "ScintillaEditor.h"
#include "VersionRestore.h"
#include "Window.h"

namespace {

// A few workers for every dialog: each holds one version's bytes while it
// counts, so twenty 20 MB versions are never all in memory at once.
class Workers : public QThreadPool {
public:
    // Half the processor's threads, kept between 1 and 4: 1 thread gives 0 and so 1 worker, 6 give
    // 3, 16 give 8 and so 4.
    Workers() { setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4)); }
};

QThreadPool& workers()
{
    // Made at the first call and shared by later dialogs; at program end its destructor waits for
    // tasks still running.
    static Workers pool;
    return pool;
}

// The version the user looks at goes before the counts still waiting.
constexpr int kBeforeCounts = 1;

QString savedText(long long timeNs)
{
    // Nanoseconds become milliseconds, rounded toward zero: 1,500,000,000 ns is 1500 ms. The
    // format has no fraction, so that shows as one whole second after the epoch.
    return QDateTime::fromMSecsSinceEpoch(timeNs / 1000000)
        .toLocalTime()
        .toString("yyyy-MM-dd HH:mm:ss");
}

QString sizeText(long long size)
{
    return QLocale().formattedDataSize(size);
}

QString changedText(long long count)
{
    return count == 1 ? QString("1 line changed") : QString("%1 lines changed").arg(count);
}

}  // namespace

// Where the workers' results go: the dialog while it lives, nowhere after.
// Posting happens under the lock, so the dialog cannot go between the test
// and the post; a result posted and not yet taken goes with the dialog.
struct VersionsDialog::Inbox {
    // Guards `dialog`; listGeneration is atomic instead, so a worker can test it without waiting
    // for a post.
    std::mutex mutex;
    VersionsDialog* dialog = nullptr;
    // The list the counts are for; counts for an older one are not made.
    std::atomic<unsigned> listGeneration{0};

    bool wants(unsigned generation) const { return listGeneration == generation; }
    void post(const std::function<void(VersionsDialog&)>& take)
    {
        std::lock_guard lock(mutex);
        if (!dialog) return;
        // The queued call runs later without the lock, so it carries its own copy of the pointer.
        // Naming `to` as the receiver makes it run on the dialog's thread.
        VersionsDialog* to = dialog;
        QMetaObject::invokeMethod(
            to, [to, take] { take(*to); }, Qt::QueuedConnection);
    }
    void close()
    {
        // Waits for a post in progress; a later one finds no dialog. Raising the generation also
        // lets counts still in the queue return before they read anything.
        std::lock_guard lock(mutex);
        dialog = nullptr;
        ++listGeneration;
    }
};

// The window's text, as lines, made once by whichever count needs it first.
struct VersionsDialog::Counting {
    // Touched only inside call_once after the dialog's constructor, so it needs no lock of its
    // own.
    std::string windowText;
    CodePage codePage;
    std::once_flag once;
    LineSet lines;

    const LineSet& windowLines()
    {
        // Other workers wait here until the lines are ready. Should the making throw, the flag
        // stays unset and the next count tries again, which is why the text is let go last.
        std::call_once(once, [this] {
            lines = LineSet::ofEditorText(windowText, codePage);
            // Swapping with an empty string frees the memory at once, where clear() may keep it.
            std::string().swap(windowText);
        });
        return lines;
    }
};

VersionsDialog::VersionsDialog(AllEdit& all, std::string windowText, QWidget* parent)
    : QDialog(parent),
      all_(all),
      inbox_(std::make_shared<Inbox>()),
      counting_(std::make_shared<Counting>())
{
    // Set without the lock, as no worker knows this inbox yet. Inbox and counting text must both
    // be ready before fillFileBox(), which can already start counts.
    inbox_->dialog = this;
    counting_->windowText = std::move(windowText);
    counting_->codePage = all.codePage;
    pickFile = [this] { return askSystemForFile(); };
    setObjectName("VersionsDialog");
    setWindowTitle("Earlier versions");
    setAccessibleName("Earlier versions");
    createControls();
    fillFileBox();
    resize(760, 580);
}

VersionsDialog::~VersionsDialog()
{
    // Runs before the members and child widgets are destroyed, so no worker can post to a dialog
    // that is half gone.
    inbox_->close();
}

void VersionsDialog::createControls()
{
    fileBox = new QComboBox;
    // Its rows as the window's own lists have them, for a screen reader.
    AccessibleViews::manage(fileBox->view());
    fileBox->setAccessibleName("File");
    // Keeps a long path from widening the dialog: the box asks for room for 40 characters, not for
    // its longest row.
    fileBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fileBox->setMinimumContentsLength(40);
    auto* fileLabel = new QLabel("&File:");
    fileLabel->setBuddy(fileBox);
    otherFileButton = new QPushButton(QString::fromUtf8("Other file\u2026"));
    otherFileButton->setAccessibleName(QString::fromUtf8("Other file\u2026"));

    versionList = new QTreeWidget;
    versionList->setAccessibleName("Versions");
    versionList->setHeaderLabels({"Saved", "Size", "Lines changed"});
    versionList->setRootIsDecorated(false);
    versionList->setUniformRowHeights(true);
    versionList->setAllColumnsShowFocus(true);
    versionList->setSelectionMode(QAbstractItemView::SingleSelection);
    versionList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    versionList->header()->setStretchLastSection(false);

    preview = new ScintillaEditor;
    preview->setObjectName("VersionPreview");
    preview->setAccessibleName("Text of the version");
    preview->setCodePage(all_.codePage);
    preview->setReadOnly(true);
    preview->installEventFilter(this);

    restoreButton = new QPushButton("Restore");
    restoreButton->setAccessibleName("Restore");
    restoreButton->setEnabled(false);
    closeButton = new QPushButton("Close");
    closeButton->setAccessibleName("Close");
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the list would
    // then press one of them.
    for (QPushButton* button : {otherFileButton, restoreButton, closeButton})
        button->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(fileLabel);
    top->addWidget(fileBox, 1);
    top->addWidget(otherFileButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(restoreButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(versionList, 2);
    layout->addWidget(preview, 3);
    layout->addLayout(buttons);

    // Follows the layouts, which make the controls children of this dialog; setTabOrder() needs
    // both widgets in one window.
    setTabOrder(fileBox, otherFileButton);
    setTabOrder(otherFileButton, versionList);
    setTabOrder(versionList, preview);
    setTabOrder(preview, restoreButton);
    setTabOrder(restoreButton, closeButton);

    connect(fileBox, &QComboBox::currentIndexChanged, this, &VersionsDialog::chooseFileAt);
    connect(otherFileButton, &QPushButton::clicked, this, &VersionsDialog::pickOtherFile);
    connect(versionList, &QTreeWidget::currentItemChanged, this, &VersionsDialog::previewChosen);
    connect(restoreButton, &QPushButton::clicked, this, &VersionsDialog::restoreChosen);
    connect(closeButton, &QPushButton::clicked, this, &VersionsDialog::reject);
}

void VersionsDialog::fillFileBox()
{
    std::vector<std::pair<QString, std::string>> files;
    // shownPath() has finished before emplace_back() builds the pair, so the path is moved only
    // after it was read.
    for (std::string& file : Versions::files())
        files.emplace_back(shownPath(file, all_.codePage), std::move(file));
    // Sorts by the path as shown, and by its bytes where two look the same.
    std::sort(files.begin(), files.end());
    {
        // The first item added to an empty combo box becomes current, and its signal would list a
        // file nobody chose.
        const QSignalBlocker quiet(fileBox);
        for (const auto& [shown, file] : files)
            fileBox->addItem(shown, QByteArray::fromStdString(file));
        fileBox->setCurrentIndex(-1);
    }
    // The document's own file, when the saves kept some of its versions.
    const std::string own = all_.window().savePath();
    if (!own.empty() &&
        fileBox->findData(QByteArray::fromStdString(Platform::absolutePath(own))) >= 0)
        showFile(Platform::absolutePath(own));
}

void VersionsDialog::showFile(const std::string& file)
{
    // The path is kept as bytes beside the shown text, since turning the shown text back into a
    // path might not give the same bytes.
    const QByteArray data = QByteArray::fromStdString(file);
    int index = fileBox->findData(data);
    // Without this, adding or choosing the row would call chooseFileAt(), and through it this
    // method again, for one change of file.
    const QSignalBlocker quiet(fileBox);
    if (index < 0) {
        fileBox->addItem(shownPath(file, all_.codePage), data);
        index = fileBox->count() - 1;
    }
    fileBox->setCurrentIndex(index);
    file_ = file;
    versions_ = Versions::of(file);
    fillList();
}

void VersionsDialog::chooseFileAt(int index)
{
    if (index < 0) return;
    showFile(fileBox->itemData(index).toByteArray().toStdString());
}

void VersionsDialog::pickOtherFile()
{
    // A cancelled or empty choice leaves the list as it is.
    if (const auto file = pickFile(); file && !file->empty())
        showFile(Platform::absolutePath(*file));
}

std::optional<std::string> VersionsDialog::askSystemForFile()
{
    const std::string own = all_.window().savePath();
    const QString start = own.empty()
                              ? QString()
                              : QFileInfo(QFile::decodeName(QByteArray::fromStdString(own))).path();
    const QString chosen = QFileDialog::getOpenFileName(this, "Other file", start);
    if (chosen.isEmpty()) return std::nullopt;
    // With the host's separator, as the browser hands a path on.
    return QFile::encodeName(QDir::toNativeSeparators(chosen)).toStdString();
}

void VersionsDialog::fillList()
{
    // The workers' copy of the generation changes with the dialog's own, before any new task is
    // queued, so that counts for the old list stop and the new ones are wanted.
    inbox_->listGeneration = ++listGeneration_;
    // Needed for a file without versions: no row is then selected, and a preview still on its way
    // would fill the emptied pane.
    ++previewGeneration_;
    {
        // versions_ already holds the new file's versions, so a change of current row while the
        // old rows go would preview the wrong one.
        const QSignalBlocker quiet(versionList);
        versionList->clear();
        for (const Versions::Version& version : versions_) {
            auto* item = new QTreeWidgetItem(
                versionList,
                {savedText(version.timeNs), sizeText(version.size), QString::fromUtf8("\u2026")});
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            describeRow(item, {});
        }
    }
    // Scintilla refuses changes to a read-only document from the program too, so the flag is
    // lifted around each change here.
    preview->setReadOnly(false);
    preview->clear();
    preview->setReadOnly(true);
    restoreButton->setEnabled(false);
    startCounts();
    // Signals flow again, so this runs previewChosen(), which enables Restore and queues the
    // preview ahead of the waiting counts.
    if (versionList->topLevelItemCount() > 0)
        versionList->setCurrentItem(versionList->topLevelItem(0));
}

// A screen reader reads a row whole, whichever of its cells it is on.
void VersionsDialog::describeRow(QTreeWidgetItem* item, const QString& changed)
{
    // Leaves out the third cell, which holds dots or a bare number; `changed` says it in words, as
    // in "12 kB, 3 lines changed".
    QString said = item->text(0) + ", " + item->text(1);
    if (!changed.isEmpty()) said += ", " + changed;
    for (int column = 0; column < 3; ++column) item->setData(column, Qt::AccessibleTextRole, said);
}

void VersionsDialog::startCounts()
{
    // A task for the current list posts a result even when it fails, so this gets down to 0. With
    // no versions it starts there, and onCountsDone is not called.
    countsPending_ = int(versions_.size());
    const unsigned generation = listGeneration_;
    for (int row = 0; row < int(versions_.size()); ++row) {
        // Captures no `this`: the task may still run when the dialog is gone, and its version is a
        // copy because versions_ may be replaced meanwhile.
        workers().start([inbox = inbox_, counting = counting_, version = versions_[size_t(row)],
                         generation, row] {
            if (!inbox->wants(generation)) return;
            long long count = -1;
            // An exception leaving a pool task would end the program, so a failed read travels as
            // -1, a value no count has.
            try {
                count = linesChanged(counting->windowLines(),
                                     LineSet::ofDocument(Versions::read(version)));
            } catch (...) {
                count = -1;  // shown as unreadable; restoring it says why
            }
            inbox->post([=](VersionsDialog& dialog) { dialog.takeCount(generation, row, count); });
        });
    }
}

void VersionsDialog::takeCount(unsigned generation, int row, long long count)
{
    // Tested again here, as the list can change after a worker's own test or while the result
    // waits in the event queue.
    if (generation != listGeneration_) return;
    QTreeWidgetItem* item = versionList->topLevelItem(row);
    if (!item) return;
    const QString unreadable("cannot be read");
    item->setText(2, count < 0 ? unreadable : QString::number(count));
    describeRow(item, count < 0 ? unreadable : changedText(count));
    // Comes after the row is written, so a listener finds the list complete. With three versions
    // the number goes 3, 2, 1, 0.
    if (--countsPending_ == 0 && onCountsDone) onCountsDone();
}

void VersionsDialog::previewChosen()
{
    const int row = versionList->indexOfTopLevelItem(versionList->currentItem());
    restoreButton->setEnabled(row >= 0);
    // Raised even when no row is current, so a preview being made for the last one is dropped.
    const unsigned generation = ++previewGeneration_;
    if (row < 0) return;
    workers().start(
        [inbox = inbox_, version = versions_[size_t(row)], codePage = all_.codePage, generation] {
            // Shared, so that passing the result through the posted functions copies a pointer and
            // not a text of many megabytes.
            auto text = std::make_shared<std::string>();
            try {
                *text = EditorText::fromDocument(Versions::read(version), codePage);
            } catch (...) {
                // A version that cannot be read shows as an empty preview.
                text->clear();
            }
            inbox->post([=](VersionsDialog& dialog) { dialog.takePreview(generation, text); });
        },
        kBeforeCounts);
}

void VersionsDialog::takePreview(unsigned generation, std::shared_ptr<std::string> text)
{
    if (generation != previewGeneration_) return;
    preview->setReadOnly(false);
    preview->restoreText(*text, BreakStyle::LF, 1, 1);
    preview->setReadOnly(true);
}

void VersionsDialog::restoreChosen()
{
    const int row = versionList->indexOfTopLevelItem(versionList->currentItem());
    if (row < 0) return;
    // Copies, so a change to versions_ or file_ while the restore runs cannot alter what it works
    // with.
    const Versions::Version version = versions_[size_t(row)];
    const std::string file = file_;
    // Stays false unless restore() returns true, and the dialog then stays open for another
    // choice.
    bool restored = false;
    runGuarded(all_.dialogs(), [&] { restored = VersionRestore::restore(all_, file, version); });
    if (!restored) return;
    accept();
    all_.editor().focus();
}

bool VersionsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The preview is a read-only editor: Tab goes on through the dialog and
    // Escape closes it, as from any other control.
    if (watched == preview && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Qt usually reports Shift+Tab as Key_Backtab, but Tab with the Shift modifier means
            // the same; either one goes backward.
            focusNextPrevChild(key->key() == Qt::Key_Tab &&
                               !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
