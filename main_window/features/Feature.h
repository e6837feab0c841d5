#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "CallTips.h"

class AllEdit;
class CompletionPopup;
class Dialogs;
class Features;
class PaneSplitter;
class QAction;
class QMainWindow;
class QMenu;
class QStatusBar;
class QVBoxLayout;
struct Scheme;
class SchemeHighlighter;
class ScintillaEditor;
class Window;

// A feature beyond the window's design (the checks and their list, folding,
// the matching bracket, the search bar ...) is one unit: its commands are
// rows of the command table whose handlers are the feature's own, its
// settings are rows of the settings, and its window side is a Feature, made
// once by the window's list of features (Features.cpp) and told of the few
// moments below. Everything a feature may touch of the window comes in the
// host, so that a feature never reaches into TForm1; the window reaches a
// feature only through these moments and, for a command's handler, through
// the list (TForm1::feature).

// What the window hands a feature as it is made: the editor and its
// highlighter, the program's state and boxes, the core's view of the window,
// the commands by name, the other features, and the places a feature's
// widgets go.
struct FeatureHost {
    QMainWindow& window;  // the parent of a feature's widgets and menus
    Window& shell;        // the status line's notes, the paths shown, the caret's panel
    ScintillaEditor& editor;
    SchemeHighlighter& highlighter;
    AllEdit& all;
    Dialogs& dialogs;
    Features& features;
    // A command of the table by its name (the feature's own rows).
    std::function<QAction*(std::string_view name)> action;
    // The places in the document page: beside the editor (a pane the author
    // sizes), right below it, below both (another sized pane), at the foot
    // of the page above the status line, and the status line itself.
    PaneSplitter& besideEditor;
    QVBoxLayout& belowEditor;
    PaneSplitter& belowText;
    QVBoxLayout& pageFoot;
    QStatusBar& statusLine;
    // The completion list, once the window has made it (by windowBuilt).
    CompletionPopup* completion = nullptr;
};

// The scheme and the library's functions as the window has just read them;
// before a scheme is read both are null, so that a scheme that cannot be
// read leaves no feature with the one before.
struct SchemeInUse {
    const Scheme* scheme = nullptr;
    std::shared_ptr<const CallTips::Functions> functions;
    std::string libraryName;  // the library's file name, for the tips
};

class Feature : public QObject {
    Q_OBJECT
public:
    ~Feature() override = default;

    // Every widget of the window is made and wired: what a feature follows
    // of others' components (the completion list, the editor's zoom) is
    // connected here, after the window's own.
    virtual void windowBuilt() {}
    // The settings were read at start-up: the feature takes its state from
    // them (its switches, its sizes).
    virtual void settingsApplied() {}
    // The window shows for the first time: its panes have their sizes, and a
    // feature's pane the settings show from the start takes the size it takes
    // when turned on.
    virtual void windowShown() {}
    // The highlighting scheme was read (see SchemeInUse).
    virtual void schemeLoaded(const SchemeInUse& /*scheme*/) {}
    // The library gave the completion list an entry.
    virtual void completionEntryAdded(const std::string& /*display*/, const std::string& /*insert*/)
    {
    }
    // The editor's context menu opens on `position`.
    virtual void contextMenuOpening(QMenu& /*menu*/, long /*position*/) {}
    // The submenu a layout places by `title` (see the command table), if it
    // is this feature's; null otherwise.
    virtual QMenu* submenu(std::string_view /*title*/, QMenu& /*parent*/) { return nullptr; }

protected:
    explicit Feature(FeatureHost& host) : host_(host) {}
    FeatureHost& host_;
};
