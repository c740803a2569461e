// The terminal's own key strings as a table: which strings go in, the BBS terminals' rows, and
// the reader that matches the bytes buffered against every row.
#include "platform/terminal/key_table.h"

#include <cstring>

#include "platform/key_scans.h"

namespace pc::term {
namespace {

using enum keys::KeyId;

// The code page 437 BBS terminals' strings that the built-in forms do not know, or know as
// another key.
struct BbsRow {
  const char* bytes;
  std::uint8_t ch;
  keys::KeyId key;
};
constexpr BbsRow kBbsKeys[] = {
    {"\x08", 0x08, kNoKey},  // Backspace
    {"\x7f", 0, kDel},      {"\x1b[H", 0, kHome}, {"\x1b[K", 0, kEnd}, {"\x1b[@", 0, kIns},
    {"\x1b[V", 0, kPgUp},   {"\x1b[U", 0, kPgDn}, {"\x1bOt", 0, kF5},
};

bool Fits(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(kMaxKeyString)) return false;
  auto first = static_cast<std::uint8_t>(bytes[0]);
  if (bytes.size() == 1) return (first < 0x20 || first == 0x7F) && first != 0x1B && first != 3;
  return first == 0x1B || first == 0;
}

}  // namespace

bool AddKeyString(KeyTable& table, std::string_view bytes, std::uint8_t ch, std::uint8_t scan) {
  if (!Fits(bytes) || table.count >= KeyTable::kMaxRows || (ch == 0 && scan == 0)) return false;
  for (int i = 0; i < table.count; ++i) {
    const KeyString& row = table.rows[i];
    if (row.length == bytes.size() && std::memcmp(row.bytes, bytes.data(), bytes.size()) == 0)
      return false;
  }
  KeyString& row = table.rows[table.count++];
  row = KeyString{};
  row.length = static_cast<std::uint8_t>(bytes.size());
  std::memcpy(row.bytes, bytes.data(), bytes.size());
  row.ch = ch;
  row.scan = scan;
  return true;
}

void AddBbsTerminalKeys(KeyTable& table) {
  for (const BbsRow& row : kBbsKeys) {
    AddKeyString(table, row.bytes, row.ch, row.key != kNoKey ? keys::ScanFor(row.key, 0) : 0);
  }
}

TableReading ReadTableKey(const KeyTable& table, const std::uint8_t* bytes, int length) {
  // Every row begins with a control byte (Fits): typed text is never one of them.
  if (bytes[0] >= 0x20 && bytes[0] != 0x7F) return {};
  const KeyString* whole = nullptr;
  bool longer = false;
  for (int i = 0; i < table.count; ++i) {
    const KeyString& row = table.rows[i];
    if (row.length < length || std::memcmp(row.bytes, bytes, static_cast<std::size_t>(length)) != 0)
      continue;
    if (row.length == length) {
      if (whole == nullptr) whole = &row;
    } else {
      longer = true;
    }
  }
  if (longer) return {Verdict::NeedMore, whole};
  if (whole != nullptr) return {Verdict::Key, whole};
  return {};
}

}  // namespace pc::term
