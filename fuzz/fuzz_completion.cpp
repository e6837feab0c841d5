// Completion entries come straight from the library file: any line must split
// into insert and display text without losing a byte, and any display text must
// turn into runs without inventing text.

#include <optional>
#include <string>

#include "Check.h"
#include "CompletionMarkup.h"
#include "TemplateLibrary.h"

namespace {

void checkSplit(std::string_view line)
{
    const auto entry = TemplateLibrary::splitCompletionEntry(line);
    const size_t at = line.find("_@");
    if (at == std::string_view::npos) {
        FUZZ_CHECK(entry.insert == line && entry.display == line);
        return;
    }
    FUZZ_CHECK(entry.insert + "_@" + entry.display == line);
    FUZZ_CHECK(entry.insert.size() == at);  // the first separator splits
}

// Stands in for the widget's colour lookup: "#rrggbb" names are colours.
std::optional<std::uint32_t> resolveHashName(std::string_view name)
{
    if (name.size() != 7 || name.front() != '#') return std::nullopt;
    std::uint32_t rgb = 0;
    for (const char c : name.substr(1)) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) return std::nullopt;
        rgb = rgb << 4 | std::uint32_t(digit);
    }
    return rgb;
}

void checkRuns(std::string_view display, const CompletionMarkup::NameResolver& resolver)
{
    using CompletionMarkup::Item;
    const auto items = CompletionMarkup::parse(display, resolver);
    size_t textLength = 0;
    const Item* previousText = nullptr;
    for (const Item& item : items) {
        if (item.kind == Item::Kind::Space) FUZZ_CHECK(item.number >= 0);
        if (item.kind != Item::Kind::Text) {
            previousText = nullptr;
            continue;
        }
        FUZZ_CHECK(!item.text.empty());
        if (item.colour.kind == CompletionMarkup::Colour::Kind::Rgb)
            FUZZ_CHECK(item.colour.rgb <= 0xFFFFFF);
        // Neighbouring text with the same look is one run.
        if (previousText)
            FUZZ_CHECK(previousText->colour != item.colour || previousText->style != item.style);
        previousText = &item;
        textLength += item.text.size();
    }
    FUZZ_CHECK(textLength <= display.size());
    if (!CompletionMarkup::hasCommands(display)) {
        FUZZ_CHECK(items.size() == (display.empty() ? 0u : 1u));
        if (!display.empty()) FUZZ_CHECK(items.front().text == display);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const std::string_view line = asText(data, size);
    checkSplit(line);
    const auto entry = TemplateLibrary::splitCompletionEntry(line);
    checkRuns(entry.display, {});
    checkRuns(line, resolveHashName);
    CompletionMarkup::colourOf(line, resolveHashName);
    return 0;
}
