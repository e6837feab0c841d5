/*
 * Builds the recovery dialog from what a start found and turns the user's click into a list of row
 * numbers. The constructor lays out up to two lists and then the buttons. A click on a recover
 * button goes through choose(), and one on the set-aside button through its own handler; both fill
 * or empty chosen_ before accept() closes the box. Row numbers are also places in found.records,
 * because rows are added in that order and not sorted.
 */
#include "RecordsBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A row a screen reader reads whole: what the record is for and how it was.
QString recordRow(const RecordsFound::Record& record,
                  const std::function<QString(const std::string&)>& text)
{
    // arg() with three texts puts them in one pass, so a document name that itself holds "%2"
    // stays as it is. Chained arg() calls would fill in that "%2" too.
    return QStringLiteral("%1 (as it was at %2, %3)")
        .arg(text(record.document), text(record.changedAt), text(record.size));
}

QString damagedRow(const RecordsFound::Damaged& damaged,
                   const std::function<QString(const std::string&)>& text)
{
    return QStringLiteral("%1: %2 %3")
        .arg(text(damaged.document), text(damaged.reason), text(damaged.where));
}

QListWidget* listNamed(const QString& name)
{
    auto* list = new QListWidget;
    list->setAccessibleName(name);
    list->setUniformItemSizes(true);
    return list;
}

}  // namespace

RecordsBox::RecordsBox(const RecordsFound& found,
                       const std::function<QString(const std::string&)>& text, QWidget* parent)
    : QDialog(parent), mustAnswer_(!found.records.empty())
{
    setObjectName("RecordsBox");
    setWindowTitle("Recovery");
    setSizeGripEnabled(true);
    // Becomes the dialog's own layout, which the add functions reach through layout(), so it has
    // to exist before them.
    new QVBoxLayout(this);
    if (!found.records.empty()) addRecords(found, text);
    if (!found.damaged.empty()) addDamaged(found, text);
    // Comes after addRecords(), since the handlers for a choice use records_, which is null until
    // then.
    addButtons(found.records.size());
    // Without a close button, as a question that must be answered.
    if (mustAnswer_) setWindowFlag(Qt::WindowCloseButtonHint, false);
    // Two lists get 480 pixels of height, a single one 360.
    resize(640, found.records.empty() || found.damaged.empty() ? 360 : 480);
}

void RecordsBox::addRecords(const RecordsFound& found,
                            const std::function<QString(const std::string&)>& text)
{
    auto* intro = new QLabel(
        "Windows that ended without closing left unsaved text. The first document chosen "
        "comes back in this window, and each other one chosen in a window of its own. Those "
        "not chosen are set aside.");
    intro->setWordWrap(true);
    layout()->addWidget(intro);
    auto* label = new QLabel("&Documents to recover:");
    records_ = listNamed("Documents to recover");
    label->setBuddy(records_);
    for (const RecordsFound::Record& record : found.records) {
        auto* item = new QListWidgetItem(recordRow(record, text), records_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A row shows a check box only once it has a check state, so even "unchecked" has to be
        // set.
        item->setCheckState(Qt::Unchecked);
    }
    // Space checks the row the keyboard is on from the first key.
    records_->setCurrentRow(0);
    layout()->addWidget(label);
    layout()->addWidget(records_);
}

void RecordsBox::addDamaged(const RecordsFound& found,
                            const std::function<QString(const std::string&)>& text)
{
    auto* label = new QLabel("D&amaged records, which cannot be read:");
    QListWidget* damaged = listNamed("Damaged records");
    label->setBuddy(damaged);
    for (const RecordsFound::Damaged& record : found.damaged)
        new QListWidgetItem(damagedRow(record, text), damaged);
    damaged->setCurrentRow(0);
    layout()->addWidget(label);
    layout()->addWidget(damaged);
}

void RecordsBox::addButtons(size_t records)
{
    auto* buttons = new QDialogButtonBox;
    layout()->addWidget(buttons);
    if (records == 0) {
        QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        ok->setDefault(true);
        return;
    }
    // Two buttons share AcceptRole, so their clicks are connected one by one; the button box's
    // accepted() signal would not tell them apart.
    QPushButton* all = buttons->addButton("Recover &all", QDialogButtonBox::AcceptRole);
    chosenButton_ = buttons->addButton("Recover &checked", QDialogButtonBox::AcceptRole);
    QPushButton* aside = buttons->addButton("&Set aside", QDialogButtonBox::DestructiveRole);
    all->setDefault(true);
    chosenButton_->setEnabled(false);
    connect(all, &QPushButton::clicked, this, [this] { choose(true); });
    connect(chosenButton_, &QPushButton::clicked, this, [this] { choose(false); });
    // Ends with accept() and an empty choice, since reject() does nothing while there are records
    // to answer for.
    connect(aside, &QPushButton::clicked, this, [this] {
        chosen_.clear();
        accept();
    });
    connect(records_, &QListWidget::itemChanged, this,
            [this] { chosenButton_->setEnabled(!checked().empty()); });
}

// Gives the rows in list order: of three records with the first and last checked, {0, 2}.
std::vector<size_t> RecordsBox::checked() const
{
    std::vector<size_t> out;
    for (int row = 0; row < records_->count(); ++row)
        if (records_->item(row)->checkState() == Qt::Checked) out.push_back(size_t(row));
    return out;
}

void RecordsBox::choose(bool all)
{
    chosen_.clear();
    if (all)
        for (int row = 0; row < records_->count(); ++row) chosen_.push_back(size_t(row));
    else
        chosen_ = checked();
    accept();
}

// QDialog sends Esc and a request to close here, so doing nothing keeps the box open. The buttons
// get past this because they call accept().
void RecordsBox::reject()
{
    if (!mustAnswer_) QDialog::reject();
}
