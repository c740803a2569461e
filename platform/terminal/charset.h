// Which character set the terminal takes: from TERM (the code page 437 terminals) and the
// character set of the locale (LC_ALL, LC_CTYPE, LANG).
#pragma once

#include "platform/cp437.h"

namespace pc::term {

// True for the code page 437 terminals BBS callers use (syncterm, pcansi, ansi.sys and kin).
bool Cp437Terminal(const char* term);

// The set for a TERM and the name of a locale's character set (either may be null): code page
// 437 for such a terminal whatever the locale, UTF-8 or code page 437 as the locale says, else
// ASCII (the C and POSIX locales too).
Charset CharsetFor(const char* term, const char* codeset);

// This process's: TERM and the locale, by the character set its name gives or else as the C
// library reads the locale's files. Leaves the locale as it was.
Charset TerminalCharset();

}  // namespace pc::term
