/*
 * Finds and replaces a phrase line by line through dialogs, sums up brackets, reads a typed line
 * number and duplicates a line. Both find and replace turn the typed text into document bytes, let
 * FindLineFrom mark the hit, and ask after each one whether to go on; they differ in where the
 * next search starts. Line indices count from 0, while the caret's line and the numbers shown
 * count from 1.
 */
#include "TextTools.h"

#include <cstring>

#include "AllEdit.h"
#include "Dialogs.h"
#include "Editor.h"
#include "EditorText.h"

namespace TextTools {

namespace {

constexpr const char* kPrompt = "Enter a word or phrase";
constexpr const char* kNoPhrase = "Error, there is no phrase for looking up";
constexpr const char* kNotFound = "The word is not retrieved";

bool contains(std::string_view text, char c)
{
    // An empty view may hold a null data pointer, which memchr must not be given even for zero
    // bytes.
    return !text.empty() && std::memchr(text.data(), c, text.size()) != nullptr;
}

}  // namespace

int FindLineFrom(Editor& editor, const CodePage& codePage, int start, const std::string& phrase)
{
    int hit = -1;
    editor.forEachLine(start, [&](int index, std::string_view text) {
        // Returning true walks on to the next line, false stops at the first hit; -1 remains when
        // no line matched.
        if (codePage.findIgnoringCase(text, phrase) == std::string_view::npos) return true;
        hit = index;
        return false;
    });
    if (hit < 0) return -1;
    editor.setActiveLineRed(true);
    editor.moveCaretToLine(hit + 1);
    return hit;
}

std::string replaceFirst(const CodePage& codePage, const std::string& line, const std::string& phrase,
                         const std::string& replacement)
{
    const size_t at = codePage.findIgnoringCase(line, phrase);
    if (at == std::string::npos) return line;
    // Skipping phrase.size() bytes is right because a match differs from the phrase in case alone,
    // one byte to a character. In "say Tarpon" the phrase "TARPON" is found at 4: 4 bytes are
    // kept, and the rest resumes at 10.
    return line.substr(0, at) + replacement + line.substr(at + phrase.size());
}

// The hit's line as a screen reader hears it beside the question.
std::string hitDescription(Editor& editor, const CodePage& codePage, int hit)
{
    return "Line " + std::to_string(hit + 1) + ": " +
           EditorText::lineFromDocument(editor.line(hit), codePage);
}

// What was typed, as the document's bytes (a character the code page
// cannot store is none of them, and is looked for as "?").
std::string typedPhrase(Dialogs& dialogs, const char* title, const CodePage& codePage,
                        const char* field)
{
    return EditorText::lineToDocument(dialogs.input(title, kPrompt, "", field), codePage);
}

void find(AllEdit& all)
{
    Editor& editor = all.editor();
    Dialogs& dialogs = all.dialogs();
    const std::string phrase = typedPhrase(dialogs, "Find", all.codePage, "");
    if (phrase.empty()) {
        dialogs.message(kNoPhrase);
        return;
    }
    for (int start = 0;;) {
        const int hit = FindLineFrom(editor, all.codePage, start, phrase);
        if (hit < 0) {
            dialogs.message(kNotFound);
            editor.setActiveLineRed(false);
            return;
        }
        dialogs.describeNext(hitDescription(editor, all.codePage, hit));
        if (dialogs.question(" Want to find a following word ", " To prolong looking up ",
                             QuestionButtons::YesNo) != Answer::Yes) {
            editor.setActiveLineRed(false);
            return;
        }
        // Moving past the whole line makes a line that holds the phrase twice a single hit.
        start = hit + 1;
    }
}

void replace(AllEdit& all)
{
    Dialogs& dialogs = all.dialogs();
    Editor& editor = all.editor();
    const std::string phrase = typedPhrase(dialogs, "Find", all.codePage, "");
    // The same words ask for both; the second field is the replacement, and a
    // screen reader says so.
    const std::string replacement =
        typedPhrase(dialogs, "Replace", all.codePage, "Replace with");
    // An empty replacement is refused like an empty phrase, so this dialog cannot be used to
    // delete a phrase.
    if (phrase.empty() || replacement.empty()) {
        dialogs.message(kNoPhrase);
        return;
    }
    // Each search starts from the first line again (see the header).
    const int start = 0;
    for (;;) {
        const int hit = FindLineFrom(editor, all.codePage, start, phrase);
        if (hit < 0) {
            dialogs.message(kNotFound);
            editor.setActiveLineRed(false);
            return;
        }
        {
            // The inner scope ends the UndoStep before the question opens, so each replacement is
            // a step of its own. The description is made after it and reads the line as replaced.
            UndoStep step(editor);
            editor.replaceLine(hit, replaceFirst(all.codePage, editor.line(hit), phrase, replacement));
        }
        editor.setModified(true);
        dialogs.describeNext(hitDescription(editor, all.codePage, hit));
        if (dialogs.question(" Want to find and to exchange a following word ",
                             " To prolong replacement ", QuestionButtons::YesNo) != Answer::Yes) {
            editor.setActiveLineRed(false);
            return;
        }
    }
}

long long bracketSum(Editor& editor)
{
    long long sum = 0;
    editor.forEachLine(0, [&](int, std::string_view text) {
        // Each call adds 0 or 1 however often the bracket occurs: "f((x)" gives 1 - 1 = 0, and
        // "{{" gives 1.
        sum += contains(text, '{') - contains(text, '}') + contains(text, '(') -
               contains(text, ')');
        return true;
    });
    return sum;
}

void bracketTest(AllEdit& all)
{
    all.dialogs().message(bracketSum(all.editor()) != 0 ? "There are errors, check up text." : "no errors");
}

std::optional<int> lineNumber(std::string_view typed, int lineCount)
{
    while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
    // Ten digits at most keep the value below 10^10, far inside a long long, so the loop cannot
    // overflow. Leading zeros count towards the ten.
    if (typed.empty() || typed.size() > 10) return std::nullopt;
    long long value = 0;
    for (const char c : typed) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > lineCount) return std::nullopt;
    return int(value);
}

void duplicateLine(Editor& editor)
{
    const int caret = editor.caretLine();
    {
        UndoStep step(editor);
        editor.insertLine(caret - 1, editor.line(caret - 2));
    }
    editor.setModified(true);
}

}  // namespace TextTools
