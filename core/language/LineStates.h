#pragma once

#include <cstdint>
#include <vector>

#include "Scheme.h"

// What the editor knows of each line of a document between styling passes:
// the line's carry (the state it leaves for the next line, for each state it
// may start in) once it has been scanned, and the start state its styles in
// the component were made from once it has been styled.
//
// The lines are kept in blocks of about a thousand, each with the carry of
// all its lines together, so that the state any line starts in is found
// from the block carries above it and the lines before it in its block: a
// jump to the end of a 4,000,000-line document composes some 4,000 carries,
// and an edit changes one block.
class LineStates {
public:
    explicit LineStates(long lines = 0) { reset(lines); }

    // Every line unknown and unstyled.
    void reset(long lines);
    long size() const { return lines_; }

    // `count` new lines before line `at` (0..size), unknown and unstyled.
    void insert(long at, long count);
    // Lines [at, at + count) are gone.
    void remove(long at, long count);

    // A known line's carry; a line changed is forgotten: unknown and
    // unstyled.
    void setCarry(long line, LineCarry carry);
    void forget(long line);
    bool known(long line) const;
    LineCarry carry(long line) const;
    // The first unknown line from `from` on, or size() when there is none.
    long nextUnknown(long from) const;
    // A line appended at the end, already known (a whole document scanned).
    void appendKnown(LineCarry carry);

    // The state line `line` starts in; every line above it must be known.
    CarriedState startOf(long line) const;

    // The component's styles for the line were made from this start state.
    void setStyled(long line, CarriedState start);
    // They were made from `start`, and the line has not changed since.
    bool styledFrom(long line, CarriedState start) const;

private:
    // A line's byte: its carry's two bits, whether it is known, whether it is
    // styled, and whether that styling started inside a block comment.
    enum : std::uint8_t {
        kCarryBits = 3,
        kKnown = 4,
        kStyled = 8,
        kStyledInComment = 16,
    };
    struct Block {
        std::vector<std::uint8_t> lines;
        long unknown = 0;
        mutable bool carryStale = true;
        mutable LineCarry carry;
    };
    static constexpr size_t kBlockLines = 1024;

    // The block holding `line` (0..size-1), and the line's index inside it.
    size_t blockOf(long line, size_t* offset) const;
    std::uint8_t& byteOf(long line);
    std::uint8_t byteOf(long line) const;
    LineCarry blockCarry(const Block& block) const;
    void renumberFrom(size_t block);
    void splitIfLarge(size_t block);

    std::vector<Block> blocks_;
    std::vector<long> firstLine_;  // each block's first line
    long lines_ = 0;
};
