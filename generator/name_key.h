// Caller names as they are compared, by --exclude and by --merge-within: without their
// surrounding spaces, and the letters that have both cases in the code page in one case.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "generator/caller_file.h"
#include "generator/text_ops.h"
#include "platform/text.h"

// Letters in one case: ASCII, and the code page's letters that have both cases in it (Ç ü é ä
// å æ ö ñ and their capitals). The code page's other accented letters have no capital in it,
// and its Greek letters serve as mathematical signs: they stay as they are.
constexpr std::array<std::uint8_t, 256> kNameFolded = [] {
  std::array<std::uint8_t, 256> folded{};
  for (int c = 0; c < 256; ++c) folded[c] = static_cast<std::uint8_t>(c);
  for (int c = 'a'; c <= 'z'; ++c) folded[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
  constexpr std::uint8_t kPairs[][2] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                        {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (const auto& pair : kPairs) folded[pair[0]] = pair[1];
  return folded;
}();

// A caller name as it is compared.
using NameKey = Text<kCallerNameRoom>;
// False when the text, without its surrounding spaces, is empty or longer than a stored name.
bool MakeNameKey(std::string_view text, NameKey& key);

// True when the stored text compares as the key. Inline: --exclude asks it of every record.
inline bool HasNameKey(std::string_view stored, const NameKey& key) {
  stored = WithoutSurroundingSpaces(stored);
  if (stored.size() != key.size()) return false;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (kNameFolded[static_cast<std::uint8_t>(stored[i])] != static_cast<std::uint8_t>(key[i])) {
      return false;
    }
  }
  return true;
}
