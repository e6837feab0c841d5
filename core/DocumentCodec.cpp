#include "DocumentCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <algorithm>

#include "Error.h"

namespace DocumentCodec {

BreakStyle detectBreakStyle(std::string_view bytes)
{
    bool sawCR = false, sawLF = false, sawCRLF = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                sawCRLF = true;
                ++i;
            } else {
                sawCR = true;
            }
        } else if (bytes[i] == '\n') {
            sawLF = true;
        }
    }
    if (sawCR && !sawLF && !sawCRLF) return BreakStyle::CR;
    if (sawLF && !sawCR && !sawCRLF) return BreakStyle::LF;
    return BreakStyle::CRLF;
}

namespace {

// Calls onLine(text) for every line of the bytes, in order.
template <typename OnLine>
void walkLines(std::string_view bytes, OnLine&& onLine)
{
    if (bytes.empty()) return;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        onLine(bytes.substr(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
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

std::string readFileBytes(const std::string& path)
{
    QFile file(QString::fromLocal8Bit(path.data(), qsizetype(path.size())));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError("Cannot open file \"" + path + "\". " + file.errorString().toStdString());
    // Straight into the string: a large file is never held twice.
    std::string bytes(size_t(std::max<qint64>(file.size(), 0)), '\0');
    const qint64 got = file.read(bytes.data(), qint64(bytes.size()));
    if (got >= 0) {
        bytes.resize(size_t(got));
        // Whatever the size did not tell (a file that grew, a device).
        const QByteArray rest = file.readAll();
        bytes.append(rest.constData(), size_t(rest.size()));
    }
    if (got < 0 || file.error() != QFileDevice::NoError)
        throw AppError("Cannot read file \"" + path + "\". " + file.errorString().toStdString());
    return bytes;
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
