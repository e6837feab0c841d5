#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "Dialogs.h"

// Dialogs that answer from a script instead of opening boxes. Each expected
// call names its kind and what it must show; a call that is not next in the
// script, or shows other texts, is recorded as a failure that the test checks
// with `failures()` (or `done()`, which also wants the script used up).
class ScriptedDialogs : public Dialogs {
public:
    struct Question {
        std::string text, title;
        QuestionButtons buttons;
        Answer answer;
        // Runs while the box would be on screen, to look at the window then.
        std::function<void()> whileShown = {};
    };
    struct Message {
        std::string text;
        // The message need only start with the text (for one that names a
        // file the program makes up).
        bool startsWith = false;
    };
    struct Information {
        std::string text;
    };
    struct Input {
        std::string title, prompt, prefilled;
        std::optional<std::string> typed;  // nothing: cancelled
        std::optional<std::string> field = {};  // checked when given
    };
    struct PickFolder {
        std::string instruction, start;
        std::optional<std::string> chosen;
    };
    struct SaveFileName {
        std::optional<std::string> chosen;
    };
    // The open dialog: the folder it must start in, and the file chosen.
    struct OpenFileName {
        std::string start;
        std::optional<std::string> chosen;
    };
    struct Error {
        std::string containing;  // the message must contain this text
    };
    // The box of records a start found: the documents it must list (and the
    // damaged ones, with the start of their reasons), answered with `chosen`.
    struct ChooseRecords {
        std::vector<std::string> documents;
        std::vector<std::pair<std::string, std::string>> damaged = {};
        std::vector<size_t> chosen = {};
        // Sees the whole list, times and sizes too.
        std::function<void(const RecordsFound&)> whileShown = {};
    };
    using Step = std::variant<Question, Message, Information, Input, PickFolder, SaveFileName,
                              OpenFileName, Error, ChooseRecords>;

    std::deque<Step> script;
    std::vector<std::string> errorsShown;
    // What each box was said to be about, for a screen reader (describeNext).
    std::vector<std::string> described;
    void describeNext(const std::string& description) override { described.push_back(description); }

    ScriptedDialogs& expect(Step step)
    {
        script.push_back(std::move(step));
        return *this;
    }

    const std::vector<std::string>& failures() const { return failures_; }
    // Empty when every call matched and the script is used up; otherwise what
    // went wrong.
    std::string problems() const
    {
        std::ostringstream out;
        for (const auto& f : failures_) out << f << "\n";
        if (!script.empty()) out << script.size() << " scripted dialog(s) never shown\n";
        return out.str();
    }
    bool done() const { return failures_.empty() && script.empty(); }

    Answer question(const std::string& text, const std::string& title,
                    QuestionButtons buttons) override
    {
        auto* step = next<Question>("question \"" + text + "\"");
        if (!step) return buttons == QuestionButtons::YesNo ? Answer::No : Answer::Cancel;
        check(step->text == text, "question text \"" + text + "\", expected \"" + step->text + "\"");
        check(step->title == title, "question title \"" + title + "\", expected \"" + step->title + "\"");
        check(step->buttons == buttons, "question buttons differ for \"" + text + "\"");
        if (step->whileShown) step->whileShown();
        return step->answer;
    }
    void message(const std::string& text) override
    {
        if (auto* step = next<Message>("message \"" + text + "\""))
            check(step->startsWith ? text.rfind(step->text, 0) == 0 : step->text == text, "message \"" + text + "\", expected \"" + step->text + "\"");
    }
    void information(const std::string& text) override
    {
        if (auto* step = next<Information>("information \"" + text + "\""))
            check(step->text == text, "information \"" + text + "\", expected \"" + step->text + "\"");
    }
    std::string input(const std::string& title, const std::string& prompt,
                      const std::string& prefilled, const std::string& field) override
    {
        auto* step = next<Input>("input \"" + title + "\"");
        if (!step) return prefilled;
        check(step->title == title, "input title \"" + title + "\", expected \"" + step->title + "\"");
        check(step->prompt == prompt, "input prompt \"" + prompt + "\", expected \"" + step->prompt + "\"");
        check(step->prefilled == prefilled, "input prefilled \"" + prefilled + "\", expected \"" + step->prefilled + "\"");
        if (step->field)
            check(*step->field == field, "input field \"" + field + "\", expected \"" + *step->field + "\"");
        return step->typed ? step->typed->substr(0, 255) : prefilled;
    }
    std::optional<std::string> pickFolder(const std::string& instruction,
                                          const std::string& start) override
    {
        auto* step = next<PickFolder>("folder picker");
        if (!step) return std::nullopt;
        check(step->instruction == instruction, "folder picker instruction \"" + instruction + "\"");
        check(step->start == start, "folder picker start \"" + start + "\", expected \"" + step->start + "\"");
        return step->chosen;
    }
    std::optional<std::string> saveFileName() override
    {
        auto* step = next<SaveFileName>("save dialog");
        return step ? step->chosen : std::nullopt;
    }
    std::optional<std::string> openFileName(const std::string& startFolder) override
    {
        auto* step = next<OpenFileName>("open dialog");
        if (!step) return std::nullopt;
        check(step->start == startFolder,
              "open dialog start \"" + startFolder + "\", expected \"" + step->start + "\"");
        return step->chosen;
    }
    std::vector<size_t> chooseRecords(const RecordsFound& found) override
    {
        auto* step = next<ChooseRecords>("box of " + std::to_string(found.records.size()) +
                                         " records and " + std::to_string(found.damaged.size()) +
                                         " damaged ones");
        if (!step) return {};
        std::vector<std::string> documents;
        for (const auto& record : found.records) documents.push_back(record.document);
        check(documents == step->documents, "the box lists other records");
        bool sameDamaged = found.damaged.size() == step->damaged.size();
        for (size_t i = 0; sameDamaged && i < found.damaged.size(); ++i)
            sameDamaged = found.damaged[i].document == step->damaged[i].first &&
                          found.damaged[i].reason.rfind(step->damaged[i].second, 0) == 0;
        check(sameDamaged, "the box lists other damaged records");
        if (step->whileShown) step->whileShown(found);
        return step->chosen;
    }
    void error(const std::string& message) override
    {
        errorsShown.push_back(message);
        if (auto* step = next<Error>("error \"" + message + "\""))
            check(message.find(step->containing) != std::string::npos,
                  "error \"" + message + "\" lacks \"" + step->containing + "\"");
    }

private:
    template <typename T>
    T* next(const std::string& what)
    {
        if (script.empty() || !std::holds_alternative<T>(script.front())) {
            failures_.push_back("unexpected " + what);
            return nullptr;
        }
        current_.emplace(std::move(script.front()));
        script.pop_front();
        return &std::get<T>(*current_);
    }
    void check(bool ok, const std::string& what)
    {
        if (!ok) failures_.push_back(what);
    }

    std::optional<Step> current_;
    std::vector<std::string> failures_;
};
