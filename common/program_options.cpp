// One command-line parser for both programs: options before a lone "--", each with its value,
// the parameters in between, and the answers given before a program starts.
#include "common/program_options.h"

#include <initializer_list>

#include "platform/pc.h"

namespace {

// The options of the program, kept so that the parameters can be told from the options' values.
struct ProgramOptionsState {
  const OptionRule* options = nullptr;
  std::size_t optionCount = 0;
};
ProgramOptionsState programOptions;

void ResetProgramOptions() { programOptions = ProgramOptionsState{}; }
const bool registered = (pc::RegisterStateReset(&ResetProgramOptions), true);

constexpr std::string_view kHelp = "--help", kVersion = "--version";

// One argument of the command line as the parser sees it.
struct Argument {
  enum Kind { kParameter, kOption, kEnd } kind = kParameter;
  std::string_view name;   // an option's name, up to any "="
  std::string_view value;  // after "=", or the next argument for an option that takes one
  bool hasValue = false;
  bool valueMissing = false;  // an option that takes a value, last on the line
  // An option that takes a value followed by one that begins with "--": taken for an option
  // that was meant, not a value, so refused (the "=" form gives any value).
  std::string_view optionForValue;
  const OptionRule* rule = nullptr;
  int next = 0;  // the index of the argument after it (and after its value)
};

const OptionRule* FindOption(std::string_view name) {
  for (std::size_t i = 0; i < programOptions.optionCount; ++i) {
    if (programOptions.options[i].name == name) return &programOptions.options[i];
  }
  return nullptr;
}

// The argument at `index` (1-based), `optionsEnded` once a lone "--" has passed.
Argument ReadArgument(int index, bool optionsEnded) {
  Argument a;
  std::string_view text = pc::ParamStr(index);
  a.next = index + 1;
  if (optionsEnded || text.substr(0, 2) != "--") {
    a.value = text;
    return a;
  }
  if (text == "--") {
    a.kind = Argument::kEnd;
    return a;
  }
  a.kind = Argument::kOption;
  std::size_t equals = text.find('=');
  a.name = text.substr(0, equals);
  a.rule = FindOption(a.name);
  if (equals != std::string_view::npos) {
    a.value = text.substr(equals + 1);
    a.hasValue = true;
  } else if (a.rule != nullptr && a.rule->takesValue) {
    std::string_view next = pc::ParamStr(index + 1);
    if (index >= pc::ParamCount()) {
      a.valueMissing = true;
    } else if (next.substr(0, 2) == "--") {
      a.valueMissing = true;
      a.optionForValue = next;
    } else {
      a.value = next;
      a.hasValue = true;
      a.next = index + 2;
    }
  }
  return a;
}

// Calls `visit` with each argument in order until it gives false.
template <typename Visit>
void ForEachArgument(Visit visit) {
  bool ended = false;
  for (int i = 1; i <= pc::ParamCount();) {
    Argument a = ReadArgument(i, ended);
    ended = ended || a.kind == Argument::kEnd;
    if (!visit(a)) return;
    i = a.next;
  }
}

// "QUORL: <pieces>; see QUORL --help", on one line; a long argument is cut.
[[noreturn]] void Refuse(const ProgramCommandLine& line,
                         std::initializer_list<std::string_view> pieces) {
  ErrorLine error;
  error.Add(line.program);
  error.Add(": ");
  for (std::string_view piece : pieces) error.Add(piece.substr(0, 200));
  error.Add("; see ");
  error.Add(line.program);
  error.Add(" --help");
  pc::UsageErrorAndEnd(error.Ended());
}

bool IsOnlyArgument(std::string_view shortName) {
  return pc::ParamCount() == 1 && pc::ParamStr(1) == shortName;
}

}  // namespace

void ErrorLine::Add(std::string_view piece) {
  if (length + 1 >= sizeof text) return;  // room kept for the line end
  length += pc::ShowOutsideText(piece, text + length, sizeof text - 1 - length);
}

std::string_view ErrorLine::Ended() {
  text[length++] = '\n';
  return std::string_view(text, length);
}

void AnswerProgramOptions(const ProgramCommandLine& line) {
  programOptions.options = line.options;
  programOptions.optionCount = line.optionCount;

  bool help = IsOnlyArgument("-h"), version = IsOnlyArgument("-V");
  ForEachArgument([&](const Argument& a) {
    bool plain = a.kind == Argument::kOption && !a.hasValue;
    help = help || (plain && a.name == kHelp);
    version = version || (plain && a.name == kVersion);
    return true;
  });
  if (help) pc::PrintAndEnd(line.usage);
  if (version) pc::PrintAndEnd(line.versionLine);

  // Every option is looked at before any is taken, so a refused one leaves nothing half done.
  ForEachArgument([&](const Argument& a) {
    if (a.kind != Argument::kOption) return true;
    bool answered = a.name == kHelp || a.name == kVersion;
    if (a.rule == nullptr && !answered) Refuse(line, {"unknown option ", a.name});
    if (!a.optionForValue.empty()) {
      Refuse(line, {a.name, " needs a value (one that begins with -- is given as ", a.name, "=",
                    a.optionForValue, ")"});
    }
    if (a.valueMissing) Refuse(line, {a.name, " needs a value"});
    if ((answered || !a.rule->takesValue) && a.hasValue) Refuse(line, {a.name, " takes no value"});
    return true;
  });
  ForEachArgument([&](const Argument& a) {
    if (a.kind != Argument::kOption) return true;
    std::string_view reason = a.rule->take(a.value);
    if (!reason.empty()) Refuse(line, {a.name, " ", a.value, ": ", reason});
    return true;
  });
  if (line.check == nullptr) return;
  std::string_view reason = line.check();
  if (!reason.empty()) Refuse(line, {reason});
}

int ParameterCount() {
  int count = 0;
  ForEachArgument([&](const Argument& a) {
    count += a.kind == Argument::kParameter ? 1 : 0;
    return true;
  });
  return count;
}

std::string_view Parameter(int index) {
  std::string_view found;
  int seen = 0;
  ForEachArgument([&](const Argument& a) {
    if (a.kind == Argument::kParameter && ++seen == index) {
      found = a.value;
      return false;
    }
    return true;
  });
  return found;
}
