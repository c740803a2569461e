// The key decoder of another revision (namespace pc::term_old, put there by key_decoder_ab.sh)
// against this tree's, fed the same inputs byte by byte: every result (key, mouse report, break,
// dropped, need-more, a byte handed back) and every pending state must be the same. Each input
// is read as the fuzz target reads it (first byte: the value that stands for "the wait ran
// out"), and again with the wait running out after each of its bytes in turn, under each
// character set and each key table: none, the fuzz target's rows, the BBS terminals' and those
// of the terminfo descriptions named on the command line.
//   key_decoder_ab TERM... -- INPUT-FILE...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "old/key_decoder.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminfo_keys.h"

namespace {

namespace now = pc::term;
namespace old = pc::term_old;

// One result, as both decoders give it.
struct Step {
  int kind, ch, scan, button, column, row;
  bool motion, wheel, release, consumed, pending;
  bool operator==(const Step&) const = default;
};

template <class D>
Step StepOf(const D& d, bool pending) {
  return {static_cast<int>(d.kind),
          d.ch,
          d.scan,
          d.mouse.button,
          d.mouse.column,
          d.mouse.row,
          d.mouse.motion,
          d.mouse.wheel,
          d.mouse.release,
          d.consumed,
          pending};
}

// A table for both decoders, row for row.
struct Tables {
  std::string name;
  now::KeyTable now;
  old::KeyTable old;
  bool none = false;
};

void AddBoth(Tables& t, std::string_view bytes, std::uint8_t ch, std::uint8_t scan) {
  now::AddKeyString(t.now, bytes, ch, scan);
  old::AddKeyString(t.old, bytes, ch, scan);
}

// The fuzz target's rows: prefixes of one another and of the built-in forms.
Tables FuzzRows() {
  Tables t{"fuzz rows", {}, {}};
  const char* rows[] = {"\x1b[M", "\x1b[[", "\x1b[K", "\x1b[K1", "\033ab",
                        "\x1bOt", "\x7f",   "\b",     "\x1b\t"};
  std::uint8_t scan = 0x3B;
  for (const char* r : rows) AddBoth(t, r, 0, scan++);
  AddBoth(t, std::string_view("\0G", 2), 0, 0x47);
  AddBoth(t, std::string_view("\0\x85", 2), 0, 0x85);
  return t;
}

// Events: a byte fed (and fed again when handed back), or the wait running out.
template <class Decoder, class Table, class Feed, class TimeOut, class Pending>
std::vector<Step> Run(const Table* table, pc::Charset charset, const std::string& bytes,
                      const std::vector<bool>& waitAfter, Feed feed, TimeOut timeOut,
                      Pending pending) {
  Decoder d;
  d.keys = table;
  d.charset = charset;
  std::vector<Step> steps;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<std::uint8_t>(bytes[i]);
    auto r = feed(d, b);
    steps.push_back(StepOf(r, pending(d)));
    if (!r.consumed) {
      r = feed(d, b);
      steps.push_back(StepOf(r, pending(d)));
    }
    if (waitAfter[i]) {
      r = timeOut(d);
      steps.push_back(StepOf(r, pending(d)));
    }
  }
  auto r = timeOut(d);
  steps.push_back(StepOf(r, pending(d)));
  return steps;
}

std::vector<Step> RunNow(const Tables& t, pc::Charset cs, const std::string& bytes,
                         const std::vector<bool>& waits) {
  return Run<now::KeyDecoder>(
      t.none ? nullptr : &t.now, cs, bytes, waits,
      [](now::KeyDecoder& d, std::uint8_t b) { return now::DecodeByte(d, b); },
      [](now::KeyDecoder& d) { return now::DecodeTimeOut(d); },
      [](const now::KeyDecoder& d) { return now::DecoderPending(d); });
}

std::vector<Step> RunOld(const Tables& t, pc::Charset cs, const std::string& bytes,
                         const std::vector<bool>& waits) {
  return Run<old::KeyDecoder>(
      t.none ? nullptr : &t.old, cs, bytes, waits,
      [](old::KeyDecoder& d, std::uint8_t b) { return old::DecodeByte(d, b); },
      [](old::KeyDecoder& d) { return old::DecodeTimeOut(d); },
      [](const old::KeyDecoder& d) { return old::DecoderPending(d); });
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char two[4];
  for (char c : bytes) {
    std::snprintf(two, sizeof two, "%02X ", static_cast<unsigned char>(c));
    out += two;
  }
  return out;
}

struct Tally {
  long runs = 0, steps = 0, differences = 0;
};

void Compare(const Tables& t, pc::Charset cs, const std::string& bytes,
             const std::vector<bool>& waits, const char* file, Tally& tally) {
  std::vector<Step> a = RunOld(t, cs, bytes, waits), b = RunNow(t, cs, bytes, waits);
  ++tally.runs;
  tally.steps += static_cast<long>(a.size());
  if (a == b) return;
  if (++tally.differences <= 10) {
    std::printf("DIFFERENT: %s, table %s, charset %d: %s\n", file, t.name.c_str(),
                static_cast<int>(cs), Hex(bytes).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Tables> tables;
  tables.push_back(Tables{"none", {}, {}, true});
  tables.push_back(FuzzRows());
  Tables bbs{"BBS", {}, {}};
  now::AddBbsTerminalKeys(bbs.now);
  old::AddBbsTerminalKeys(bbs.old);
  tables.push_back(bbs);
  int arg = 1;
  for (; arg < argc && std::strcmp(argv[arg], "--") != 0; ++arg) {
    Tables t{argv[arg], {}, {}};
    now::KeyTable loaded;
    if (!now::LoadTerminalKeys(argv[arg], loaded)) {
      std::printf("no terminfo description: %s\n", argv[arg]);
      continue;
    }
    for (int i = 0; i < loaded.count; ++i) {
      const now::KeyString& row = loaded.rows[i];
      AddBoth(t, std::string_view(reinterpret_cast<const char*>(row.bytes), row.length), row.ch,
              row.scan);
    }
    tables.push_back(t);
  }
  Tally tally;
  long files = 0;
  for (++arg; arg < argc; ++arg) {
    std::ifstream in(argv[arg], std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 2) continue;
    ++files;
    // As the fuzz target reads it: a byte of the first byte's value is the wait running out.
    std::string bytes;
    std::vector<bool> waits;
    for (std::size_t i = 2; i < data.size(); ++i) {
      if (data[i] == data[0]) {
        if (!waits.empty()) waits.back() = true;
        continue;
      }
      bytes.push_back(data[i]);
      waits.push_back(false);
    }
    // Then the whole of it as bytes, with the wait running out after each in turn.
    std::string all = data.substr(1);
    for (const Tables& t : tables) {
      for (pc::Charset cs : {pc::Charset::Utf8, pc::Charset::Cp437, pc::Charset::Ascii}) {
        Compare(t, cs, bytes, waits, argv[arg], tally);
        for (std::size_t cut = 0; cut < all.size(); ++cut) {
          std::vector<bool> one(all.size(), false);
          one[cut] = true;
          Compare(t, cs, all, one, argv[arg], tally);
        }
      }
    }
  }
  std::printf("%ld inputs, %zu tables x 3 character sets, %ld runs, %ld results compared: %ld "
              "runs different\n",
              files, tables.size(), tally.runs, tally.steps, tally.differences);
  return tally.differences == 0 ? 0 : 1;
}
