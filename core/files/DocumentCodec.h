#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BreakStyle.h"

namespace Platform {
class FileReader;
}

// Mission files are raw 8-bit text. CR LF, a lone CR and a lone LF each end a
// line (LF then CR ends two). A break as the last byte gives one more, empty,
// last line; an empty file has no lines at all.
namespace DocumentCodec {

// CR when the bytes hold only CR breaks, LF when only LF breaks, CR LF for
// anything else (mixed breaks, CR LF only, or no break at all).
BreakStyle detectBreakStyle(std::string_view bytes);
// The same for bytes seen a piece at a time.
class BreakStyleScan {
public:
    void add(std::string_view piece);
    BreakStyle style() const;

private:
    bool hasCR_ = false;
    bool hasLF_ = false;
};

// What a file holds that a save of its unchanged text does not give back
// as it was, or that the author should know it is more than text: breaks of
// more than one kind (written back as CR LF throughout), NUL bytes, and a
// UTF-16 byte-order mark (the text is shown as its bytes, and its breaks then
// count as mixed). Seen a piece at a time, as a file is read.
struct Oddities {
    bool mixedBreaks = false;
    bool nul = false;
    bool utf16Mark = false;
    bool any() const { return mixedBreaks || nul || utf16Mark; }
    bool operator==(const Oddities&) const = default;
};
class OdditiesScan {
public:
    void add(std::string_view piece);
    Oddities oddities() const;

private:
    long long crs_ = 0, lfs_ = 0, pairs_ = 0;
    std::string head_;  // the first two bytes, for the mark
    bool afterCR_ = false;
    bool mixed_ = false;
    Oddities found_;
};
Oddities odditiesOf(std::string_view bytes);

std::vector<std::string> splitLines(std::string_view bytes);
// The lines splitLines would give, one at a time, none of them copied.
void forEachLine(std::string_view bytes, const std::function<void(std::string_view)>& visit);

// Every line followed by the break, except the last.
std::string joinLines(const std::vector<std::string>& lines, BreakStyle style);

// joinLines(splitLines(bytes), style) in one pass, without the line list.
std::string rewriteBreaks(std::string_view bytes, BreakStyle style);

// Number of lines splitLines would give.
long long countLines(std::string_view bytes);

// Reads a whole file as bytes; throws AppError naming the file when it cannot.
std::string readFileBytes(const std::string& path);

// Reads a file a piece at a time, so that a large file is never held whole.
// Opening and every read throw AppError naming the file when they fail.
class PieceReader {
public:
    explicit PieceReader(const std::string& path);
    ~PieceReader();
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;

    // The size the file had when it was opened.
    long long size() const { return size_; }
    // The next piece of at most pieceSize bytes into `piece`; false at the end.
    bool next(std::string& piece, size_t pieceSize);

private:
    std::unique_ptr<Platform::FileReader> file_;
    long long size_ = 0;
    long long done_ = 0;
};

}  // namespace DocumentCodec
