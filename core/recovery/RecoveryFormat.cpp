// The record's files as bytes: each kind encoded and decoded, with the marks
// and checksums that tell a whole file or entry from a torn one.
#include "RecoveryFiles.h"

namespace Recovery {

// FNV-1a, 64 bits: enough to tell a torn or damaged entry from a whole one.
unsigned long long checksum(std::string_view bytes, unsigned long long seed)
{
    // Passing an earlier result as `seed` carries the sum on: the sum of "ab" equals that of "b"
    // seeded with the sum of "a". Record::writeOut extends the journal's sum this way without
    // reading the file again.
    unsigned long long hash = seed;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

namespace {

void putNumber(std::string& out, unsigned long long value)
{
    // Lowest byte first, whatever the machine's own order, as Reader::number expects: 258 becomes
    // 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

void putText(std::string& out, std::string_view text)
{
    putNumber(out, text.size());
    out.append(text);
}

}  // namespace

namespace files {

std::string encodeBase(std::string bytes)
{
    // Taken before anything is appended, since the same string grows into the encoded file.
    const size_t size = bytes.size();
    putNumber(bytes, size);
    bytes.append(kBaseMagic);
    // The sum is worked out before its own bytes are added, so it covers the content, the length
    // and the mark, but not itself.
    putNumber(bytes, checksum(bytes));
    return bytes;
}

std::optional<std::string> decodeBase(std::string bytes)
{
    const size_t tail = 8 + kBaseMagic.size() + 8;
    // Keeps the subtractions below from wrapping round. A missing file, which the replay reads as
    // empty, ends here too.
    if (bytes.size() < tail) return std::nullopt;
    Reader end(std::string_view(bytes).substr(bytes.size() - tail));
    const unsigned long long size = end.number();
    end.expect(kBaseMagic);
    const unsigned long long sum = end.number();
    // The stored length must agree with the real one: 5 bytes of content make a file of 29, and 29
    // less the tail of 24 is 5 again. The sum is then taken over the first 21 bytes, all but
    // itself.
    if (!end.ok() || size != bytes.size() - tail ||
        sum != checksum(std::string_view(bytes).substr(0, bytes.size() - 8)))
        return std::nullopt;
    bytes.resize(size_t(size));
    return bytes;
}


}  // namespace files

using namespace files;

// The text comes first and the rest after it, so that the snapshot is made
// by appending to the text's own copy, and read from its end.
std::string encodeSnapshot(Document document)
{
    // Moves only the text out; the other fields of `document` are still read below.
    std::string out = std::move(document.text);
    const size_t textSize = out.size();
    // The 160 spare bytes cover the fixed part: four text lengths and seven numbers take 88, the
    // tail 24. The buffer therefore grows once at most, which matters with a large text.
    out.reserve(textSize + document.savePath.size() + document.shownPath.size() +
                document.mapName.size() + document.diskPath.size() + 160);
    putText(out, document.savePath);
    putText(out, document.shownPath);
    putText(out, document.mapName);
    putNumber(out, (unsigned long long)document.breaks);
    putNumber(out, (unsigned long long)document.caretLine);
    putNumber(out, (unsigned long long)document.caretColumn);
    putText(out, document.diskPath);
    putNumber(out, document.diskSeen.exists ? 1 : 0);
    putNumber(out, (unsigned long long)document.diskSeen.size);
    putNumber(out, (unsigned long long)document.diskSeen.modifiedNs);
    putNumber(out, document.diskSeen.inode);
    putNumber(out, textSize);
    out.append(kSnapshotMagic);
    putNumber(out, checksum(out));
    return out;
}

std::optional<Document> decodeSnapshot(std::string_view bytes)
{
    const size_t tail = 8 + kSnapshotMagic.size() + 8;
    if (bytes.size() < tail) return std::nullopt;
    Reader end(bytes.substr(bytes.size() - tail));
    const unsigned long long textSize = end.number();
    end.expect(kSnapshotMagic);
    const unsigned long long sum = end.number();
    // The length is checked against the room before the tail, so that the cuts below stay inside
    // `bytes`.
    if (!end.ok() || textSize > bytes.size() - tail ||
        sum != checksum(bytes.substr(0, bytes.size() - 8)))
        return std::nullopt;
    Document document;
    document.text = bytes.substr(0, size_t(textSize));
    // Just the fields between the text and the tail, so a field with a wrong length cannot run on
    // into the tail.
    Reader in(bytes.substr(size_t(textSize), bytes.size() - tail - size_t(textSize)));
    document.savePath = in.text();
    document.shownPath = in.text();
    document.mapName = in.text();
    const unsigned long long breaks = in.number();
    const unsigned long long line = in.number();
    const unsigned long long column = in.number();
    document.diskPath = in.text();
    document.diskSeen.exists = in.number() != 0;
    document.diskSeen.size = (long long)in.number();
    document.diskSeen.modifiedNs = (long long)in.number();
    document.diskSeen.inode = in.number();
    // Bytes left over mean another layout than the one read here, so they are refused like missing
    // ones.
    if (!in.ok() || !in.atEnd()) return std::nullopt;
    // Checked while still unsigned 64-bit: a cast first could turn a value that is too large into
    // one that looks valid. Lines and columns count from 1.
    if (breaks > (unsigned long long)BreakStyle::CRLF || line < 1 || line > 0x7fffffff ||
        column < 1 || column > 0x7fffffff)
        return std::nullopt;
    document.breaks = BreakStyle(breaks);
    document.caretLine = int(line);
    document.caretColumn = int(column);
    return document;
}

std::string encodeJournalHeader(const JournalHeader& header)
{
    // The journal names the document but not its text, which comes from the base; replayJournals
    // puts the text back after taking these particulars.
    Document particulars = header.document;
    particulars.text.clear();
    std::string body;
    putNumber(body, header.generation);
    putNumber(body, (unsigned long long)header.base.kind);
    putNumber(body, header.base.follows);
    putNumber(body, header.base.cutLength);
    putNumber(body, header.base.cutChecksum);
    putText(body, header.base.codePage);
    // A complete snapshot with an empty text, length-prefixed, so that decodeSnapshot can read it
    // back with its own checks.
    putText(body, encodeSnapshot(std::move(particulars)));
    // Added after the particulars, so that headers written without them
    // still read.
    if (header.base.knowsFile) {
        putNumber(body, header.base.fileSize);
        putNumber(body, header.base.fileSum);
    }
    std::string out(kJournalMagic);
    putText(out, body);
    putNumber(out, checksum(out));
    return out;
}

std::optional<JournalHeader> decodeJournalHeader(std::string_view bytes, size_t* size)
{
    Reader in(bytes);
    in.expect(kJournalMagic);
    const std::string_view body = in.text();
    // The end of the summed part, noted before the sum itself is read: mark, length and body.
    const size_t summed = in.at();
    const unsigned long long sum = in.number();
    if (!in.ok() || sum != checksum(bytes.substr(0, summed))) return std::nullopt;
    Reader fields(body);
    JournalHeader header;
    header.generation = fields.number();
    const unsigned long long kind = fields.number();
    header.base.follows = fields.number();
    header.base.cutLength = fields.number();
    header.base.cutChecksum = fields.number();
    header.base.codePage = fields.text();
    const std::optional<Document> particulars = decodeSnapshot(fields.text());
    // Bytes left after the particulars are the only sign that the file's size and sum were known.
    // Both numbers must then be there: a single one makes the second read fail, and the header is
    // refused below.
    if (fields.ok() && !fields.atEnd()) {
        header.base.knowsFile = true;
        header.base.fileSize = fields.number();
        header.base.fileSum = fields.number();
    }
    if (!fields.ok() || !fields.atEnd() || !particulars ||
        kind > (unsigned long long)Base::Kind::Snapshot)
        return std::nullopt;
    header.base.kind = Base::Kind(kind);
    header.document = *particulars;
    // Where the changes begin. Bytes after the header are expected here, unlike in a snapshot or
    // an extent, so the end of `bytes` is not checked. `size` is left alone when the header is
    // refused.
    if (size) *size = in.at();
    return header;
}

std::string encodeExtent(const Extent& extent)
{
    std::string out(kExtentMagic);
    putNumber(out, extent.generation);
    putNumber(out, extent.length);
    putNumber(out, extent.changes);
    putNumber(out, checksum(out));
    return out;
}

std::optional<Extent> decodeExtent(std::string_view bytes)
{
    Reader in(bytes);
    in.expect(kExtentMagic);
    Extent extent;
    extent.generation = in.number();
    extent.length = in.number();
    extent.changes = in.number();
    const size_t summed = in.at();
    const unsigned long long sum = in.number();
    // An extent is exactly 40 bytes: the mark, three numbers and the sum. A shorter or longer file
    // is refused, and the replay then goes on without an extent.
    if (!in.ok() || !in.atEnd() || sum != checksum(bytes.substr(0, summed))) return std::nullopt;
    return extent;
}

void appendChange(std::string& journal, long long position, long long removed,
                  std::string_view inserted)
{
    // The sum covers this entry alone and not the journal before it, so that replay can accept
    // entries one by one and stop at the first torn one. Inserting "ab" adds 35 bytes: the mark,
    // position, removed count, text length, 2 bytes of text and the sum.
    const size_t start = journal.size();
    journal.push_back(kChange);
    putNumber(journal, (unsigned long long)position);
    putNumber(journal, (unsigned long long)removed);
    putText(journal, inserted);
    putNumber(journal, checksum(std::string_view(journal).substr(start)));
}


}  // namespace Recovery
