/*
 * Lets the program's commands run without a GUI: setters store a value that the matching getter
 * hands back, and requests pile up in public vectors that a test reads afterwards. Moves, sizes,
 * caption changes, showFolder and loadScheme also go into `calls`, so their order relative to each
 * other can be compared. The two loading calls can be made to throw, and they then leave a name in
 * `calls` but no entry in their result vectors.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "Error.h"
#include "Window.h"

// A window that records what the program does to it.
class RecordingWindow : public Window {
public:
    // A test or tool may assign these directly to place the window, which leaves no trace in
    // `calls` as the setters do.
    int topValue = 0, leftValue = 0, widthValue = 0, heightValue = 0;
    std::vector<std::string> foldersShown;
    std::vector<std::string> freeStructures;
    // Parallel lists: index i in both belongs to the same addCompletionEntry call.
    std::vector<std::string> completionDisplay, completionInsert;
    std::string savePathValue, caption;
    std::vector<std::string> schemesLoaded;
    int statusUpdates = 0;
    // What the status line was told, in order.
    std::vector<std::string> notes;
    // Folders showFolder refuses, and scheme files loadScheme refuses.
    std::vector<std::string> unenterableFolders;
    // Refuses whatever path is given, unlike unenterableFolders, which refuses by exact match.
    bool schemeFails = false;
    // Every call, in order, for checking sequences.
    std::vector<std::string> calls;

    int top() const override { return topValue; }
    int left() const override { return leftValue; }
    int width() const override { return widthValue; }
    int height() const override { return heightValue; }
    void setTop(int v) override { topValue = v; calls.push_back("setTop"); }
    void setLeft(int v) override { leftValue = v; calls.push_back("setLeft"); }
    void setWidth(int v) override { widthValue = v; calls.push_back("setWidth"); }
    void setHeight(int v) override { heightValue = v; calls.push_back("setHeight"); }
    void showFolder(const std::string& path) override
    {
        // Logged before the refusal check, so a refused folder still counts as an attempt while
        // shownFolder keeps the earlier one.
        calls.push_back("showFolder");
        for (const auto& bad : unenterableFolders)
            if (bad == path) throw AppError("Cannot open folder \"" + path + "\".");
        foldersShown.push_back(path);
    }
    // The browser's folder: the last one shown, or where it started.
    std::string startFolder = "/browsed";
    std::string shownFolder() const override
    {
        return foldersShown.empty() ? startFolder : foldersShown.back();
    }
    void addFreeStructure(const std::string& id) override { freeStructures.push_back(id); }
    void addCompletionEntry(const std::string& display, const std::string& insert) override
    {
        completionDisplay.push_back(display);
        completionInsert.push_back(insert);
    }
    std::string savePath() const override { return savePathValue; }
    void setSavePath(const std::string& path) override { savePathValue = path; }
    std::string documentCaption() const override { return caption; }
    void setDocumentCaption(const std::string& c) override { caption = c; calls.push_back("caption"); }
    void refreshStatus() override { ++statusUpdates; }
    // The second argument is dropped, so `notes` cannot tell apart two calls that differ in it
    // alone.
    void tell(const std::string& text, const std::string&) override { notes.push_back(text); }
    void loadScheme(const std::string& path) override
    {
        calls.push_back("loadScheme");
        if (schemeFails) throw AppError("Cannot open file \"" + path + "\".");
        schemesLoaded.push_back(path);
    }
};
