#pragma once

#include <string>
#include <string_view>

// The documents' code page when the settings name none: the system's, as a
// mission written on this machine was most likely saved. Windows names it
// (its ANSI code page); elsewhere the locale's language implies the code
// page Windows would use for it. Only a code page the program carries a
// table for is taken; any other is windows-1252, as is no language at all.
namespace SystemCodePage {

// The Windows code page of the locale's language ("ru_RU.UTF-8" gives 1251,
// "sr_RS@latin" 1250), and 1252 for every other language, "C" and "POSIX".
int ofLocale(std::string_view locale);

// The locale that names the text's language, as POSIX programs take it:
// LC_ALL, else LC_CTYPE, else LANG, the first one set and not empty.
std::string localeOfEnvironment();

// "windows-NNNN" when the program carries that code page, else the default.
std::string nameOf(int number);

// The system's: Platform::ansiCodePage where the system has one (Windows),
// else the one the environment's locale implies.
std::string name();

}  // namespace SystemCodePage
