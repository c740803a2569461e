// The escape sequences terminals send for the PC's extended keys, as rows labelled by the
// terminals that send them: the built-in forms' data, which the key decoder's machine reads.
#pragma once

#include <cstdint>

#include "platform/key_scans.h"

namespace pc::term {

// How a sequence is framed; the decoder's machine reads the parameters and the final byte.
enum Form : char {
  kCsiLetter = '[',    // Esc [ <final>, modified as Esc [ 1 ; <mod> <final>
  kCsiNumber = '~',    // Esc [ <n> ~, modified as Esc [ <n> ; <mod> ~ (rxvt: $ ^ @ for ~)
  kSs3Letter = 'O',    // Esc O <final>, modified as Esc O <mod> <final> or Esc O 1 ; <mod> <final>
  kLinuxLetter = 'L',  // Esc [ [ <final>
};

struct SequenceRow {
  const char* terminals;  // who sends it; for the reader only
  Form form;
  std::uint8_t code;  // final byte of a letter form, number of a ~ form
  keys::KeyId key;
  std::uint8_t mods;  // modifiers the sequence itself stands for
  char ch;            // keypad keys in application mode give a character instead of a key
};

// The row of that form and code; nullptr when no terminal sends it.
const SequenceRow* FindSequence(Form form, std::uint8_t code);

}  // namespace pc::term
