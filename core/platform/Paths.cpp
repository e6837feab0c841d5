#include "Paths.h"

#include <QString>
#include <QStringDecoder>

#include <optional>

#include "CodePage.h"
#include "SystemCodePage.h"

namespace {

// The system's code page, made again only when it changes (a test sets
// another locale).
const CodePage& systemCodePage()
{
    static thread_local std::optional<CodePage> page;
    const std::string name = SystemCodePage::name();
    if (!page || page->name() != name) page.emplace(name);
    return *page;
}

}  // namespace

QString shownPath(std::string_view bytes, const CodePage& codePage, bool windows)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError()) return text;
    return (windows ? systemCodePage() : codePage).toUnicode(bytes);
}

std::string shownPathText(std::string_view bytes, const CodePage& codePage, bool windows)
{
    return shownPath(bytes, codePage, windows).toStdString();
}

namespace {

// The names Windows keeps for its devices in every folder, upper case; COM
// and LPT take a digit, superscripts ¹ ² ³ included.
bool isReservedName(std::string name)
{
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    static const char* const plain[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* reserved : plain)
        if (name == reserved) return true;
    if (!name.starts_with("COM") && !name.starts_with("LPT")) return false;
    const std::string_view digit = std::string_view(name).substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
           digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace

bool isDeviceName(std::string_view path, bool windows)
{
    if (!windows) return false;
    // "\\.\" is the device space itself; "\\?\" only reaches files through a
    // drive ("\\?\C:\") or a share ("\\?\UNC\").
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 4 && separator(path[0]) && separator(path[1]) && separator(path[3])) {
        if (path[2] == '.') return true;
        if (path[2] == '?') {
            const std::string_view rest = path.substr(4);
            const bool drive = rest.size() >= 2 && rest[1] == ':';
            const bool share = rest.size() >= 4 && (rest[0] == 'U' || rest[0] == 'u') &&
                               (rest[1] == 'N' || rest[1] == 'n') &&
                               (rest[2] == 'C' || rest[2] == 'c') && separator(rest[3]);
            return !drive && !share;
        }
    }
    // The device is what the name says before any extension or colon ("CON:"),
    // blanks after it not counting; "C:NUL" is the device on drive C too.
    std::string name = fileNameOf(std::string(path), true);
    if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return isReservedName(name);
}
