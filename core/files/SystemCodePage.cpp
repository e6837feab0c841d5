/*
 * Chooses the name of the code page for documents from what the system reports. A number comes
 * either from Platform::ansiCodePage or, without one, from the environment's locale by way of
 * ofLocale. Both go through nameOf, so the result is a name listed in CodePageTables or
 * CodePage::kDefaultName. Nothing is cached between calls.
 */
#include "SystemCodePage.h"

#include <QtGlobal>
#include <algorithm>
#include <cctype>

#include "CodePage.h"
#include "CodePageTables.h"
#include "Platform.h"

namespace SystemCodePage {

namespace {

struct Language {
    std::string_view code;
    int codePage;
};

// The languages whose texts Windows keeps in a code page other than 1252.
constexpr Language kLanguages[] = {
    {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"sr", 1251},
    {"pl", 1250}, {"cs", 1250}, {"sk", 1250}, {"hu", 1250}, {"sl", 1250},
    {"hr", 1250}, {"ro", 1250}, {"el", 1253}, {"tr", 1254}, {"he", 1255},
    {"ar", 1256}, {"lt", 1257}, {"lv", 1257}, {"et", 1257}, {"vi", 1258},
};

std::string lower(std::string_view text)
{
    std::string out(text);
    // std::tolower is undefined for negative values, hence the cast.
    for (char& c : out) c = char(std::tolower((unsigned char)c));
    return out;
}

}  // namespace

int ofLocale(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]
    const std::string whole = lower(locale);
    // "pl_PL.UTF-8" gives "pl", and so 1250. Without a separator, as in "c", the whole text is the
    // language.
    const std::string language = whole.substr(0, whole.find_first_of("_.@"));
    // The modifier has to be looked at before the table, which lists "sr" as 1251.
    const auto at = whole.find('@');
    // Serbian in Latin letters is written in Windows' Central European page.
    if (language == "sr" && at != std::string::npos && whole.substr(at + 1) == "latin") return 1250;
    for (const Language& each : kLanguages)
        if (language == each.code) return each.codePage;
    return 1252;
}

std::string localeOfEnvironment()
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty()) return value.toStdString();
    }
    return {};
}

std::string nameOf(int number)
{
    const std::string name = "windows-" + std::to_string(number);
    const auto tables = CodePageTables::all();
    // The comparison is exact, so a table is found only if its name is spelled "windows-" and the
    // number.
    const bool carried = std::any_of(tables.begin(), tables.end(),
                                     [&](const auto& table) { return name == table.name; });
    return carried ? name : std::string(CodePage::kDefaultName);
}

std::string name()
{
    if (const auto ansi = Platform::ansiCodePage()) return nameOf(*ansi);
    return nameOf(ofLocale(localeOfEnvironment()));
}

}  // namespace SystemCodePage
