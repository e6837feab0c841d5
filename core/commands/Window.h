#pragma once

#include <string>

// What the shared operations must touch on the main window, and nothing more.
class Window {
public:
    virtual ~Window() = default;

    // The window's place and outer size, as the settings keep them: a size
    // the window was cut to, to fit its screen, reads as the one it was given.
    virtual int top() const = 0;
    virtual int left() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setTop(int top) = 0;
    virtual void setLeft(int left) = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;

    // Moves the browser's folder list to the folder; throws AppError when the
    // folder cannot be entered.
    virtual void showFolder(const std::string& path) = 0;
    // The folder the browser shows.
    virtual std::string shownFolder() const = 0;

    virtual void addFreeStructure(const std::string& id) = 0;
    virtual void addCompletionEntry(const std::string& display, const std::string& insert) = 0;

    // The save path (the path label) and the shown path (the document tab).
    virtual std::string savePath() const = 0;
    virtual void setSavePath(const std::string& path) = 0;
    virtual std::string documentCaption() const = 0;
    virtual void setDocumentCaption(const std::string& caption) = 0;

    // Refreshes the status line from the editor.
    virtual void refreshStatus() = 0;
    // Says `text` for a few seconds in the status line (and to a screen
    // reader); `brief` where the whole text does not fit. Paths in it are
    // bytes as the system names them, around plain ASCII.
    virtual void tell(const std::string& text, const std::string& brief) = 0;

    // Loads the highlighter scheme; throws AppError naming the file (and the
    // line, when the file is malformed).
    virtual void loadScheme(const std::string& path) = 0;
};
