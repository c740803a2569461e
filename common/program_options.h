// The answers both programs give before they start: --help prints the usage text and
// --version the version line on standard output, then the program ends (exit code 0) without
// showing the screen, beeping, or opening any file.
#pragma once

#include <string_view>

// Returns when the command line asks for a run (nothing printed).
void AnswerProgramOptions(std::string_view usage, std::string_view versionLine);
