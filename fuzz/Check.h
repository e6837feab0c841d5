/*
 * Gives the fuzz targets a check that prints the failed condition with its place before aborting,
 * and a text view of the raw input. The do-while form makes the check one statement, so it can
 * stand unbraced between if and else.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A broken invariant is a finding: abort so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, \
                         #condition);                                                  \
            std::abort();                                                              \
        }                                                                              \
    } while (false)

inline std::string_view asText(const unsigned char* data, size_t size)
{
    // The view copies nothing and is valid only as long as data.
    return {reinterpret_cast<const char*>(data), size};
}
