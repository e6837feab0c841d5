#include <gtest/gtest.h>

#include <string>

#include "CaseChange.h"
#include "CompletionRules.h"
#include "Words.h"

// The word at the end of each line, as the case keys, completion and the
// checks' names take it: one notion, and the two differences Words.h names.
TEST(Words, TheCaseKeysCompletionAndTheChecksTakeTheWordsTheyName)
{
    struct Case {
        std::string line;
        std::string word;        // the case keys' (and the scheme's) word
        std::string completion;  // completion's
        bool name;               // the checks read it as a name
    };
    const std::string cyrillic = "\xd1\xe8\xe3\xed\xe0\xeb_2";  // "Сигнал_2" in windows-1251
    const Case cases[] = {
        {"Say(Spawn_2", "Spawn_2", "Spawn_2", true},
        {"x = $Count", "Count", "$Count", true},
        {"a.b", "b", "b", true},
        {"if (x:Wait", "Wait", "x:Wait", true},
        {"z " + cyrillic, cyrillic, cyrillic, false},
        {"[+run", "run", "+run", true},
    };
    for (const Case& c : cases) {
        const CaseChange::Span span = CaseChange::wordAround(c.line, c.line.size());
        EXPECT_EQ(c.line.substr(span.start, span.end - span.start), c.word) << c.line;
        EXPECT_EQ(CompletionRules::wordBefore(c.line), c.completion) << c.line;
        bool name = !c.word.empty() && Words::isNameStart((unsigned char)c.word[0]);
        for (const char byte : c.word) name = name && Words::isNameByte((unsigned char)byte);
        EXPECT_EQ(name, c.name) << c.line;
    }
}
