// Which QUORL.CFG QUORL reads: the one beside the program, else the one in the configuration
// directory of the installation the program lies in.
#pragma once

#include "platform/pc.h"
#include "platform/text.h"

// Links another user made that the search did not follow, one a place at most, for the lines
// that name them.
struct SkippedLinks {
  pc::ForeignName links[2];
  int count = 0;
};

// The path of the QUORL.CFG QUORL would read, under its name on disk; empty when there is none.
// QUORLCFG lies in the same directory as QUORL, so it finds the same file. A place whose
// QUORL.CFG is reached through another user's link counts as one without it (`skipped` gets the
// link), so that no such link gives a run another user's choice of file.
String FindConfiguration(SkippedLinks* skipped = nullptr);
