/*
 * Keeps one byte for each line, in blocks, and composes the lines' carries to tell which state a
 * line starts in. An edit changes the bytes of the blocks it touches, keeps their counts of
 * unknown lines right and marks their cached carry stale; insertions and removals then renumber
 * the blocks from the first one touched, as blockOf searches those numbers. Queries compose the
 * cached carries and refresh the stale ones they meet.
 */
#include "LineStates.h"

#include <algorithm>
#include <cassert>

void LineStates::reset(long lines)
{
    blocks_.clear();
    firstLine_.clear();
    lines_ = 0;
    // insert makes the first block; with zero lines it returns at once and the document has no
    // block at all.
    insert(0, lines);
}

size_t LineStates::blockOf(long line, size_t* offset) const
{
    assert(line >= 0 && line < lines_);
    const auto after = std::upper_bound(firstLine_.begin(), firstLine_.end(), line);
    const size_t block = size_t(after - firstLine_.begin()) - 1;
    *offset = size_t(line - firstLine_[block]);
    return block;
}

std::uint8_t& LineStates::byteOf(long line)
{
    size_t offset = 0;
    const size_t block = blockOf(line, &offset);
    return blocks_[block].lines[offset];
}

std::uint8_t LineStates::byteOf(long line) const
{
    size_t offset = 0;
    const size_t block = blockOf(line, &offset);
    return blocks_[block].lines[offset];
}

void LineStates::renumberFrom(size_t block)
{
    firstLine_.resize(blocks_.size());
    // The blocks before this one must already be numbered right. Given blocks_.size(), the loop
    // does nothing and only the length of firstLine_ and the line count are brought up to date.
    long first = block == 0 ? 0 : firstLine_[block - 1] + long(blocks_[block - 1].lines.size());
    for (size_t b = block; b < blocks_.size(); ++b) {
        firstLine_[b] = first;
        first += long(blocks_[b].lines.size());
    }
    lines_ = first;
}

void LineStates::splitIfLarge(size_t block)
{
    // A block of up to 2048 lines stays whole; one of 5000 becomes four of 1024 and one of 904.
    // Each piece counts its own unknown lines and starts with a stale carry.
    if (blocks_[block].lines.size() <= 2 * kBlockLines) return;
    // A large insertion is cut into blocks of the usual size.
    std::vector<std::uint8_t> all = std::move(blocks_[block].lines);
    std::vector<Block> pieces;
    for (size_t from = 0; from < all.size(); from += kBlockLines) {
        Block piece;
        const size_t to = std::min(all.size(), from + kBlockLines);
        piece.lines.assign(all.begin() + long(from), all.begin() + long(to));
        piece.unknown = long(std::count_if(piece.lines.begin(), piece.lines.end(),
                                           [](std::uint8_t b) { return !(b & kKnown); }));
        pieces.push_back(std::move(piece));
    }
    blocks_.erase(blocks_.begin() + long(block));
    blocks_.insert(blocks_.begin() + long(block), std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
}

void LineStates::insert(long at, long count)
{
    assert(at >= 0 && at <= lines_);
    if (count <= 0) return;
    size_t block = 0, offset = 0;
    if (blocks_.empty()) {
        blocks_.emplace_back();
    } else if (at == lines_) {
        // blockOf takes no line past the end, so lines added there go on the end of the last
        // block.
        block = blocks_.size() - 1;
        offset = blocks_[block].lines.size();
    } else {
        block = blockOf(at, &offset);
    }
    Block& into = blocks_[block];
    into.lines.insert(into.lines.begin() + long(offset), size_t(count), std::uint8_t(0));
    into.unknown += count;
    into.carryStale = true;
    // This may replace the block by several, so `into` must not be used after it, and the
    // numbering has to wait until it is done.
    splitIfLarge(block);
    renumberFrom(block);
}

void LineStates::remove(long at, long count)
{
    assert(at >= 0 && count >= 0 && at + count <= lines_);
    if (count <= 0) return;
    size_t offset = 0;
    size_t block = blockOf(at, &offset);
    const size_t first = block;
    while (count > 0) {
        Block& from = blocks_[block];
        const size_t take = std::min(size_t(count), from.lines.size() - offset);
        const auto begin = from.lines.begin() + long(offset);
        // Counted before the erase, while the bytes that go are still there to be looked at.
        from.unknown -= long(
            std::count_if(begin, begin + long(take), [](std::uint8_t b) { return !(b & kKnown); }));
        from.lines.erase(begin, begin + long(take));
        from.carryStale = true;
        count -= long(take);
        ++block;
        offset = 0;
    }
    // Emptied blocks go only after the loop, which walks them by index. `first` may then name the
    // block after the gap or lie past the end, which the steps below allow for.
    std::erase_if(blocks_, [](const Block& b) { return b.lines.empty(); });
    // A block left small joins the one after it when they fit together.
    if (first + 1 < blocks_.size() &&
        blocks_[first].lines.size() + blocks_[first + 1].lines.size() <= kBlockLines) {
        Block& keep = blocks_[first];
        Block& next = blocks_[first + 1];
        keep.lines.insert(keep.lines.end(), next.lines.begin(), next.lines.end());
        keep.unknown += next.unknown;
        keep.carryStale = true;
        blocks_.erase(blocks_.begin() + long(first) + 1);
    }
    renumberFrom(std::min(first, blocks_.size()));
}

void LineStates::setCarry(long line, LineCarry carry)
{
    size_t offset = 0;
    Block& block = blocks_[blockOf(line, &offset)];
    std::uint8_t& b = block.lines[offset];
    // Only a line that was unknown lowers the count, so setting a carry twice is harmless.
    // nextUnknown trusts a count of zero and passes over the whole block.
    if (!(b & kKnown)) --block.unknown;
    const std::uint8_t kept = b & (kStyled | kStyledInComment);
    // A line whose carry changes keeps its own styles: they depend on its
    // start state and text alone.
    b = std::uint8_t(kept | kKnown | carry.bits());
    block.carryStale = true;
}

void LineStates::forget(long line)
{
    size_t offset = 0;
    Block& block = blocks_[blockOf(line, &offset)];
    std::uint8_t& b = block.lines[offset];
    if (b & kKnown) ++block.unknown;
    b = 0;
    block.carryStale = true;
}

bool LineStates::known(long line) const
{
    return byteOf(line) & kKnown;
}

LineCarry LineStates::carry(long line) const
{
    return LineCarry::fromBits(byteOf(line) & kCarryBits);
}

long LineStates::nextUnknown(long from) const
{
    // The start offset counts for the first block alone; later blocks are read from their first
    // line.
    if (from >= lines_) return lines_;
    size_t offset = 0;
    for (size_t block = blockOf(std::max(from, 0L), &offset); block < blocks_.size();
         ++block, offset = 0) {
        const Block& b = blocks_[block];
        if (b.unknown == 0) continue;
        for (size_t k = offset; k < b.lines.size(); ++k)
            if (!(b.lines[k] & kKnown)) return firstLine_[block] + long(k);
    }
    return lines_;
}

void LineStates::appendKnown(LineCarry carry)
{
    if (blocks_.empty() || blocks_.back().lines.size() >= kBlockLines) {
        blocks_.emplace_back();
        // An empty block has the default carry, from which composing starts, so it can be marked
        // fresh and extended line by line.
        blocks_.back().carryStale = false;
        // The new block starts at the old line count and no other block moves, so renumberFrom is
        // not needed.
        firstLine_.push_back(lines_);
    }
    Block& block = blocks_.back();
    block.lines.push_back(std::uint8_t(kKnown | carry.bits()));
    // The block's carry follows as its lines come, so that the first look at
    // the end of a document just scanned composes the blocks, not every line.
    if (!block.carryStale) block.carry = block.carry.then(carry);
    ++lines_;
}

LineCarry LineStates::blockCarry(const Block& block) const
{
    // Only a block changed since the last look is composed again. The cache is mutable, so even a
    // const query such as startOf may write to it.
    if (block.carryStale) {
        LineCarry all;
        for (const std::uint8_t b : block.lines)
            all = all.then(LineCarry::fromBits(b & kCarryBits));
        block.carry = all;
        block.carryStale = false;
    }
    return block.carry;
}

CarriedState LineStates::startOf(long line) const
{
    if (line <= 0 || lines_ == 0) return CarriedState::Normal;
    // A line at or past the end gets the state the whole document leaves.
    if (line >= lines_) {
        LineCarry all;
        for (const Block& b : blocks_) all = all.then(blockCarry(b));
        return all.after(CarriedState::Normal);
    }
    size_t offset = 0;
    const size_t block = blockOf(line, &offset);
    LineCarry above;
    for (size_t b = 0; b < block; ++b) above = above.then(blockCarry(blocks_[b]));
    const Block& in = blocks_[block];
    for (size_t k = 0; k < offset; ++k)
        above = above.then(LineCarry::fromBits(in.lines[k] & kCarryBits));
    return above.after(CarriedState::Normal);
}

void LineStates::setStyled(long line, CarriedState start)
{
    std::uint8_t& b = byteOf(line);
    // A known line with carry bits 2, styled from inside a comment, is 2 + 4 + 8 + 16 = 30; styled
    // again from Normal it becomes 14, its carry kept.
    b = std::uint8_t((b & (kKnown | kCarryBits)) | kStyled |
                     (start == CarriedState::InBlockComment ? kStyledInComment : 0));
}

bool LineStates::styledFrom(long line, CarriedState start) const
{
    const std::uint8_t b = byteOf(line);
    // kStyled must be tested too: an unstyled line has the comment bit clear and would otherwise
    // pass for one styled from Normal.
    return (b & kStyled) && bool(b & kStyledInComment) == (start == CarriedState::InBlockComment);
}
