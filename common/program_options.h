// The command lines both programs take: options and parameters told apart the same way, --help
// and --version answered before anything starts, and a refused option said on standard error.
#pragma once

#include <cstddef>
#include <string_view>

// One option a program takes besides --help and --version.
struct OptionRule {
  std::string_view name;  // with its dashes: "--last"
  bool takesValue;        // "--last=N", or "--last N"; a flag takes none
  // Takes the option, with its value (empty for a flag), in the order of the command line.
  // Gives the reason a value is refused ("wants a number from 1 to 32767"), or {} when taken.
  std::string_view (*take)(std::string_view value);
};

struct ProgramCommandLine {
  std::string_view program;  // named in a refusal: "QUORL: ...; see QUORL --help"
  std::string_view usage;
  std::string_view versionLine;
  const OptionRule* options = nullptr;
  std::size_t optionCount = 0;
  // Once every option is taken: the reason they are refused together (two that name one file,
  // say), or {}. The parameters are known by then.
  std::string_view (*check)() = nullptr;
};

// An argument that begins with "--" and comes before a lone "--" is an option; the lone "--" is
// dropped; "-h" and "-V" as the only argument are --help and --version. Every other argument is
// a parameter. An option's value is the text after "=", whatever it is, or else the next
// argument, unless that begins with "--" (an option the user meant: refused, with the "=" form
// suggested). --help (else --version) anywhere prints its text and ends with exit code 0; an
// unknown option, a missing or refused value, or a value given to a flag (--help and --version
// too) ends with one line on standard error and exit code 64 (pc::kUsageErrorExitCode), as does
// a refusal of the check. All of that before the screen is touched or a file opened.
// Otherwise each option has been taken and the function returns.
void AnswerProgramOptions(const ProgramCommandLine& line);

// One line for standard error, each control code of an argument or a name shown as "?" (as
// pc::ShowOutsideText shows them) so that what was typed cannot steer the terminal the line goes
// to; what does not fit is cut.
struct ErrorLine {
  char text[1024];
  std::size_t length = 0;
  void Add(std::string_view piece);
  std::string_view Ended();  // the line with its line end
};

// The parameters of the command line, without the options and their values: 1..ParameterCount().
int ParameterCount();
std::string_view Parameter(int index);  // the empty text outside 1..ParameterCount()
