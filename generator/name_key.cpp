// A caller name made into the form it is compared in.
#include "generator/name_key.h"

bool MakeNameKey(std::string_view text, NameKey& key) {
  text = WithoutSurroundingSpaces(text);
  if (text.empty() || text.size() > NameKey::capacity()) return false;
  key.clear();
  for (char c : text) key.Append(static_cast<char>(kNameFolded[static_cast<std::uint8_t>(c)]));
  return true;
}
