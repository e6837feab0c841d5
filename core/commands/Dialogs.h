#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class Answer { Yes, No, Cancel };
enum class QuestionButtons { YesNo, YesNoCancel };

// What a start found of the unsaved text that windows left when they ended
// without closing, as one box lists it: the records that can be brought back
// (oldest first) and the damaged ones, already set aside.
struct RecordsFound {
    struct Record {
        std::string document, changedAt, size;
    };
    struct Damaged {
        // `where`: where the record went, as a sentence.
        std::string document, reason, where;
    };
    std::vector<Record> records;
    std::vector<Damaged> damaged;
};

// The boxes the program asks and tells the user through. Texts are UTF-8, as
// they are shown, built from pieces each decoded by its own rule: a path as
// the system names it (shownPathText), a document's bytes through the
// documents' code page (EditorText::lineFromDocument). What input gives back
// is UTF-8 too.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Question icon; Esc does not dismiss a Yes/No box.
    virtual Answer question(const std::string& text, const std::string& title,
                            QuestionButtons buttons) = 0;
    // Simple message box: the text and OK.
    virtual void message(const std::string& text) = 0;
    // Information icon, the text and OK.
    virtual void information(const std::string& text) = 0;
    // Returns the typed text (at most 255 characters), or `prefilled` when
    // cancelled. `field` is what a screen reader calls the field, where the
    // prompt does not say it (empty: the prompt names it).
    virtual std::string input(const std::string& title, const std::string& prompt,
                              const std::string& prefilled, const std::string& field) = 0;
    // File-system folders only; nothing when cancelled.
    virtual std::optional<std::string> pickFolder(const std::string& instruction,
                                                  const std::string& start) = 0;
    // The save dialog; nothing when cancelled or confirmed without a name.
    virtual std::optional<std::string> saveFileName() = 0;
    // The open dialog, starting in `startFolder`, missions listed first: an
    // existing file, or nothing when cancelled.
    virtual std::optional<std::string> openFileName(const std::string& startFolder) = 0;
    // One box for every record a start found: the records to bring back, by
    // their place in `found.records`; none when they are all set aside. It
    // must be answered (Esc does not set them aside); a box that lists only
    // damaged records is merely read.
    virtual std::vector<size_t> chooseRecords(const RecordsFound& found) = 0;
    // The standard error box: application title as caption, error icon, OK.
    virtual void error(const std::string& message) = 0;
    // What the next box is about, for a screen reader (its description); the
    // box's own text stays as it is. Boxes that say nothing more ignore it.
    virtual void describeNext(const std::string& description) { (void)description; }
};
