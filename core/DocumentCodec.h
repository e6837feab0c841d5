#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "BreakStyle.h"

// Mission files are raw 8-bit text. CR LF, a lone CR and a lone LF each end a
// line (LF then CR ends two). A break as the last byte gives one more, empty,
// last line; an empty file has no lines at all.
namespace DocumentCodec {

// CR when the bytes hold only CR breaks, LF when only LF breaks, CR LF for
// anything else (mixed breaks, CR LF only, or no break at all).
BreakStyle detectBreakStyle(std::string_view bytes);
// The same for bytes held in consecutive pieces.
BreakStyle detectBreakStyle(const std::vector<std::string>& pieces);

std::vector<std::string> splitLines(std::string_view bytes);

// Every line followed by the break, except the last.
std::string joinLines(const std::vector<std::string>& lines, BreakStyle style);

// joinLines(splitLines(bytes), style) in one pass, without the line list.
std::string rewriteBreaks(std::string_view bytes, BreakStyle style);

// Number of lines splitLines would give.
long long countLines(std::string_view bytes);

// Reads a whole file as bytes; throws AppError naming the file when it cannot.
std::string readFileBytes(const std::string& path);

// The same bytes in pieces of at most pieceSize bytes, all read before the
// call returns (so a file that cannot be read fails before anything is done
// with it); a caller can then let go of each piece as soon as it is used.
std::vector<std::string> readFilePieces(const std::string& path, size_t pieceSize);

// Replaces the file's contents atomically: on any failure the old file stays
// whole and AppError naming the file is thrown.
void writeFileBytes(const std::string& path, std::string_view bytes);

}  // namespace DocumentCodec
