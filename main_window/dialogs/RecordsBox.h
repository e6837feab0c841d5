#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "Dialogs.h"

class QListWidget;
class QPushButton;

// The box a start shows when it finds more than one record of unsaved text,
// or damaged ones: every record in one list, each with its document, the time
// it was last written and its size, to bring back all, the ones checked, or
// none; and the damaged records with the reason each could not be read. A
// screen reader hears each row whole, and the keyboard reaches every list,
// check box and button.
class RecordsBox : public QDialog {
    Q_OBJECT
public:
    // `text` turns the program's 8-bit texts into characters.
    RecordsBox(const RecordsFound& found, const std::function<QString(const std::string&)>& text,
               QWidget* parent);

    // The records to bring back, by their place in the list.
    const std::vector<size_t>& chosen() const { return chosen_; }

protected:
    // Records to choose from must be answered: Esc and the close button set
    // nothing aside.
    void reject() override;

private:
    void addRecords(const RecordsFound& found,
                    const std::function<QString(const std::string&)>& text);
    void addDamaged(const RecordsFound& found,
                    const std::function<QString(const std::string&)>& text);
    void addButtons(size_t records);
    void choose(bool all);
    std::vector<size_t> checked() const;

    QListWidget* records_ = nullptr;
    QPushButton* chosenButton_ = nullptr;
    std::vector<size_t> chosen_;
    bool mustAnswer_ = false;
};
