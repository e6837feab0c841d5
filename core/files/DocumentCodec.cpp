#include "DocumentCodec.h"

#include <algorithm>
#include <cstring>

#include "Error.h"
#include "Platform.h"

namespace DocumentCodec {

namespace {

// With both kinds present there is a CR LF pair or a lone CR beside a lone LF,
// which is CR LF either way; so whether each kind occurs decides.
BreakStyle breakStyleOf(bool hasCR, bool hasLF)
{
    if (hasCR && !hasLF) return BreakStyle::CR;
    if (hasLF && !hasCR) return BreakStyle::LF;
    return BreakStyle::CRLF;
}

bool holds(std::string_view bytes, char c)
{
    return !bytes.empty() && std::memchr(bytes.data(), c, bytes.size()) != nullptr;
}

}  // namespace

BreakStyle detectBreakStyle(std::string_view bytes)
{
    BreakStyleScan scan;
    scan.add(bytes);
    return scan.style();
}

void BreakStyleScan::add(std::string_view piece)
{
    hasCR_ = hasCR_ || holds(piece, '\r');
    hasLF_ = hasLF_ || holds(piece, '\n');
}

BreakStyle BreakStyleScan::style() const
{
    return breakStyleOf(hasCR_, hasLF_);
}

void OdditiesScan::add(std::string_view piece)
{
    if (piece.empty()) return;
    if (head_.size() < 2) {
        head_.append(piece.substr(0, 2 - head_.size()));
        found_.utf16Mark = head_ == "\xFF\xFE" || head_ == "\xFE\xFF";
    }
    if (!found_.nul) found_.nul = holds(piece, '\0');
    if (mixed_) return;
    // The breaks are of one kind when every CR and every LF belong to CR LF
    // pairs, or there are CRs alone or LFs alone.
    if (afterCR_ && piece.front() == '\n') ++pairs_;
    const char* const end = piece.data() + piece.size();
    for (const char* at = piece.data();;) {
        const void* cr = std::memchr(at, '\r', size_t(end - at));
        if (!cr) break;
        at = static_cast<const char*>(cr) + 1;
        ++crs_;
        if (at < end && *at == '\n') ++pairs_;
    }
    if (crs_ > 0)
        lfs_ += std::count(piece.begin(), piece.end(), '\n');
    else if (!lfs_ && holds(piece, '\n'))
        lfs_ = 1;
    afterCR_ = piece.back() == '\r';
    // Both kinds, not all in pairs (a CR at the very end of a piece may still
    // pair with the next one's LF: it is told apart once the next piece came).
    const long long loneCRs = crs_ - pairs_ - (afterCR_ ? 1 : 0);
    mixed_ = crs_ > 0 && lfs_ > 0 && (loneCRs > 0 || lfs_ > pairs_);
}

Oddities OdditiesScan::oddities() const
{
    Oddities out = found_;
    out.mixedBreaks = mixed_ || (crs_ > 0 && lfs_ > 0 && (crs_ > pairs_ || lfs_ > pairs_));
    return out;
}

Oddities odditiesOf(std::string_view bytes)
{
    OdditiesScan scan;
    scan.add(bytes);
    return scan.oddities();
}

namespace {

// Calls onLine(text) for every line of the bytes, in order. The breaks are
// found with memchr, each search result kept until the walk passes it, so that
// a file of one break kind is still a single pass.
template <typename OnLine>
void walkLines(std::string_view bytes, OnLine&& onLine)
{
    if (bytes.empty()) return;
    const char* const data = bytes.data();
    const size_t size = bytes.size();
    auto find = [&](char c, size_t from) {
        const void* at = std::memchr(data + from, c, size - from);
        return at ? size_t(static_cast<const char*>(at) - data) : size;
    };
    size_t start = 0, lf = find('\n', 0), cr = find('\r', 0);
    for (;;) {
        if (lf < start) lf = find('\n', start);
        if (cr < start) cr = find('\r', start);
        const size_t end = std::min(lf, cr);
        if (end == size) break;
        onLine(bytes.substr(start, end - start));
        start = end + 1;
        if (data[end] == '\r' && start < size && data[start] == '\n') ++start;
    }
    onLine(bytes.substr(start));
}

}  // namespace

void forEachLine(std::string_view bytes, const std::function<void(std::string_view)>& visit)
{
    walkLines(bytes, visit);
}

std::vector<std::string> splitLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    walkLines(bytes, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines, BreakStyle style)
{
    const std::string_view brk = breakText(style);
    size_t size = 0;
    for (const auto& line : lines) size += line.size() + brk.size();
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += brk;
        out += lines[i];
    }
    return out;
}

std::string rewriteBreaks(std::string_view bytes, BreakStyle style)
{
    const std::string_view brk = breakText(style);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 32);
    bool first = true;
    walkLines(bytes, [&](std::string_view line) {
        if (!first) out += brk;
        first = false;
        out += line;
    });
    return out;
}

long long countLines(std::string_view bytes)
{
    long long count = 0;
    walkLines(bytes, [&](std::string_view) { ++count; });
    return count;
}

std::string readFileBytes(const std::string& path)
{
    Platform::FileReader file(path);
    // Straight into the string: a large file is never held twice.
    std::string bytes(size_t(file.size()), '\0');
    size_t filled = 0;
    for (;;) {
        // Whatever the size did not tell (a file that grew meanwhile) comes
        // after it, a piece at a time.
        if (filled == bytes.size()) bytes.resize(bytes.size() + (size_t(64) << 10));
        const size_t got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

PieceReader::PieceReader(const std::string& path)
    : file_(std::make_unique<Platform::FileReader>(path)), size_(file_->size())
{
}

PieceReader::~PieceReader() = default;

bool PieceReader::next(std::string& piece, size_t pieceSize)
{
    // No bigger than what is left of the size: the piece's room is filled
    // before the read. A file that grew is read on in small pieces.
    const long long left = std::max(size_ - done_, 64LL << 10);
    piece.resize(size_t(std::min<long long>(left, (long long)pieceSize)));
    size_t filled = 0;
    while (filled < piece.size()) {
        const size_t got = file_->read(piece.data() + filled, piece.size() - filled);
        if (got == 0) break;
        filled += got;
    }
    piece.resize(filled);
    done_ += (long long)filled;
    return filled > 0;
}

}  // namespace DocumentCodec
