// Code page 437 as Unicode: what each of the 256 character bytes looks like on a PC screen, and
// the bytes that show it on a terminal of each character set, and back from UTF-8 for the
// host's names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

char32_t Cp437ToUnicode(std::uint8_t byte);
// The UTF-8 bytes of one glyph into out (at least 4 bytes); returns how many.
std::size_t Cp437ToUtf8(std::uint8_t byte, char* out);
// A whole text, for tests, logs and showing report files on a UTF-8 terminal.
std::string Cp437ToUtf8(std::string_view text);
// The first code from `first` up to FFh whose glyph is c, or -1 where there is none: the one
// way back from a character to the code page, for names (from 1) and typed keys (from 80h).
int Cp437CodeFor(char32_t c, int first);
// The code of a character, or '?' where the code page has none (or only a control code).
char UnicodeToCp437(char32_t c);
// The UTF-8 character at the start of `text`: its length, with its code point in `c`; 0 where
// the bytes there are no valid UTF-8 (overlong forms and surrogates included).
std::size_t Utf8CharacterAt(std::string_view text, char32_t& c);
// The ASCII character that stands in for a glyph where the terminal has nothing better.
char Cp437ToAscii(std::uint8_t byte);

// The character sets a terminal may take: UTF-8, code page 437 itself, or plain ASCII.
enum class Charset : std::uint8_t { Utf8, Cp437, Ascii };

// One glyph as a terminal of some character set is sent it.
struct GlyphBytes {
  std::uint8_t length;
  char bytes[3];
};
// The 256 glyphs of the code page in that character set.
const GlyphBytes* GlyphTable(Charset charset);

}  // namespace pc
