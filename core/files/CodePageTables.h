#pragma once

#include <span>

// The single-byte code pages the editor carries itself.
namespace CodePageTables {

struct Table {
    const char* name;
    // Other names for it, separated by blanks; names compare without regard
    // to case.
    const char* aliases;
    // What its letters are for, as a menu names it ("Cyrillic").
    const char* script;
    // The IBM PC code pages show three control bytes of the lower half as
    // other control characters.
    bool pcControls;
    char16_t upperHalf[128];
};

std::span<const Table> all();

}  // namespace CodePageTables
