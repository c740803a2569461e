// QUORLCFG's --help and --version.
#pragma once

#include <string_view>

// The usage text and the version line, as printed.
extern const std::string_view kConfiguratorUsage;
extern const std::string_view kConfiguratorVersionLine;

// Prints and ends when the command line asks for --help or --version, or refuses it (an
// unknown option); returns otherwise, the options taken.
void AnswerConfiguratorOptions();
