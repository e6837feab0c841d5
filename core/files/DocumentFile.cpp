#include "DocumentFile.h"

#include "ContentSum.h"
#include "DocumentCodec.h"
#include "EditorText.h"
#include "Error.h"
#include "Versions.h"

namespace DocumentFile {

namespace {

// A file is read this much at a time, so that the file's bytes and the
// editor's copy of a large file are never held whole side by side.
constexpr size_t kReadPiece = size_t(32) << 20;

}  // namespace

Read read(const std::string& path, const CodePage& codePage, size_t pieceSize,
          const std::function<void(unsigned long long fileSize)>& sized,
          const std::function<void(std::string_view)>& take)
{
    DocumentCodec::PieceReader file(path);
    sized((unsigned long long)file.size());
    DocumentCodec::BreakStyleScan breaks;
    DocumentCodec::OdditiesScan oddities;
    ContentSum sum;
    Read out;
    bool afterCR = false;
    std::string piece;
    while (file.next(piece, kReadPiece)) {
        out.empty = false;
        breaks.add(piece);
        oddities.add(piece);
        sum.add(piece);
        std::string_view bytes = piece;
        // A CR LF split between two pieces is one break.
        if (afterCR && bytes.front() == '\n') bytes.remove_prefix(1);
        afterCR = piece.back() == '\r';
        EditorText::fromDocument(bytes, codePage, pieceSize, take);
    }
    out.breaks = breaks.style();
    out.oddities = oddities.oddities();
    out.size = sum.size();
    out.sum = sum.value();
    return out;
}

std::string bytesOf(std::string_view text, const CodePage& codePage, BreakStyle breaks,
                    const std::string& pathForMessages)
{
    auto encoded = EditorText::toDocument(text, codePage, breaks);
    if (encoded.badLine >= 0)
        throw AppError("Line " + std::to_string(encoded.badLine + 1) + " holds a character that the code page " +
                       codePage.name() + " cannot store. Nothing was written to \"" + pathForMessages +
                       "\".");
    return std::move(encoded.bytes);
}

Written write(const std::string& path, std::string_view text, const CodePage& codePage,
              BreakStyle breaks)
{
    const std::string bytes = bytesOf(text, codePage, breaks, path);
    Versions::Kept kept = Versions::writeOver(path, bytes);
    return {bytes.size(), ContentSum::of(bytes), kept.kept, std::move(kept.problem)};
}

}  // namespace DocumentFile
