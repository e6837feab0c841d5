#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "Checks.h"

class ScintillaEditor;

// Reads the document's code as it is written, for whatever needs it: the
// problems the checks find and the blocks' structure (folding and the outline
// of blocks). It runs on the window's thread in slices of a few milliseconds,
// reading the component's text where it lies, and starts again from the last
// place before a change that it had passed: typing never waits for it. It
// runs while anything wants it.
//
// After a change it stops as soon as it stands where the scan before it stood
// at the same place of the text (past the change, the block it was in
// closed): what that scan found from there on is kept, moved by the change.
// So a key costs the text from a checkpoint before it to where its effect
// ends, not the rest of the document. The places it can stop at are its
// checkpoints: close together around the last change, far apart elsewhere.
class DocumentScan : public QObject {
    Q_OBJECT
public:
    explicit DocumentScan(ScintillaEditor& editor);
    ~DocumentScan() override;

    // What the checks know; the next scan uses it, from the top.
    void setScheme(const Scheme* scheme);
    void addCompletionEntry(const std::string& insert, const std::string& display);
    // The library file's lines: the names its templates write are known.
    void setLibrary(const std::vector<std::string>& lines);
    bool hasLibrary() const { return !library_.empty(); }

    enum User : unsigned { ForProblems = 1, ForFolding = 2, ForOutline = 4 };
    void setWanted(User user, bool on);
    bool wanted() const { return users_ != 0; }

    // The whole document scanned again from the top (something that reads
    // the scan's lines came in).
    void rescan();

    // The last whole scan's findings.
    const std::vector<Checks::Problem>& problems() const { return problems_; }
    size_t problemCount() const { return count_; }
    const std::vector<Checks::OuterBlock>& outerBlocks() const { return outerBlocks_; }
    // The first line (counted from 1) the change that started this scan
    // touched: the lines above it read as they did before.
    long long unchangedBefore() const { return unchangedBefore_; }
    // True once the findings are those of the text as it is.
    bool upToDate() const;

    // The text waits this long after a change before the scan runs again.
    static constexpr int kPauseMs = 150;
    // The longest slice of scanning between two events.
    static constexpr int kSliceMs = 4;

signals:
    // The text changed; `earliest` is its first position changed, or
    // LONG_MAX when the component could not tell.
    void changed(long earliest);
    // Lines [first, end) (counted from 1) read, as the scan goes: how deep
    // in blocks the first starts, and those of them whose code holds a brace.
    // A scan starts with an empty range at the line it reads from.
    void linesRead(long long first, long long end, unsigned depth,
                   const std::vector<Checks::BraceLine>& braces);
    // The scan stopped at line `line` (counted from 1): the lines from there
    // on read as they did before the change, `lineShift` lines further down.
    void caughtUp(long long line, long long lineShift);
    // A whole scan ended: the findings are new.
    void scanned();

private:
    void textChanged();
    void start();
    void runSlice();
    void take(long long end);
    void forgetCheckpointsFrom(size_t position);
    void keepCheckpointsNear(size_t change);
    void lookAhead(size_t change);
    void forgetAhead();
    void placeCheckpoint();
    bool catchUp();
    void finishScan();
    void knowledgeChanged();
    void stop();

    ScintillaEditor& editor_;
    unsigned users_ = 0;

    std::optional<Scheme> scheme_;
    std::vector<TemplateLibrary::CompletionEntry> entries_;
    std::vector<std::string> library_;
    std::shared_ptr<const Checks::Knowledge> knowledge_;

    bool pendingChange_ = false;
    bool running_ = false;
    QTimer pause_, slice_;
    // The scan under way, and where it stands in the text.
    std::optional<Checks::Checker> checker_;
    size_t position_ = 0, length_ = 0;
    // Checkers as they stood at points passed, kept to go on from the last
    // one before a change. They hold no structure: that is handed on as the
    // scan goes (the outer blocks cut back to where a scan starts again).
    // The near ones stand close together around the last change.
    struct Checkpoint {
        Checks::Checker checker;
        bool near;
    };
    std::vector<Checkpoint> checkpoints_;
    size_t earliestChange_ = 0;
    long unchangedTail_ = 0;
    size_t nearFrom_ = 0, nearTo_ = 0;
    // What the last whole scan left: the checker at the end before it
    // finished, the text's size and lines then. A scan after a change
    // compares itself with that scan's checkpoints past the change (ahead_,
    // in the text before it), and its outer blocks from there.
    std::optional<Checks::Checker> end_;
    size_t endLength_ = 0;
    long long endLines_ = 0;
    std::vector<Checkpoint> ahead_;
    std::vector<Checks::OuterBlock> aheadBlocks_;
    Checks::Shift shift_;

    std::vector<Checks::Problem> problems_;
    size_t count_ = 0;
    std::vector<Checks::OuterBlock> outerBlocks_;
    long long readTo_ = 1;  // the lines above it were handed on
    long long unchangedBefore_ = 1;
    unsigned depthAtRead_ = 0;  // how deep that line starts
};
