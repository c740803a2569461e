// Code page 437 as one chart of Unicode characters, with the bytes each character set sends for
// a cell and the way back from UTF-8 names.
#include "platform/cp437.h"

#include "platform/pc.h"

namespace pc {
namespace {

// Laid out like the code chart: row = high nibble, column = low nibble. The controls show as
// the PC's glyphs; 00h is a blank, FFh the no-break space the PC shows as a blank too.
// clang-format off
constexpr char32_t kChart[256] = {
    U' ',    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►',    U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ',    U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0',    U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@',    U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P',    U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`',    U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p',    U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç',    U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É',    U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á',    U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░',    U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└',    U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨',    U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α',    U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡',    U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// The ASCII stand-in of each glyph, laid out like the chart above: for a terminal that takes
// neither UTF-8 nor the code page. Lines and corners become - | +, blocks and shades #, the
// bullets * and ., accented letters their base letter, others the nearest ASCII or ?. One
// character each, so every screen keeps its layout.
constexpr char kAsciiChart[256 + 1] =
    " oo*****#o#????*"   // 00 ☺☻♥♦♣♠•◘○◙♂♀♪♫☼
    "><|!PS-|^v><L-^v"   // 10 ►◄↕‼¶§▬↨↑↓→←∟↔▲▼
    " !\"#$%&'()*+,-./"  // 20
    "0123456789:;<=>?"   // 30
    "@ABCDEFGHIJKLMNO"   // 40
    "PQRSTUVWXYZ[\\]^_"  // 50
    "`abcdefghijklmno"   // 60
    "pqrstuvwxyz{|}~^"   // 70 ⌂
    "CueaaaaceeeiiiAA"   // 80 ÇüéâäàåçêëèïîìÄÅ
    "EaAooouuyOUcLYPf"   // 90 ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    "aiounNao?--?" "?!<>"  // A0 áíóúñÑªº¿⌐¬½¼¡«»
    "###|++++++|+++++"   // B0 ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "++++-++++++++-++"   // C0 └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "+++++++++++#####"   // D0 ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    "aBGpSsutOOOd8oen"   // E0 αßΓπΣσµτΦΘΩδ∞φε∩
    "=+><||/~o..vn2* ";  // F0 ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■
// clang-format on

struct GlyphTables {
  GlyphBytes utf8[256], cp437[256], ascii[256];
};

constexpr GlyphBytes OneByte(char c) { return {1, {c, 0, 0}}; }

constexpr GlyphTables MakeGlyphTables() {
  GlyphTables t{};
  for (int b = 0; b < 256; ++b) {
    char32_t c = kChart[b];
    GlyphBytes& u = t.utf8[b];
    if (c < 0x80) {
      u = OneByte(static_cast<char>(c));
    } else if (c < 0x800) {
      u = {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
    } else {
      u = {3,
           {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))}};
    }
    t.ascii[b] = OneByte(kAsciiChart[b]);
    // The code page's own byte, except where the byte would act on the terminal rather than
    // show: the controls and DEL.
    bool control = b < 0x20 || b == 0x7F;
    t.cp437[b] = control ? t.ascii[b] : OneByte(static_cast<char>(b));
  }
  return t;
}

constexpr GlyphTables kGlyphs = MakeGlyphTables();

// One character decoded from UTF-8 at the start of `text`: its code point and its length, or
// length 0 when the bytes there are no valid UTF-8 (overlong forms and surrogates included).
struct Decoded {
  char32_t c;
  std::size_t length;
};
Decoded DecodeUtf8(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t first = byte(0);
  if (first < 0x80) return {first, 1};
  std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
  if (length == 0 || first > 0xF4 || text.size() < length) return {0, 0};
  char32_t c = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    c = c << 6 | (byte(i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, length};
}

}  // namespace

std::size_t Utf8CharacterAt(std::string_view text, char32_t& c) {
  if (text.empty()) return 0;
  Decoded d = DecodeUtf8(text);
  c = d.c;
  return d.length;
}

int Cp437CodeFor(char32_t c, int first) {
  for (int code = first; code < 256; ++code) {
    if (kChart[code] == c) return code;
  }
  return -1;
}

char UnicodeToCp437(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);  // ASCII is itself, as the bytes always were
  // The glyphs of the control codes stand for their codes only where the console does not act
  // on them (bell, backspace, line feed and carriage return would move the line).
  int code = Cp437CodeFor(c, 1);
  if (code < 0 || code == 7 || code == 8 || code == 10 || code == 13) return '?';
  return static_cast<char>(code);
}

String HostTextToCodePage(std::string_view host) {
  String text;
  while (!host.empty()) {
    Decoded d = DecodeUtf8(host);
    text.Append(d.length == 0 ? '?' : UnicodeToCp437(d.c));
    host.remove_prefix(d.length == 0 ? 1 : d.length);
  }
  return text;
}

String ArgumentToCodePage(std::string_view argument) {
  for (std::string_view rest = argument; !rest.empty();) {
    Decoded d = DecodeUtf8(rest);
    if (d.length == 0) return String(argument);
    rest.remove_prefix(d.length);
  }
  return HostTextToCodePage(argument);
}

char32_t Cp437ToUnicode(std::uint8_t byte) { return kChart[byte]; }

std::size_t Cp437ToUtf8(std::uint8_t byte, char* out) {
  const GlyphBytes& g = kGlyphs.utf8[byte];
  for (int i = 0; i < g.length; ++i) out[i] = g.bytes[i];
  return g.length;
}

char Cp437ToAscii(std::uint8_t byte) { return kAsciiChart[byte]; }

const GlyphBytes* GlyphTable(Charset charset) {
  switch (charset) {
    case Charset::Cp437:
      return kGlyphs.cp437;
    case Charset::Ascii:
      return kGlyphs.ascii;
    default:
      return kGlyphs.utf8;
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  char buf[4];
  for (char ch : text) out.append(buf, Cp437ToUtf8(static_cast<std::uint8_t>(ch), buf));
  return out;
}

}  // namespace pc
