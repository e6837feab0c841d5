/*
 * Turns names into the generation or second they carry, makes the names of new record folders, and
 * reads a base file while making sure it stays the same throughout. The name readers share one
 * digit scanner and answer 0 for a name that does not fit, so 0 can never number a real
 * generation. copyOfBase serves both the writing of a record's own copy and the reading back of a
 * record that has none.
 */
#include "RecoveryFiles.h"

#include <algorithm>
#include <chrono>

#include "ContentSum.h"
#include "DocumentCodec.h"

namespace Recovery::files {

namespace {

// The decimal number at the start of `text`, of at most `maxDigits` digits,
// and how many digits it has (none when it starts with no digit).
struct LeadingNumber {
    unsigned long long value = 0;
    size_t digits = 0;
};
LeadingNumber leadingNumber(std::string_view text, size_t maxDigits)
{
    LeadingNumber out;
    while (out.digits < text.size() && out.digits < maxDigits && text[out.digits] >= '0' &&
           text[out.digits] <= '9')
        out.value = out.value * 10 + unsigned(text[out.digits++] - '0');
    return out;
}

}  // namespace

unsigned long long generationOf(const std::string& name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    // Thirteen digits cannot overflow the value. A longer number leaves digits over and so counts
    // as no match, as any other trailing text does: "journal-12" gives 12, "journal-12x" gives 0.
    const LeadingNumber number = leadingNumber(rest, 13);
    return number.digits == rest.size() ? number.value : 0;
}

unsigned long long generationOfAnyKind(const std::string& name)
{
    return std::max({generationOf(name, kSnapshotKind), generationOf(name, kJournalKind),
                     generationOf(name, kBaseKind)});
}

long long secondsOf(const std::string& name)
{
    // Eighteen digits still fit a signed 64-bit value. The dash is required: "1700-ab" gives 1700,
    // "1700" alone gives 0.
    const LeadingNumber number = leadingNumber(name, 18);
    return number.digits > 0 && number.digits < name.size() && name[number.digits] == '-'
               ? (long long)number.value
               : 0;
}

std::string recordName()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + "-" +
           Platform::uniqueName();
}

std::optional<std::string> copyOfBase(const std::string& path, const Platform::FileIdentity& seen,
                                      const Base& base, const std::atomic<bool>& discarded,
                                      std::string* why)
{
    constexpr size_t kPiece = 4 << 20;
    const auto changed = [&]() -> std::optional<std::string> {
        *why = "\"" + path + "\" changed while it was read.";
        return std::nullopt;
    };
    if (Platform::identityOf(path) != seen) return changed();
    DocumentCodec::PieceReader file(path);
    std::string copy, piece;
    copy.reserve(size_t(file.size()) + 64);
    ContentSum sum;
    while (file.next(piece, kPiece)) {
        // `why` stays empty here, so the caller does not take a discarded record for a failed one.
        if (discarded) return std::nullopt;
        sum.add(piece);
        copy.append(piece);
    }
    // Checked again, as a write during the loop could have mixed old and new bytes in the copy.
    if (Platform::identityOf(path) != seen) return changed();
    if (base.knowsFile && (sum.size() != base.fileSize || sum.value() != base.fileSum))
        return changed();
    return copy;
}


}  // namespace Recovery::files
