#pragma once

#include <QString>
#include <functional>

#include "Dialogs.h"

class CodePage;
class QDialog;
class QWidget;

// The program's boxes as real Qt dialogs, parented to the main window.
class QtDialogs : public Dialogs {
public:
    // The texts are UTF-8 (see Dialogs); `codePage` reads what a text holds
    // that is not, as shownPath reads a path.
    QtDialogs(QWidget* parent, std::function<const CodePage&()> codePage);

    Answer question(const std::string& text, const std::string& title,
                    QuestionButtons buttons) override;
    void message(const std::string& text) override;
    void information(const std::string& text) override;
    std::string input(const std::string& title, const std::string& prompt,
                      const std::string& prefilled, const std::string& field) override;
    std::optional<std::string> pickFolder(const std::string& instruction,
                                          const std::string& start) override;
    std::optional<std::string> saveFileName() override;
    std::optional<std::string> openFileName(const std::string& startFolder) override;
    std::vector<size_t> chooseRecords(const RecordsFound& found) override;
    void error(const std::string& message) override;
    void describeNext(const std::string& description) override { description_ = description; }
    // Runs just before each box shows.
    void setBeforeBox(std::function<void()> beforeBox) { beforeBox_ = std::move(beforeBox); }

private:
    int execBox(QDialog& box, QWidget* returnTo);
    QString text(const std::string& bytes) const;
    std::string bytes(const QString& text) const;

    QWidget* parent_;
    std::string description_;  // the next box's, for a screen reader
    std::function<void()> beforeBox_;
    std::function<const CodePage&()> codePage_;
};
