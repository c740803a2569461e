// QUORL's option values, checked and converted as each option is taken: numbers in range, names
// and titles from UTF-8 or code page 437 into the code page the caller file is written in.
#include "generator/run_options.h"

#include "common/program_options.h"
#include "generator/caller_merge.h"
#include "platform/pc.h"

namespace {

struct RunOptionsState {
  RunOptions options;
  String refusal;  // what CheckOutputTargets said
};
RunOptionsState runOptions;

void ResetRunOptions() { runOptions = RunOptionsState{}; }
const bool registered = (pc::RegisterStateReset(&ResetRunOptions), true);

// A whole number from `least` to `most`, else false.
bool NumberIn(std::string_view value, unsigned least, unsigned most, unsigned& n) {
  if (value.empty()) return false;
  n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
    if (n > most) return false;
  }
  return n >= least;
}

}  // namespace

const RunOptions& GivenOptions() { return runOptions.options; }

std::string_view TakeLast(std::string_view value) {
  static_assert(kMaxLastCallers == 32767, "the reason names the range");
  unsigned n = 0;
  if (!NumberIn(value, 1, kMaxLastCallers, n)) return "wants a number from 1 to 32767";
  runOptions.options.bulletin.last = static_cast<std::uint16_t>(n);
  return {};
}

std::string_view TakeRows(std::string_view value) {
  static_assert(kFewestScreenRows == 11 && kMostScreenRows == 200, "the reason names the range");
  unsigned n = 0;
  if (!NumberIn(value, kFewestScreenRows, kMostScreenRows, n)) {
    return "wants a number from 11 to 200";
  }
  runOptions.options.bulletin.screenRows = static_cast<std::uint8_t>(n);
  return {};
}

std::string_view TakeColumns(std::string_view value) {
  if (value != "40" && value != "80") return "wants 40 or 80";
  runOptions.options.bulletin.form.narrow = value == "40";
  return {};
}

std::string_view TakeHandles(std::string_view) {
  runOptions.options.bulletin.form.handles = true;
  return {};
}

std::string_view TakeJsonAll(std::string_view) {
  runOptions.options.bulletin.jsonEveryCaller = true;
  return {};
}

std::string_view TakeHtmlFooter(std::string_view value) {
  String footer = pc::ArgumentToCodePage(value);
  // It reaches the page as the caller texts do: no control byte in it.
  for (std::size_t i = 0; i < footer.size(); ++i) {
    if (static_cast<std::uint8_t>(footer[i]) < 0x20) footer[i] = ' ';
  }
  bool any = false;
  for (char c : footer.view()) any = any || c != ' ';
  if (!any) return "wants a text";
  runOptions.options.htmlFooter = footer;
  return {};
}

std::string_view TakeExclude(std::string_view value) {
  BulletinChoice& bulletin = runOptions.options.bulletin;
  static_assert(kMaxExcludedNames == 64, "the reason names the limit");
  if (bulletin.excludedCount == kMaxExcludedNames) return "is taken at most 64 times";
  NameKey key;
  if (!MakeNameKey(pc::ArgumentToCodePage(value), key)) {
    return "wants a name of 1 to 35 characters";
  }
  bulletin.excluded[bulletin.excludedCount++] = key;
  return {};
}

std::string_view TakeAllSpeeds(std::string_view) {
  runOptions.options.bulletin.everySpeed = true;
  return {};
}

std::string_view TakeTitle(std::string_view value) {
  String title = pc::ArgumentToCodePage(value);
  std::string_view shown = title;
  while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
  if (shown.empty()) return "wants a text";
  runOptions.options.bulletin.titleGiven = true;
  runOptions.options.bulletin.title = title;
  return {};
}

std::string_view TakeSafeAnsi(std::string_view) {
  runOptions.options.bulletin.safeAnsi = true;
  return {};
}

std::string_view TakeStrict(std::string_view) {
  runOptions.options.strict = true;
  return {};
}

std::string_view TakeLabel(std::string_view value) {
  return AddSpeedLabel(runOptions.options.bulletin.labels, pc::ArgumentToCodePage(value));
}

std::string_view TakeBoardStats(std::string_view) {
  runOptions.options.bulletin.boardStats = true;
  return {};
}

std::string_view TakeMergeWithin(std::string_view value) {
  static_assert(kMaxMergeMinutes == 1440, "the reason names the limit");
  unsigned n = 0;
  if (!NumberIn(value, 1, kMaxMergeMinutes, n)) return "wants a number of minutes from 1 to 1440";
  runOptions.options.bulletin.mergeMinutes = static_cast<std::uint16_t>(n);
  return {};
}

std::string_view TakeQuiet(std::string_view) {
  runOptions.options.quiet = true;
  return {};
}

namespace {

// A path names a file when it fits a text, as the report names must.
std::string_view TakePath(String& path, std::string_view value) {
  if (value.empty()) return "wants a file name";
  if (value.size() > String::capacity()) return "is too long a name";
  path = value;
  return {};
}

bool SameLetter(char a, char b, bool ignoreCase) {
  if (pc::IsPathSeparator(a) && pc::IsPathSeparator(b)) return true;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a == b || (ignoreCase && lower(a) == lower(b));
}

// True when writes to both paths would land on one file: after the links, the same directory
// as written and the same name, whose case the file layer matches (an existing "lc.ANS" is
// what "lc.ans" writes to), as it matches the whole path's where names ignore case.
bool SameTarget(std::string_view a, std::string_view b) {
  String finalA, finalB;
  if (pc::FileFinalName(a, finalA) != pc::kOk) finalA = a;
  if (pc::FileFinalName(b, finalB) != pc::kOk) finalB = b;
  std::string_view x = finalA, y = finalB;
  std::size_t directory = pc::DirectoryPartLength(x);
  if (x.size() != y.size() || pc::DirectoryPartLength(y) != directory) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!SameLetter(x[i], y[i], i >= directory || pc::FileNamesIgnoreCase())) return false;
  }
  return true;
}

}  // namespace

std::string_view TakeHtml(std::string_view value) {
  return TakePath(runOptions.options.htmlPath, value);
}

std::string_view TakeJson(std::string_view value) {
  return TakePath(runOptions.options.jsonPath, value);
}

std::string_view CheckOutputTargets() {
  const RunOptions& o = runOptions.options;
  String& refusal = runOptions.refusal;
  if (!o.htmlFooter.empty() && o.htmlPath.empty()) {
    return "--html-footer is for the web copy: give --html too";
  }
  if (o.bulletin.jsonEveryCaller && o.jsonPath.empty()) {
    return "--json-all is for the JSON: give --json too";
  }
  if (!o.htmlPath.empty() && !o.jsonPath.empty() && SameTarget(o.htmlPath, o.jsonPath)) {
    refusal = "--html and --json name the same file";
    return refusal;
  }
  // Without a report name the checks end the run anyway.
  if (ParameterCount() < 1) return {};
  const struct {
    std::string_view option;
    std::string_view path;
  } outputs[] = {{"--html", o.htmlPath}, {"--json", o.jsonPath}};
  for (const auto& output : outputs) {
    if (output.path.empty()) continue;
    for (std::string_view extension : {".ANS", ".ASC"}) {
      String report(Parameter(1));
      report += extension;
      if (!SameTarget(output.path, report)) continue;
      refusal = output.option;
      refusal += " names the report ";
      refusal += report;
      return refusal;
    }
  }
  return {};
}
