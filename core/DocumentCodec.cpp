#include "DocumentCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cstring>

#include "Error.h"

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

namespace {

void openForReading(QFile& file, const std::string& path)
{
    if (!file.open(QIODevice::ReadOnly))
        throw AppError("Cannot open file \"" + path + "\". " + file.errorString().toStdString());
}

[[noreturn]] void readFailed(const QFile& file, const std::string& path)
{
    throw AppError("Cannot read file \"" + path + "\". " + file.errorString().toStdString());
}

}  // namespace

std::string readFileBytes(const std::string& path)
{
    QFile file(QString::fromLocal8Bit(path.data(), qsizetype(path.size())));
    openForReading(file, path);
    // Straight into the string: a large file is never held twice.
    std::string bytes(size_t(std::max<qint64>(file.size(), 0)), '\0');
    const qint64 got = file.read(bytes.data(), qint64(bytes.size()));
    if (got < 0) readFailed(file, path);
    bytes.resize(size_t(got));
    // Whatever the size did not tell (a file that grew, a device).
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError) readFailed(file, path);
    bytes.append(rest.constData(), size_t(rest.size()));
    return bytes;
}

PieceReader::PieceReader(const std::string& path)
    : path_(path),
      file_(std::make_unique<QFile>(QString::fromLocal8Bit(path.data(), qsizetype(path.size()))))
{
    openForReading(*file_, path_);
    size_ = std::max<qint64>(file_->size(), 0);
}

PieceReader::~PieceReader() = default;

bool PieceReader::next(std::string& piece, size_t pieceSize)
{
    // No bigger than what is left of the size: the piece's room is filled
    // before the read. A file that grew is read on in small pieces.
    const long long left = std::max(size_ - done_, 64LL << 10);
    piece.resize(size_t(std::min<long long>(left, (long long)pieceSize)));
    const qint64 got = file_->read(piece.data(), qint64(piece.size()));
    if (got < 0) readFailed(*file_, path_);
    piece.resize(size_t(got));
    done_ += got;
    return got > 0;
}

void writeFileBytes(const std::string& path, std::string_view bytes)
{
    QSaveFile file(QString::fromLocal8Bit(path.data(), qsizetype(path.size())));
    auto fail = [&](const char* what) {
        // A write cut short by a full disk or a size limit leaves Qt no reason.
        const std::string reason = file.error() == QFileDevice::NoError
                                       ? "Not every byte could be written; the disk may be full."
                                       : file.errorString().toStdString();
        file.cancelWriting();
        throw AppError(std::string(what) + " \"" + path + "\". " + reason);
    };
    if (!file.open(QIODevice::WriteOnly)) fail("Cannot create file");
    // A short write comes without a reason; writing on past it brings the
    // system's own ("No space left on device", "File too large").
    for (std::string_view rest = bytes; !rest.empty();) {
        const qint64 written = file.write(rest.data(), qint64(rest.size()));
        if (written <= 0) fail("Cannot write file");
        rest.remove_prefix(size_t(written));
    }
    // A buffered write that came up short (disk full, size limit) only shows
    // at the flush; commit() alone would rename the truncated copy into place.
    if (!file.flush()) fail("Cannot write file");
    if (!file.commit()) fail("Cannot write file");
}

}  // namespace DocumentCodec
