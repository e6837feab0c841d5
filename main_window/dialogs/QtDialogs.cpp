#include "QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "CodePage.h"
#include "Paths.h"
#include "Platform.h"
#include "RecordsBox.h"
#include "SaveAs.h"

namespace {

// A Yes/No question must be answered: Esc and the close button do nothing.
class QuestionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool mustAnswer = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (mustAnswer && event->key() == Qt::Key_Escape) return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (mustAnswer) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

// A tree that the keyboard's focus coming in does not move: an item view
// makes its first row current then, which in the folder picker would be "/"
// with OK enabled, so that Enter would take it.
class TreeWithoutFirstPick : public QTreeView {
public:
    using QTreeView::QTreeView;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        const bool none = !currentIndex().isValid();
        QTreeView::focusInEvent(event);
        if (none && currentIndex().isValid())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
};

// The width a box needs for its title to show whole in the title bar. The
// window manager draws the title in a font of its own, often bolder and
// larger than the boxes' text, beside an icon and its buttons; the title
// font the desktop names, in bold and a size up, stands in for it.
int titleBarWidth(const QString& title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + 1);
    const QFontMetrics metrics(font);
    // The icon and three buttons, each about a line high and square, and
    // the margins around the text.
    return metrics.horizontalAdvance(title) + 5 * metrics.height() + 24;
}

// A box at least as wide as its title needs. A message box sizes itself from
// its layout, so the width goes into the layout as a strut.
void fitTitle(QDialog& box)
{
    const int needed = titleBarWidth(box.windowTitle());
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout());
        grid && qobject_cast<QMessageBox*>(&box)) {
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    } else {
        box.setMinimumWidth(std::max(box.minimumWidth(), needed));
    }
}

// A model of folders with their names alone.
class NameColumnOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column == 0; }
};

}  // namespace

// Runs a box modally. Without a window manager nobody gives a window the
// keyboard: the box takes it when it shows, and `returnTo` (the window under
// the box) gets it back when the box closes, so that its keys work again
// without a click.
int QtDialogs::execBox(QDialog& box, QWidget* returnTo)
{
    fitTitle(box);
    if (!description_.empty()) box.setAccessibleDescription(text(std::exchange(description_, {})));
    // What the window has waiting to tell (the caret's move to a Find hit)
    // is told before the box takes the focus.
    if (beforeBox_) beforeBox_();
    QTimer::singleShot(0, &box, [&box] {
        box.activateWindow();
        box.raise();
    });
    const int result = box.exec();
    if (returnTo) {
        QWidget* window = returnTo->window();
        window->activateWindow();
        window->raise();
    }
    return result;
}

QtDialogs::QtDialogs(QWidget* parent, std::function<const CodePage&()> codePage)
    : parent_(parent), codePage_(std::move(codePage))
{
}

QString QtDialogs::text(const std::string& bytes) const
{
    return shownPath(bytes, codePage_());
}

std::string QtDialogs::bytes(const QString& text) const
{
    return text.toStdString();
}

Answer QtDialogs::question(const std::string& text, const std::string& title,
                           QuestionButtons buttons)
{
    QuestionBox box(QMessageBox::Question, this->text(title), this->text(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    if (buttons == QuestionButtons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.mustAnswer = true;
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    box.setDefaultButton(QMessageBox::Yes);
    switch (execBox(box, parent_)) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
    }
}

void QtDialogs::message(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), this->text(text),
                    QMessageBox::Ok, parent_);
    execBox(box, parent_);
}

void QtDialogs::information(const std::string& text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), this->text(text),
                    QMessageBox::Ok, parent_);
    execBox(box, parent_);
}

std::string QtDialogs::input(const std::string& title, const std::string& prompt,
                             const std::string& prefilled, const std::string& field)
{
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(text(title));
    dialog.setLabelText(text(prompt));
    dialog.setTextValue(text(prefilled));
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        edit->setMaxLength(255);
        if (!field.empty()) edit->setAccessibleName(text(field));
    }
    // Orca names a field by the label beside it, over the field's own name:
    // the label is heard as what the field is for, and shows as it was.
    if (auto* label = dialog.findChild<QLabel*>(); label && !field.empty())
        label->setAccessibleName(text(field));
    if (execBox(dialog, parent_) != QDialog::Accepted) return prefilled;
    return bytes(dialog.textValue().left(255));
}

namespace {

// The start folder selected, its parents open, and brought into view once
// the folders, which load in the background, have listed it.
void selectStartFolder(QTreeView& tree, const QSortFilterProxyModel& model, QFileSystemModel& files,
                       const std::string& start)
{
    const QString startPath = Platform::pathToQt(start);
    if (startPath.isEmpty() || !QFileInfo(startPath).isDir()) return;
    const QModelIndex at =
        model.mapFromSource(files.index(QFileInfo(startPath).absoluteFilePath()));
    tree.setCurrentIndex(at);
    for (QModelIndex up = at.parent(); up.isValid(); up = up.parent()) tree.expand(up);
    QObject::connect(&files, &QFileSystemModel::directoryLoaded, &tree,
                     [&tree] { tree.scrollTo(tree.currentIndex()); });
}

// The folder of a row as the system names it, with the host's separator and
// none at its end: "/" stays "/", and a drive's root comes back as "C:", as
// the game folder is written.
std::string folderAt(const QFileSystemModel& files, const QModelIndex& index)
{
    QString path = QDir::toNativeSeparators(QDir::cleanPath(files.filePath(index)));
    while (path.size() > 1 && (path.endsWith('/') || path.endsWith('\\'))) path.chop(1);
    return Platform::pathFromQt(path);
}

}  // namespace

std::optional<std::string> QtDialogs::pickFolder(const std::string& instruction,
                                                 const std::string& start)
{
    // A box of folders with the instruction written inside it above the tree,
    // the start folder already selected.
    QDialog dialog(parent_);
    dialog.setObjectName("FolderPicker");
    dialog.setWindowTitle("Browse for Folder");
    dialog.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text(instruction));
    label->setWordWrap(true);
    layout->addWidget(label);

    auto* files = new QFileSystemModel(&dialog);
    files->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    files->setRootPath(QString());
    // The tree shows the names alone; the size, type and date columns are
    // left out of the model, not merely hidden, so that assistive tools do
    // not find them either.
    auto* model = new NameColumnOnly(&dialog);
    model->setSourceModel(files);
    auto* tree = new TreeWithoutFirstPick;
    tree->setModel(model);
    tree->setHeaderHidden(true);
    tree->setAccessibleName("Folders");
    label->setBuddy(tree);
    layout->addWidget(tree, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    const auto updateOk = [tree, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(tree->currentIndex().isValid());
    };

    selectStartFolder(*tree, *model, *files, start);
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, buttons,
                     updateOk);
    updateOk();
    dialog.resize(360, 420);
    tree->setFocus();

    if (execBox(dialog, parent_) != QDialog::Accepted || !tree->currentIndex().isValid())
        return std::nullopt;
    return folderAt(*files, model->mapToSource(tree->currentIndex()));
}

std::optional<std::string> QtDialogs::saveFileName()
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Named here, not left to the dialog: the system's own dialog on Windows
    // has no title of its own for the question below to take.
    dialog.setWindowTitle(SaveAs::kTitle);
    dialog.setDefaultSuffix(SaveAs::kDefaultSuffix);
    QStringList filters;
    for (const std::string& filter : SaveAs::filters()) filters << QString::fromStdString(filter);
    dialog.setNameFilters(filters);
    dialog.setSizeGripEnabled(true);
    for (;;) {
        if (execBox(dialog, parent_) != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
        const QString file = QDir::toNativeSeparators(files.front());
        if (const auto ask = SaveAs::question(file.toStdString(), QFileInfo::exists(file))) {
            QMessageBox create(QMessageBox::Question, dialog.windowTitle(),
                               QString::fromStdString(*ask), QMessageBox::Yes | QMessageBox::No,
                               &dialog);
            if (execBox(create, &dialog) != QMessageBox::Yes) continue;
        }
        return Platform::pathFromQt(file);
    }
}

std::optional<std::string> QtDialogs::openFileName(const std::string& startFolder)
{
    QFileDialog dialog(parent_, "Open", Platform::pathToQt(startFolder));
    dialog.setObjectName("OpenDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({"Missions (*.map *.MAP)", "Text (*.txt *.TXT)", "All files (*)"});
    dialog.setSizeGripEnabled(true);
    if (execBox(dialog, parent_) != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return Platform::pathFromQt(QDir::toNativeSeparators(files.front()));
}

std::vector<size_t> QtDialogs::chooseRecords(const RecordsFound& found)
{
    const auto decode = [this](const std::string& bytes) { return text(bytes); };
    RecordsBox box(found, decode, parent_);
    execBox(box, parent_);
    return box.chosen();
}

void QtDialogs::error(const std::string& message)
{
    // A failure names its file by the bytes the system gave: read as a path.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text(message),
                    QMessageBox::Ok, parent_);
    execBox(box, parent_);
}
