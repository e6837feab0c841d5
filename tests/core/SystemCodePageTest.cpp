/*
 * Checks the way from the environment to a code page: localeOfEnvironment picks the locale string,
 * ofLocale turns it into a number, and nameOf turns the number into a name that CodePage accepts.
 * Outside Windows, name() must equal the three chained together. An unknown language or number
 * ends at windows-1252 and not in an error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CodePage.h"
#include "ScopedEnvironment.h"
#include "SystemCodePage.h"

// The locale's language picks the code page Windows keeps its texts in.
TEST(SystemCodePage, TheLocalesLanguageGivesWindowsCodePageForIt)
{
    // The encoding after the dot does not decide: de_DE.UTF-8 gives 1252, ru_RU.UTF-8 gives 1251.
    // The country may be absent, as in sk, and letter case is ignored, as in RU_ru. The modifier
    // matters for Serbian, where @latin turns 1251 into 1250, while @euro changes nothing for
    // German. The language must match as a whole, so rus is not taken for ru.
    const struct {
        const char* locale;
        int codePage;
    } cases[] = {
        {"ru_RU.UTF-8", 1251},
        {"uk_UA.UTF-8", 1251},
        {"be_BY", 1251},
        {"bg_BG.CP1251", 1251},
        {"sr_RS", 1251},
        {"sr_RS@latin", 1250},
        {"sr_ME.UTF-8@latin", 1250},
        {"pl_PL.UTF-8", 1250},
        {"cs_CZ", 1250},
        {"sk", 1250},
        {"hu_HU", 1250},
        {"sl_SI", 1250},
        {"hr_HR", 1250},
        {"ro_RO", 1250},
        {"el_GR.UTF-8", 1253},
        {"tr_TR.UTF-8", 1254},
        {"he_IL", 1255},
        {"ar_EG.UTF-8", 1256},
        {"lt_LT", 1257},
        {"lv_LV", 1257},
        {"et_EE", 1257},
        {"vi_VN", 1258},
        {"RU_ru.utf8", 1251},
        {"de_DE.UTF-8", 1252},
        {"en_US", 1252},
        {"de_DE@euro", 1252},
        {"C", 1252},
        {"C.UTF-8", 1252},
        {"POSIX", 1252},
        {"", 1252},
        {"rus", 1252},
        {"r", 1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(SystemCodePage::ofLocale(c.locale), c.codePage);
    }
}

// Only what the program carries a table for; anything else (a UTF-8 or an
// East Asian system code page) is windows-1252, and says nothing.
TEST(SystemCodePage, ACodePageWithoutATableIsWindows1252)
{
    for (const int number : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
        SCOPED_TRACE(number);
        const std::string name = SystemCodePage::nameOf(number);
        EXPECT_EQ(name, "windows-" + std::to_string(number));
        // Building the CodePage shows that there is a table behind the name, not just a
        // well-formed name.
        EXPECT_NO_THROW(CodePage{name});
    }
    for (const int number : {65001, 932, 874, 437, 0, -1})
        EXPECT_EQ(SystemCodePage::nameOf(number), CodePage::kDefaultName) << number;
}

// LC_ALL over LC_CTYPE over LANG, an empty one passed over.
TEST(SystemCodePage, TheLocaleIsTakenAsPosixProgramsTakeIt)
{
    // A null pointer stands for an unset variable, an empty string for one that is set but empty;
    // both let the next variable decide.
    const struct {
        const char *all, *ctype, *lang, *expected;
    } cases[] = {
        {"pl_PL", "ru_RU", "de_DE", "pl_PL"}, {"", "ru_RU", "de_DE", "ru_RU"},
        {nullptr, nullptr, "de_DE", "de_DE"}, {"", "", "", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The guard is held by a unique_ptr so that it outlives the lambda and both branches
        // return one type.
        const auto set = [](const char* name, const char* value) {
            return value ? std::make_unique<ScopedEnvironment>(name, value)
                         : std::make_unique<ScopedEnvironment>(name);
        };
        // All three variables are controlled in every case, so the machine's own locale cannot
        // leak in. The guards last until the end of the iteration.
        const auto all = set("LC_ALL", c.all);
        const auto ctype = set("LC_CTYPE", c.ctype);
        const auto lang = set("LANG", c.lang);
        EXPECT_EQ(SystemCodePage::localeOfEnvironment(), c.expected);
#ifndef _WIN32
        EXPECT_EQ(SystemCodePage::name(),
                  SystemCodePage::nameOf(SystemCodePage::ofLocale(c.expected)));
#endif
    }
}
