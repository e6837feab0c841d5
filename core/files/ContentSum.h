#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// A checksum of a file's bytes, fed a piece at a time, that names what was
// read: the same bytes give the same sum however they are cut into pieces.
// It reads eight bytes at a time in four lanes, so that a 200 MB mission is
// summed in a few tens of milliseconds while it is read anyway; it tells
// other bytes from these, and is no defence against someone who wants a
// collision.
class ContentSum {
public:
    void add(std::string_view bytes)
    {
        size_ += bytes.size();
        if (held_ > 0) {
            const size_t take = std::min(bytes.size(), sizeof block_ - held_);
            std::memcpy(block_ + held_, bytes.data(), take);
            held_ += take;
            bytes.remove_prefix(take);
            if (held_ < sizeof block_) return;
            mix(block_);
            held_ = 0;
        }
        while (bytes.size() >= sizeof block_) {
            mix(bytes.data());
            bytes.remove_prefix(sizeof block_);
        }
        std::memcpy(block_, bytes.data(), bytes.size());
        held_ = bytes.size();
    }

    unsigned long long value() const
    {
        uint64_t tail = 0x9e3779b97f4a7c15ULL;
        for (size_t i = 0; i < held_; ++i) tail = (tail ^ (unsigned char)block_[i]) * kPrime;
        uint64_t out = size_ * kPrime;
        for (const uint64_t lane : lanes_) out = fold(out ^ lane);
        return fold(out ^ tail);
    }

    unsigned long long size() const { return size_; }

    static unsigned long long of(std::string_view bytes)
    {
        ContentSum sum;
        sum.add(bytes);
        return sum.value();
    }

private:
    // Odd, so that multiplying by it loses no bit of the word.
    static constexpr uint64_t kPrime = 0x9e3779b97f4a7c15ULL;

    static uint64_t fold(uint64_t x)
    {
        x ^= x >> 29;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 32;
        return x;
    }

    void mix(const char* block)
    {
        for (int lane = 0; lane < 4; ++lane) {
            uint64_t word;
            std::memcpy(&word, block + 8 * lane, 8);
            uint64_t& h = lanes_[lane];
            h = (h ^ word) * kPrime;
            h ^= h >> 31;
        }
    }

    uint64_t lanes_[4] = {1, 2, 3, 4};
    char block_[32] = {};
    size_t held_ = 0;
    unsigned long long size_ = 0;
};
