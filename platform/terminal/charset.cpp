// Which character set the terminal takes: from TERM and the locale's character set.
#include "platform/terminal/charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace pc::term {
namespace {

// Terminals that show the PC's own bytes; none of them takes UTF-8.
constexpr const char* kCp437Terminals[] = {"syncterm", "pcansi",    "ansi.sys",
                                           "ansisys",  "nansi.sys", "nansisys"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name without case, dashes and underscores: "UTF-8", "utf8" and "Utf_8" are one.
bool SameName(const char* name, const char* plain) {
  for (;; ++name) {
    if (*name == '-' || *name == '_') continue;
    if (Lower(*name) != *plain) return false;
    if (*plain == 0) return true;
    ++plain;
  }
}

Charset FromCodeset(const char* codeset) {
  if (codeset == nullptr) return Charset::Ascii;
  if (SameName(codeset, "utf8")) return Charset::Utf8;
  if (SameName(codeset, "ibm437") || SameName(codeset, "cp437")) return Charset::Cp437;
  return Charset::Ascii;
}

}  // namespace

bool Cp437Terminal(const char* term) {
  if (term == nullptr) return false;
  for (const char* name : kCp437Terminals) {
    if (std::strncmp(term, name, std::strlen(name)) == 0) return true;
  }
  return false;
}

Charset CharsetFor(const char* term, const char* codeset) {
  return Cp437Terminal(term) ? Charset::Cp437 : FromCodeset(codeset);
}

Charset TerminalCharset() {
  const char* term = std::getenv("TERM");
  if (Cp437Terminal(term)) return Charset::Cp437;
  // The locale's name as the C library takes it for LC_CTYPE: the first of these that is set.
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != 0) {
      name = value;
      break;
    }
  }
  // A name that says its character set ("en_US.UTF-8", "xx_YY.IBM437@euro") is taken at its
  // word, also for a locale the system lacks: the locale's files are read only for a name that
  // does not ("de_DE", an alias), so a run from a timer never opens them.
  char codeset[64] = "";
  if (const char* dot = name != nullptr ? std::strchr(name, '.') : nullptr) {
    std::size_t n = std::strcspn(dot + 1, "@");
    if (n >= sizeof codeset) n = sizeof codeset - 1;
    std::memcpy(codeset, dot + 1, n);
    codeset[n] = 0;
    return FromCodeset(codeset);
  }
  char saved[256] = "C";
  if (const char* current = std::setlocale(LC_CTYPE, nullptr)) {
    std::strncpy(saved, current, sizeof saved - 1);
  }
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    std::strncpy(codeset, nl_langinfo(CODESET), sizeof codeset - 1);
  }
  std::setlocale(LC_CTYPE, saved);
  return FromCodeset(codeset);
}

}  // namespace pc::term
