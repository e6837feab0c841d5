// The template library is a hand-edited file: whatever it holds, the block walk
// must stay inside the lines and the free-structure count may only fail with
// AppError, which the program shows to the user.

#include <string>
#include <vector>

#include "Check.h"
#include "DocumentCodec.h"
#include "Error.h"
#include "Integer.h"
#include "TemplateLibrary.h"

namespace {

// The id of the first "id_<n>" line, so the fuzzer can steer the walk to any
// id, negative and huge ones included.
int idFromInput(const std::vector<std::string>& lines)
{
    for (const auto& line : lines)
        if (line.rfind("id_", 0) == 0)
            if (const auto id = parseInteger(std::string_view(line).substr(3))) return *id;
    return 2;
}

void walk(const std::vector<std::string>& lines, int id)
{
    const std::string opening = "id_" + std::to_string(id);
    const std::string closing = std::to_string(id) + "_id";
    const int count = int(lines.size());
    int previousFirst = 0;
    TemplateLibrary::forEachBlock(lines, id, [&](int first, int end) {
        FUZZ_CHECK(first >= 1 && first <= end && end < count);
        FUZZ_CHECK(lines[size_t(first - 1)] == opening);
        FUZZ_CHECK(lines[size_t(end)] == closing);
        FUZZ_CHECK(first >= previousFirst);
        previousFirst = first;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const std::string_view bytes = asText(data, size);
    const auto lines = TemplateLibrary::readLines(bytes);

    // Same lines as the document codec reads, less the empty one a final break makes.
    auto expected = DocumentCodec::splitLines(bytes);
    if (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) {
        FUZZ_CHECK(!expected.empty() && expected.back().empty());
        expected.pop_back();
    }
    FUZZ_CHECK(lines == expected);

    for (const int id : {0, 1, 26, 100, idFromInput(lines)}) walk(lines, id);

    try {
        const int count = TemplateLibrary::freeStructureCount(lines, "Allperemen.txt");
        FUZZ_CHECK(count >= 0 && count <= TemplateLibrary::kMaxFreeStructures);
    } catch (const AppError& error) {
        FUZZ_CHECK(std::string_view(error.what()).find("Allperemen.txt") != std::string_view::npos);
    }
    return 0;
}
