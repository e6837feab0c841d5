#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "Dialogs.h"

// The probes' boxes: No to every question, the pre-filled text to every
// input, nothing picked; an error is written to the standard error, as the
// probes run with no one to answer.
class QuietDialogs : public Dialogs {
public:
    Answer question(const std::string&, const std::string&, QuestionButtons) override
    {
        return Answer::No;
    }
    void message(const std::string&) override {}
    void information(const std::string&) override {}
    std::string input(const std::string&, const std::string&, const std::string& p,
                      const std::string&) override
    {
        return p;
    }
    std::optional<std::string> pickFolder(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> saveFileName() override { return std::nullopt; }
    std::optional<std::string> openFileName(const std::string&) override { return std::nullopt; }
    // Benchmarks find no records; any would wait a week in the discarded folder.
    std::vector<size_t> chooseRecords(const RecordsFound&) override { return {}; }
    void error(const std::string& message) override
    {
        std::fprintf(stderr, "error box: %s\n", message.c_str());
    }
};
