/*
 * Asks the user questions through modal Qt dialogs and hands the answers back as byte strings.
 * Document text passes through text() on its way in and bytes() on its way out, both using the
 * code page the callback returns at that moment. Paths and error messages go through the system's
 * local encoding instead. A cancelled file or folder dialog gives nullopt, while a cancelled input
 * gives back the text it was opened with.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include "CodePage.h"
#include "EditorText.h"

namespace {

// A Yes/No question must be answered: Esc and the close button do nothing.
class QuestionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool mustAnswer = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Swallowing the key here keeps it from QMessageBox, whose own handling could close the
        // box without a Yes or No.
        if (mustAnswer && event->key() == Qt::Key_Escape) return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (mustAnswer) {
            // The close button's hint is removed as well, but a window manager can still ask the
            // window to close, so the request is refused here too.
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

}  // namespace

QtDialogs::QtDialogs(QWidget* parent, std::function<const CodePage&()> codePage)
    : parent_(parent), codePage_(std::move(codePage))
{
}

QString QtDialogs::text(const std::string& bytes) const
{
    return codePage_().toUnicode(bytes);
}

std::string QtDialogs::bytes(const QString& text) const
{
    return EditorText::lineToDocument(text.toStdString(), codePage_());
}

Answer QtDialogs::question(const std::string& text, const std::string& title,
                           QuestionButtons buttons)
{
    // The parameter `text` hides the method of the same name, hence this->text().
    QuestionBox box(QMessageBox::Question, this->text(title), this->text(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    if (buttons == QuestionButtons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Esc and the close button then count as Cancel, which the switch below returns through
        // its default case.
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.mustAnswer = true;
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
    }
}

void QtDialogs::message(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), this->text(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

void QtDialogs::information(const std::string& text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(),
                    this->text(text), QMessageBox::Ok, parent_);
    box.exec();
}

std::string QtDialogs::input(const std::string& title, const std::string& prompt,
                             const std::string& prefilled)
{
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(text(title));
    dialog.setLabelText(text(prompt));
    dialog.setTextValue(text(prefilled));
    // The limit counts QString characters, not bytes of the code page. It also cuts a longer
    // prefilled text in the field; the left(255) below keeps the limit even if no line edit is
    // found.
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(255);
    // Cancel returns the original bytes without a trip through the code page. The caller cannot
    // tell it from OK on unchanged text.
    if (dialog.exec() != QDialog::Accepted) return prefilled;
    return bytes(dialog.textValue().left(255));
}

std::optional<std::string> QtDialogs::pickFolder(const std::string& instruction,
                                                 const std::string& start)
{
    const QString folder = QFileDialog::getExistingDirectory(
        parent_, QString::fromStdString(instruction), QString::fromLocal8Bit(start),
        QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return std::nullopt;
    // The loop below takes off trailing separators but stops at one character, so the root "/"
    // stays as it is.
    QString path = QDir::toNativeSeparators(QDir::cleanPath(folder));
    while (path.size() > 1 && (path.endsWith('/') || path.endsWith('\\'))) path.chop(1);
    return path.toLocal8Bit().toStdString();
}

std::optional<std::string> QtDialogs::saveFileName()
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added only to a name typed without a suffix: "raid" becomes "raid.MAP", "raid.txt" stays.
    dialog.setDefaultSuffix("MAP");
    dialog.setNameFilters({"All (*)", "Mission (*.MAP)", "text (*.txt)"});
    dialog.setSizeGripEnabled(true);
    // Each round shows the same dialog object again, so a No to creating the file leads back to
    // choosing. The loop ends with a cancel, an empty choice, a file that exists or a Yes.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
        const QString file = QDir::toNativeSeparators(files.front());
        // AnyFile lets a new name through, so it is confirmed here. Nothing is created at this
        // point: only the path is returned.
        if (!QFileInfo::exists(file)) {
            const auto answer = QMessageBox::question(
                parent_, dialog.windowTitle(),
                QString("%1\nThis file does not exist.\nCreate the file?").arg(file),
                QMessageBox::Yes | QMessageBox::No);
            if (answer != QMessageBox::Yes) continue;
        }
        return file.toLocal8Bit().toStdString();
    }
}

void QtDialogs::error(const std::string& message)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    QString::fromLocal8Bit(message), QMessageBox::Ok, parent_);
    box.exec();
}
