// Which QUORL.CFG QUORL reads: the one beside the program, else the one in the configuration
// directory of the installation the program lies in.
#pragma once

#include "platform/text.h"

// The path of the QUORL.CFG QUORL would read, under its name on disk; empty when there is none.
// QUORLCFG lies in the same directory as QUORL, so it finds the same file.
String FindConfiguration();
