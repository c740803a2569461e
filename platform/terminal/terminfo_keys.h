// The key strings of the terminal TERM names, read from its terminfo description (libtinfo),
// as rows of the table the key decoder reads ahead of its built-in forms.
#pragma once

#include "platform/terminal/key_decoder.h"

namespace pc::term {

// Fills the table for the terminal named term: from its terminfo description, or, for a code
// page 437 BBS terminal that has none, with those terminals' keys. False when there is
// neither (term null or unknown): the built-in forms alone serve.
bool LoadTerminalKeys(const char* term, KeyTable& table);

}  // namespace pc::term
