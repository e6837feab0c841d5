#pragma once

// Inside the recovery code only: what its rooms share about a record's
// files. Recovery.h says what the files hold; RecoveryFormat.cpp encodes
// and decodes them, RecoveryRecord.cpp writes them as a window's text
// changes, RecoveryReplay.cpp reads a found record back, RecoveryScan.cpp
// finds the records a window left behind.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "Paths.h"
#include "Platform.h"
#include "Recovery.h"

namespace Recovery::files {

// The marks that open (or close) each kind of file, and a change's mark.
constexpr std::string_view kSnapshotMagic = "JOVSNAP1";
constexpr std::string_view kJournalMagic = "JOVJRNL2";
constexpr std::string_view kBaseMagic = "JOVBASE1";
constexpr std::string_view kExtentMagic = "JOVEXTN1";
constexpr char kChange = 'C';
constexpr long long kSecondNs = 1'000'000'000LL;

// Reads the encoded values in order; every read fails once one went past
// the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    size_t at() const { return at_; }
    bool atEnd() const { return at_ == bytes_.size(); }

    unsigned long long number()
    {
        if (!ok_ || bytes_.size() - at_ < 8) return fail();
        unsigned long long value = 0;
        for (int i = 0; i < 8; ++i)
            value |= (unsigned long long)(unsigned char)bytes_[at_ + i] << (8 * i);
        at_ += 8;
        return value;
    }
    std::string_view text()
    {
        const unsigned long long size = number();
        if (!ok_ || bytes_.size() - at_ < size) return fail(), std::string_view();
        const std::string_view out = bytes_.substr(at_, size_t(size));
        at_ += size_t(size);
        return out;
    }
    bool expect(std::string_view literal)
    {
        if (!ok_ || bytes_.substr(at_, literal.size()) != literal) return fail(), false;
        at_ += literal.size();
        return true;
    }

private:
    unsigned long long fail()
    {
        ok_ = false;
        return 0;
    }
    std::string_view bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// The files of a record's folder: its lock, and the snapshots, journals and
// copies of base files of each generation, named by kind and number.
constexpr char kLockName[] = "lock";
constexpr char kSnapshotKind[] = "snapshot-";
constexpr char kJournalKind[] = "journal-";
constexpr char kBaseKind[] = "base-";
constexpr char kExtentName[] = "extent";
// The folder beside the records where set-aside records wait a week.
constexpr char kDiscardedName[] = "discarded";

inline std::string snapshotName(unsigned long long generation)
{
    return kSnapshotKind + std::to_string(generation);
}
inline std::string journalName(unsigned long long generation)
{
    return kJournalKind + std::to_string(generation);
}
inline std::string baseName(unsigned long long generation)
{
    return kBaseKind + std::to_string(generation);
}

// A copy of the file a journal starts from: its bytes first (so that the copy
// is made by appending to them), then their length, a mark and a checksum.
std::string encodeBase(std::string bytes);
std::optional<std::string> decodeBase(std::string bytes);

// The generation a file of the record is for (of one kind, or of any), or 0
// for another file.
unsigned long long generationOf(const std::string& name, std::string_view prefix);
unsigned long long generationOfAnyKind(const std::string& name);
// The second a record's folder was made (or set aside), which its name starts
// with; 0 for another name.
long long secondsOf(const std::string& name);
// A new record's folder name, starting with the second it is made.
std::string recordName();

// Removes the files of `folder` whose names `remove` picks.
template <typename Pick>
void removeFiles(const std::string& folder, Pick remove)
{
    for (const std::string& name : Platform::listFolder(folder).files)
        if (remove(name)) Platform::removeFile(joinPath(folder, name));
}


// The bytes of the file a generation starts from, read a piece at a time:
// only when they are exactly the bytes the window holds (the same file, as
// it was, and the same content where the window knows it), and the record is
// still wanted (`why` empty then). Otherwise nothing is returned.
std::optional<std::string> copyOfBase(const std::string& path, const Platform::FileIdentity& seen,
                                      const Base& base, const std::atomic<bool>& discarded,
                                      std::string* why);

// A found record read back: its text rebuilt from its generations into
// `found`, nothing to bring back, or damaged (`why` says how).
enum class ReadBack { Whole, Empty, Damaged };
ReadBack readBack(Found& found, std::string* why);

}  // namespace Recovery::files
