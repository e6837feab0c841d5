#pragma once

#include <optional>
#include <string>

enum class Answer { Yes, No, Cancel };
enum class QuestionButtons { YesNo, YesNoCancel };

// The boxes the program asks and tells the user through. Texts are 8-bit in
// the document's code page.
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
    // cancelled.
    virtual std::string input(const std::string& title, const std::string& prompt,
                              const std::string& prefilled) = 0;
    // File-system folders only; nothing when cancelled.
    virtual std::optional<std::string> pickFolder(const std::string& instruction,
                                                  const std::string& start) = 0;
    // The save dialog; nothing when cancelled or confirmed without a name.
    virtual std::optional<std::string> saveFileName() = 0;
    // The standard error box: application title as caption, error icon, OK.
    virtual void error(const std::string& message) = 0;
    // What the next box is about, for a screen reader (its description); the
    // box's own text stays as it is. Boxes that say nothing more ignore it.
    virtual void describeNext(const std::string& description) { (void)description; }
};
