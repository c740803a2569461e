// The key decoder fed byte by byte: each terminal's sequences, control bytes, a lone Esc, unknown
// and broken sequences, UTF-8, mouse reports and the terminal's own key strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using pc::term::DecodeByte;
using pc::term::Decoded;
using pc::term::DecoderPending;
using pc::term::DecodeTimeOut;
using pc::term::KeyDecoder;

// What came out, written the way the keyboard gives it: "0 48" for an extended key, "61" for
// a character, "break", "dropped", "mouse ...".
std::string Describe(const Decoded& d) {
  char text[64];
  switch (d.kind) {
    case Decoded::Key:
      if (d.ch == 0) {
        std::snprintf(text, sizeof text, "0 %02X", d.scan);
      } else {
        std::snprintf(text, sizeof text, "%02X", d.ch);
      }
      return text;
    case Decoded::Mouse:
      std::snprintf(text, sizeof text, "mouse b%d%s%s%s %d,%d", d.mouse.button,
                    d.mouse.release ? " up" : "", d.mouse.motion ? " move" : "",
                    d.mouse.wheel ? " wheel" : "", d.mouse.column, d.mouse.row);
      return text;
    case Decoded::Break:
      return "break";
    case Decoded::Dropped:
      return "dropped";
    default:
      return "need-more";
  }
}

// Feeds the bytes as a terminal would send them, refeeding where the decoder asks, and lists
// every result other than need-more; "|" in the input stands for the wait running out.
std::vector<std::string> Decode(KeyDecoder& decoder, const std::string& input) {
  std::vector<std::string> out;
  for (char c : input) {
    if (c == '|') {
      Decoded d = DecodeTimeOut(decoder);
      if (d.kind != Decoded::NeedMore) out.push_back(Describe(d));
      EXPECT_FALSE(DecoderPending(decoder));
      continue;
    }
    int feeds = 0;
    Decoded d;
    do {
      d = DecodeByte(decoder, static_cast<std::uint8_t>(c));
      if (d.kind != Decoded::NeedMore) out.push_back(Describe(d));
      ++feeds;
    } while (!d.consumed && feeds < 3);
    EXPECT_LE(feeds, 2) << "a byte was handed back twice";
  }
  return out;
}

std::vector<std::string> Decode(const std::string& input) {
  KeyDecoder decoder;
  return Decode(decoder, input);
}

using Out = std::vector<std::string>;

struct SequenceCase {
  const char* terminal;
  const char* key;
  const char* bytes;
  const char* bios;  // what the keyboard gives
};

// Every byte but the last must ask for more; the last completes the key with no wait.
const SequenceCase kSequences[] = {
    {"xterm", "Up", "\x1b[A", "0 48"},
    {"xterm", "Down", "\x1b[B", "0 50"},
    {"xterm", "Right", "\x1b[C", "0 4D"},
    {"xterm", "Left", "\x1b[D", "0 4B"},
    {"xterm", "Home", "\x1b[H", "0 47"},
    {"xterm", "End", "\x1b[F", "0 4F"},
    {"xterm", "Up (application mode)", "\x1bOA", "0 48"},
    {"xterm", "Left (application mode)", "\x1bOD", "0 4B"},
    {"xterm", "Home (application mode)", "\x1bOH", "0 47"},
    {"xterm", "End (application mode)", "\x1bOF", "0 4F"},
    {"xterm", "Ins", "\x1b[2~", "0 52"},
    {"xterm", "Del", "\x1b[3~", "0 53"},
    {"xterm", "PgUp", "\x1b[5~", "0 49"},
    {"xterm", "PgDn", "\x1b[6~", "0 51"},
    {"xterm", "F1", "\x1bOP", "0 3B"},
    {"xterm", "F2", "\x1bOQ", "0 3C"},
    {"xterm", "F3", "\x1bOR", "0 3D"},
    {"xterm", "F4", "\x1bOS", "0 3E"},
    {"xterm", "F5", "\x1b[15~", "0 3F"},
    {"xterm", "F6", "\x1b[17~", "0 40"},
    {"xterm", "F7", "\x1b[18~", "0 41"},
    {"xterm", "F8", "\x1b[19~", "0 42"},
    {"xterm", "F9", "\x1b[20~", "0 43"},
    {"xterm", "F10", "\x1b[21~", "0 44"},
    {"xterm", "F11", "\x1b[23~", "0 85"},
    {"xterm", "F12", "\x1b[24~", "0 86"},
    {"xterm", "Shift-Tab", "\x1b[Z", "0 0F"},
    {"xterm", "Shift-F1", "\x1b[1;2P", "0 54"},
    {"xterm", "Ctrl-F1", "\x1b[1;5P", "0 5E"},
    {"xterm", "Alt-F1", "\x1b[1;3P", "0 68"},
    {"xterm", "Shift-F4", "\x1b[1;2S", "0 57"},
    {"xterm", "Ctrl-F5", "\x1b[15;5~", "0 62"},
    {"xterm", "Shift-F10", "\x1b[21;2~", "0 5D"},
    {"xterm", "Ctrl-F10", "\x1b[21;5~", "0 67"},
    {"xterm", "Alt-F10", "\x1b[21;3~", "0 71"},
    {"xterm", "Shift-F11", "\x1b[23;2~", "0 87"},
    {"xterm", "Shift-F12", "\x1b[24;2~", "0 88"},
    {"xterm", "Ctrl-F11", "\x1b[23;5~", "0 89"},
    {"xterm", "Ctrl-F12", "\x1b[24;5~", "0 8A"},
    {"xterm", "Alt-F11", "\x1b[23;3~", "0 8B"},
    {"xterm", "Alt-F12", "\x1b[24;3~", "0 8C"},
    {"xterm", "Ctrl-Left", "\x1b[1;5D", "0 73"},
    {"xterm", "Ctrl-Right", "\x1b[1;5C", "0 74"},
    {"xterm", "Ctrl-End", "\x1b[1;5F", "0 75"},
    {"xterm", "Ctrl-PgDn", "\x1b[6;5~", "0 76"},
    {"xterm", "Ctrl-Home", "\x1b[1;5H", "0 77"},
    {"xterm", "Ctrl-PgUp", "\x1b[5;5~", "0 84"},
    {"xterm", "Shift-Up is Up", "\x1b[1;2A", "0 48"},
    {"xterm", "Shift-End is End", "\x1b[1;2F", "0 4F"},
    {"xterm", "Ctrl-Shift-F2 counts as Ctrl", "\x1b[1;6Q", "0 5F"},
    {"xterm", "Ctrl-Alt-F3 counts as Alt", "\x1b[1;7R", "0 6A"},
    {"xterm", "Meta-F4 counts as Alt", "\x1b[1;9S", "0 6B"},
    {"old xterm", "Shift-F1", "\x1bO2P", "0 54"},
    {"old xterm", "Ctrl-F2", "\x1bO1;5Q", "0 5F"},
    {"vt220", "Home", "\x1b[1~", "0 47"},
    {"vt220", "End", "\x1b[4~", "0 4F"},
    {"vt220", "Ctrl-Del", "\x1b[3;5~", "0 93"},
    {"linux", "F1", "\x1b[[A", "0 3B"},
    {"linux", "F2", "\x1b[[B", "0 3C"},
    {"linux", "F5", "\x1b[[E", "0 3F"},
    {"linux", "F6", "\x1b[17~", "0 40"},
    {"linux", "Shift-F3", "\x1b[25~", "0 56"},
    {"linux", "Shift-F10", "\x1b[34~", "0 5D"},
    {"rxvt", "Home", "\x1b[7~", "0 47"},
    {"rxvt", "End", "\x1b[8~", "0 4F"},
    {"rxvt", "F1", "\x1b[11~", "0 3B"},
    {"rxvt", "F4", "\x1b[14~", "0 3E"},
    {"rxvt", "Ctrl-F1", "\x1b[11^", "0 5E"},
    {"rxvt", "Shift-Ins", "\x1b[2$", "0 52"},
    {"rxvt", "Ctrl-Home", "\x1b[7^", "0 77"},
    {"rxvt", "Ctrl-End", "\x1b[8^", "0 75"},
    {"rxvt", "Ctrl-PgUp", "\x1b[5^", "0 84"},
    {"rxvt", "Ctrl-Left", "\x1bOd", "0 73"},
    {"rxvt", "Ctrl-Right", "\x1bOc", "0 74"},
    {"rxvt", "Shift-Up is Up", "\x1b[a", "0 48"},
    {"rxvt", "Alt-Up", "\x1b\x1b[A", "0 98"},
    {"rxvt", "Alt-F1", "\x1b\x1bOP", "0 68"},
    {"vt100", "keypad Enter", "\x1bOM", "0D"},
    {"vt100", "keypad 7", "\x1bOw", "37"},
    {"any", "Alt-Q", "\x1bq", "0 10"},
    {"any", "Alt-P", "\x1bp", "0 19"},
    {"any", "Alt-A",
     "\x1b"
     "a",
     "0 1E"},
    {"any", "Alt-D",
     "\x1b"
     "d",
     "0 20"},
    {"any", "Alt-L", "\x1bl", "0 26"},
    {"any", "Alt-Z", "\x1bz", "0 2C"},
    {"any", "Alt-M", "\x1bm", "0 32"},
    {"any", "Alt-Shift-X", "\x1bX", "0 2D"},
    {"any", "Alt-1",
     "\x1b"
     "1",
     "0 78"},
    {"any", "Alt-8",
     "\x1b"
     "8",
     "0 7F"},
    {"any", "Alt-9",
     "\x1b"
     "9",
     "0 80"},
    {"any", "Alt-0",
     "\x1b"
     "0",
     "0 81"},
    {"any", "Alt-minus", "\x1b-", "0 82"},
    {"any", "Alt-equals", "\x1b=", "0 83"},
    {"any", "Alt-Enter", "\x1b\r", "0 1C"},
    {"any", "Alt-Backspace", "\x1b\x7f", "0 0E"},
};

TEST(TerminalKeyDecoder, SequencesOfEachTerminalGiveTheirBiosKey) {
  for (const SequenceCase& c : kSequences) {
    SCOPED_TRACE(std::string(c.terminal) + " " + c.key);
    KeyDecoder decoder;
    std::string bytes = c.bytes;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
      Decoded d = DecodeByte(decoder, static_cast<std::uint8_t>(bytes[i]));
      ASSERT_EQ(d.kind, Decoded::NeedMore) << "at byte " << i;
      ASSERT_TRUE(DecoderPending(decoder));
    }
    Decoded last = DecodeByte(decoder, static_cast<std::uint8_t>(bytes.back()));
    EXPECT_TRUE(last.consumed);
    EXPECT_EQ(Describe(last), c.bios);
    EXPECT_FALSE(DecoderPending(decoder));
  }
}

TEST(TerminalKeyDecoder, PlainAndControlBytes) {
  EXPECT_EQ(Decode("aZ~ "), (Out{"61", "5A", "7E", "20"}));
  EXPECT_EQ(Decode("\r\n"), (Out{"0D", "0A"}));    // Enter, and LF as Ctrl-J
  EXPECT_EQ(Decode("\x7f\b"), (Out{"08", "08"}));  // both Backspaces
  EXPECT_EQ(Decode("\t\x01\x1a"), (Out{"09", "01", "1A"}));
  EXPECT_EQ(Decode(std::string(1, '\0')), (Out{"dropped"}));  // no PC key gives a 0 character
}

TEST(TerminalKeyDecoder, EscAloneOnlyAfterTheWait) {
  KeyDecoder decoder;
  EXPECT_EQ(DecodeByte(decoder, 0x1B).kind, Decoded::NeedMore);
  EXPECT_TRUE(DecoderPending(decoder));
  EXPECT_EQ(Describe(DecodeTimeOut(decoder)), "1B");
  EXPECT_FALSE(DecoderPending(decoder));
  // A time-out with nothing pending gives nothing.
  EXPECT_EQ(DecodeTimeOut(decoder).kind, Decoded::NeedMore);

  EXPECT_EQ(Decode("\x1b|\x1b|a"), (Out{"1B", "1B", "61"}));
  EXPECT_EQ(Decode("\x1bO|"), (Out{"0 18"}));        // Alt-O, not the start of a key
  EXPECT_EQ(Decode("\x1b[|"), (Out{"0 1A"}));        // Alt-[
  EXPECT_EQ(Decode("\x1b\x1b|"), (Out{"0 01"}));     // Alt-Esc
  EXPECT_EQ(Decode("\x1b[1;5|"), (Out{"dropped"}));  // half a key is no key
  EXPECT_EQ(Decode("\x1b[[|"), (Out{"dropped"}));
  // Esc in front of a character code page 437 has stays Esc, then the character.
  EXPECT_EQ(Decode("\x1b\xc3\xa9"), (Out{"1B", "82"}));
}

TEST(TerminalKeyDecoder, UnknownSequencesAreDroppedWhole) {
  const char* unknown[] = {
      "\x1b[99~",    // no such key
      "\x1b[1;5X",   // no such final
      "\x1b[?1;2c",  // a device report
      "\x1b[200~",   // bracketed paste start
      "\x1b[I",      // focus in
      "\x1b[1;99A",  // modifier out of range
      "\x1b[1:2A",   // sub-parameters
      "\x1b[1;2;3;4;5;6~",
      "\x1b[123456789012345678901234567890~",
      "\x1b[1 q",  // an intermediate byte
      "\x1bOz",
      "\x1bO5M",  // modified keypad key
      "\x1b[[Z",
      "\x1b[<1;2M",    // mouse report short of a parameter
      "\x1b[<0;0;5M",  // mouse at column 0
      "\x1b\x01",      // Ctrl-Alt-A
      "\x1b!",         // Alt and a key without a scan code of its own
  };
  for (const char* seq : unknown) {
    SCOPED_TRACE(testing::PrintToString(std::string(seq)));
    KeyDecoder decoder;
    EXPECT_EQ(Decode(decoder, seq), (Out{"dropped"}));
    EXPECT_FALSE(DecoderPending(decoder));
  }
}

TEST(TerminalKeyDecoder, ByteThatEndsASequenceEarlyStandsOnItsOwn) {
  EXPECT_EQ(Decode("\x1b[12\r"), (Out{"dropped", "0D"}));
  EXPECT_EQ(Decode("\x1b[1;\x1b[A"), (Out{"dropped", "0 48"}));
  EXPECT_EQ(Decode("\x1bO\r"), (Out{"0 18", "0D"}));
  EXPECT_EQ(Decode("\x1b\x1bx"), (Out{"0 01", "78"}));
  EXPECT_EQ(Decode("\xc3"
                   "A"),
            (Out{"dropped", "41"}));
}

TEST(TerminalKeyDecoder, CtrlCIsABreakWhereverItComes) {
  EXPECT_EQ(Decode("\x03"), (Out{"break"}));
  EXPECT_EQ(Decode("\x1b\x03"), (Out{"break"}));
  EXPECT_EQ(Decode("\x1b\x1b\x03"), (Out{"break"}));
  EXPECT_EQ(Decode("\x1b[15\x03"), (Out{"dropped", "break"}));
  EXPECT_EQ(Decode("\x1b[M \x03"), (Out{"dropped", "break"}));
  EXPECT_EQ(Decode("\xe2\x82\x03"), (Out{"dropped", "break"}));
}

TEST(TerminalKeyDecoder, Utf8BecomesCodePage437) {
  EXPECT_EQ(Decode("\xc3\xa9"), (Out{"82"}));                // é
  EXPECT_EQ(Decode("\xc3\x87\xc3\xbc"), (Out{"80", "81"}));  // Ç ü
  EXPECT_EQ(Decode("\xe2\x96\x91"), (Out{"B0"}));            // ░
  EXPECT_EQ(Decode("\xc2\xa3"), (Out{"9C"}));                // £
  EXPECT_EQ(Decode("\xce\xb1"), (Out{"E0"}));                // α
  EXPECT_EQ(Decode("\xe2\x82\xac"), (Out{"dropped"}));       // € is not in the code page
  EXPECT_EQ(Decode("\xf0\x9f\x98\x80"), (Out{"dropped"}));
  EXPECT_EQ(Decode("\xc0\x80"), (Out{"dropped", "dropped"}));  // overlong forms
  EXPECT_EQ(Decode("\xe0\x80\x80"), (Out{"dropped"}));
  EXPECT_EQ(Decode("\xed\xa0\x80"), (Out{"dropped"}));  // a surrogate
  EXPECT_EQ(Decode("\xa9"), (Out{"dropped"}));          // a continuation without a lead
  EXPECT_EQ(Decode("\xc3|"), (Out{"dropped"}));
  // The PC's glyphs for control codes are not typed characters.
  EXPECT_EQ(Decode("\xe2\x98\xba"), (Out{"dropped"}));  // ☺
}

TEST(TerminalKeyDecoder, MouseReports) {
  EXPECT_EQ(Decode("\x1b[<0;10;5M"), (Out{"mouse b0 10,5"}));
  EXPECT_EQ(Decode("\x1b[<0;10;5m"), (Out{"mouse b0 up 10,5"}));
  EXPECT_EQ(Decode("\x1b[<2;1;1M"), (Out{"mouse b2 1,1"}));
  EXPECT_EQ(Decode("\x1b[<35;80;50M"), (Out{"mouse b3 move 80,50"}));
  EXPECT_EQ(Decode("\x1b[<32;7;8M"), (Out{"mouse b0 move 7,8"}));  // dragging with the left
  EXPECT_EQ(Decode("\x1b[<64;3;4M"), (Out{"mouse b0 wheel 3,4"}));
  EXPECT_EQ(Decode("\x1b[<16;300;200M"), (Out{"mouse b0 300,200"}));  // Ctrl-click
  // The legacy form, for terminals without SGR reports: three raw bytes after Esc [ M.
  EXPECT_EQ(Decode("\x1b[M !!"), (Out{"mouse b0 1,1"}));
  EXPECT_EQ(Decode("\x1b[M#*+"), (Out{"mouse b3 up 10,11"}));
  EXPECT_EQ(Decode("\x1b[MC\xff\xff"), (Out{"mouse b3 move 223,223"}));
  EXPECT_EQ(Decode("\x1b[M !|"), (Out{"dropped"}));
}

TEST(TerminalKeyDecoder, KeysRunTogetherInOneReadStayApart) {
  EXPECT_EQ(Decode("\x1b[A\x1b[B\x1bOPq\x1b[<0;1;1M\x1b[<0;1;1m\r"),
            (Out{"0 48", "0 50", "0 3B", "71", "mouse b0 1,1", "mouse b0 up 1,1", "0D"}));
}

// ------------------------------------------------------------------ the terminal's own strings

using pc::term::AddKeyString;
using pc::term::KeyTable;

TEST(TerminalKeyDecoder, KeyTableRowsComeBeforeTheBuiltInForms) {
  KeyTable table;
  ASSERT_TRUE(AddKeyString(table, "\x1b[K", 0, 0x4F));   // End
  ASSERT_TRUE(AddKeyString(table, "\x1b[K1", 0, 0x3B));  // a longer row after a whole one
  ASSERT_TRUE(AddKeyString(table,
                           "\x1b"
                           "ab",
                           0, 0x44));  // goes on where Alt-A would end
  ASSERT_TRUE(AddKeyString(table, std::string_view("\0G", 2), 0, 0x47));
  ASSERT_TRUE(AddKeyString(table, "\x7f", 0, 0x53));
  KeyDecoder decoder;
  decoder.keys = &table;
  EXPECT_EQ(Decode(decoder, "\x1b[K1"), (Out{"0 3B"}));
  EXPECT_EQ(Decode(decoder, "\x1b[K|"), (Out{"0 4F"}));        // the whole row, after the wait
  EXPECT_EQ(Decode(decoder, "\x1b[Kq"), (Out{"0 4F", "71"}));  // and a key of its own
  EXPECT_EQ(Decode(decoder,
                   "\x1b"
                   "ab"),
            (Out{"0 44"}));
  EXPECT_EQ(Decode(decoder,
                   "\x1b"
                   "ac"),
            (Out{"0 1E", "63"}));  // Alt-A as without the row
  EXPECT_EQ(Decode(decoder,
                   "\x1b"
                   "a|"),
            (Out{"0 1E"}));
  EXPECT_EQ(Decode(decoder, std::string("\0G\0x", 4)), (Out{"0 47", "dropped", "78"}));
  EXPECT_EQ(Decode(decoder, "\x7f\b"), (Out{"0 53", "08"}));
  // Strings no row holds decode as without a table, also run together with rows.
  EXPECT_EQ(Decode(decoder, "\x1b[A\x1b[K\x1b[1;5D\x1b[<0;2;3M\x1b\x1b[A\x1bx\xc3\xa9"),
            (Out{"0 48", "0 4F", "0 73", "mouse b0 2,3", "0 98", "0 2D", "82"}));
  EXPECT_EQ(Decode(decoder, "\x1b[K\x03\x1b\x03"), (Out{"0 4F", "break", "break"}));
  EXPECT_FALSE(DecoderPending(decoder));
}

TEST(TerminalKeyDecoder, OnlyStringsThatCannotBeTypedTextGoInTheTable) {
  KeyTable table;
  EXPECT_FALSE(AddKeyString(table, "", 0, 0x3B));
  EXPECT_FALSE(AddKeyString(table, "a", 0, 0x3B));         // a typed letter
  EXPECT_FALSE(AddKeyString(table, "\x1b", 0, 0x3B));      // Esc itself
  EXPECT_FALSE(AddKeyString(table, "\x03", 0, 0x3B));      // Ctrl-C stays a break
  EXPECT_FALSE(AddKeyString(table, "\xc3\xa9", 0, 0x3B));  // a typed character
  EXPECT_FALSE(AddKeyString(table, "\rx", 0, 0x3B));       // would hold Enter back
  EXPECT_FALSE(AddKeyString(table, "\x1b[1234567890123~", 0, 0x3B));
  EXPECT_FALSE(AddKeyString(table, "\x1b[A", 0, 0));
  EXPECT_TRUE(AddKeyString(table, "\x1b[A", 0, 0x50));
  EXPECT_FALSE(AddKeyString(table, "\x1b[A", 0, 0x48));  // the first claim keeps the string
  EXPECT_TRUE(AddKeyString(table, "\b", 0x08, 0));
  EXPECT_EQ(table.count, 2);
  KeyDecoder decoder;
  decoder.keys = &table;
  EXPECT_EQ(Decode(decoder, "\x1b[Aa\x03"), (Out{"0 50", "61", "break"}));
}

TEST(TerminalKeyDecoder, TypedCharactersFollowTheCharacterSet) {
  KeyDecoder cp437;
  cp437.charset = pc::Charset::Cp437;
  EXPECT_EQ(Decode(cp437,
                   "\x82\xc3\xa9\xff"
                   "a"),
            (Out{"82", "C3", "A9", "FF", "61"}));
  EXPECT_EQ(Decode(cp437, "\x1b\x82"), (Out{"1B", "82"}));
  KeyDecoder ascii;
  ascii.charset = pc::Charset::Ascii;
  EXPECT_EQ(Decode(ascii,
                   "\xc3\xa9"
                   "a"),
            (Out{"dropped", "dropped", "61"}));
  // The set stays through every sequence's end.
  EXPECT_EQ(Decode(cp437, "\x1b[A\x82"), (Out{"0 48", "82"}));
}

TEST(TerminalKeyDecoder, EscapeWaitFollowsEscDelay) {
  using pc::term::EscapeWaitMs;
  EXPECT_EQ(EscapeWaitMs(nullptr), 100);
  EXPECT_EQ(EscapeWaitMs(""), 100);
  EXPECT_EQ(EscapeWaitMs("25"), 25);
  EXPECT_EQ(EscapeWaitMs("0"), 0);
  EXPECT_EQ(EscapeWaitMs("1000"), 1000);
  EXPECT_EQ(EscapeWaitMs("fast"), 100);
  EXPECT_EQ(EscapeWaitMs("-5"), 100);
  EXPECT_EQ(EscapeWaitMs("99999999999"), 10000);
}

}  // namespace
