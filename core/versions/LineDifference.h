#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class CodePage;

// The lines of a text as a multiset: which lines it holds and how often each,
// not where they stand. Two of them tell how many lines two texts differ by
// in one pass over each and a sort, where a real line-by-line difference of
// two 400,000-line texts could take minutes.
class LineSet {
public:
    // The lines of a document's bytes, split as DocumentCodec splits them.
    static LineSet ofDocument(std::string_view bytes);
    // The lines of the editor component's text (UTF-8), each taken as the
    // document's bytes in `codePage`, as Editor::line gives it: so a version
    // read from disk and the text in the window compare as the same bytes.
    static LineSet ofEditorText(std::string_view utf8, const CodePage& codePage);

    size_t lineCount() const { return hashes_.size(); }

private:
    friend long long linesChanged(const LineSet& a, const LineSet& b);
    // One hash per line, sorted.
    std::vector<std::uint64_t> hashes_;
};

// How many lines changed from one text to the other: each line of one pairs
// with at most one equal line of the other, wherever it stands, and the count
// is the larger of the two texts' numbers of lines left without a partner.
// So a line edited counts once, a line added or removed once, and a line
// moved elsewhere, or two lines swapped, not at all: it counts what was
// written differently, not what moved. Lines compare by a 64-bit hash; two
// different lines that share one (about one chance in 10^19 for a pair) pass
// for equal.
long long linesChanged(const LineSet& a, const LineSet& b);
