// QUORL's option values, checked and converted as each option is taken: numbers in range, names
// and titles from UTF-8 or code page 437 into the code page the caller file is written in.
#include "generator/run_options.h"

#include "common/configuration_lookup.h"
#include "common/program_options.h"
#include "generator/caller_merge.h"
#include "generator/probes.h"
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

}  // namespace

std::string_view TakeHtml(std::string_view value) {
  return TakePath(runOptions.options.htmlPath, value);
}

std::string_view TakeJson(std::string_view value) {
  return TakePath(runOptions.options.jsonPath, value);
}

namespace {

// A file the run writes or reads, as the refusal of a clash names it, and what a write to its
// name lands on.
struct RunFile {
  String named;  // "--html", "the report R.ANS", "the caller file /srv/bbs/lastcall.bbs"
  String path;   // as given
  pc::FileTargetIdentity target;
};

void Name(RunFile& file, std::string_view what, std::string_view path, bool shown) {
  file.named = what;
  if (shown) file.named += path;
  file.path = path;
  file.target = pc::IdentifyFileTarget(path);
}

// The lock file of the directory `beside` is written in.
void NameLock(RunFile& lock, const RunFile& beside) {
  String final;
  if (pc::FileFinalName(beside.path, final) != pc::kOk) final = beside.path;
  lock.named = "the lock file ";
  lock.named += pc::DirectoryPart(final);
  lock.named += ".quorl-lock";
  lock.target = pc::DirectoryLockIdentity(beside.target);
}

// "A and B name the same file" for two options, else "A names B".
std::string_view Clash(const RunFile& a, const RunFile& b) {
  String& refusal = runOptions.refusal;
  refusal = a.named;
  if (b.named.view().substr(0, 2) == "--") {
    refusal += " and ";
    refusal += b.named;
    refusal += " name the same file";
  } else {
    refusal += " names ";
    refusal += b.named;
  }
  return refusal;
}

}  // namespace

// Every file the run writes against every other, against what it reads (lastcall.bbs and
// QUORL.CFG as the run finds them) and against the lock file of each directory it writes in,
// by what a write to each lands on, however the names are spelt. The reports alone can meet
// those only through a link.
std::string_view CheckOutputTargets() {
  const RunOptions& o = runOptions.options;
  if (!o.htmlFooter.empty() && o.htmlPath.empty()) {
    return "--html-footer is for the web copy: give --html too";
  }
  if (o.bulletin.jsonEveryCaller && o.jsonPath.empty()) {
    return "--json-all is for the JSON: give --json too";
  }
  // Without a report name the checks end the run anyway.
  String reports[2];
  int reportCount = 0;
  bool compare = !o.htmlPath.empty() || !o.jsonPath.empty();
  if (ParameterCount() >= 1) {
    for (std::string_view extension : {".ANS", ".ASC"}) {
      String& report = reports[reportCount++];
      report = Parameter(1);
      report += extension;
      String final;
      compare =
          compare || (pc::FileFinalName(report, final) == pc::kOk && final.view() != report.view());
    }
  }
  if (!compare) return {};
  RunFile written[4];
  int count = 0;
  if (!o.htmlPath.empty()) Name(written[count++], "--html", o.htmlPath, false);
  if (!o.jsonPath.empty()) Name(written[count++], "--json", o.jsonPath, false);
  for (int i = 0; i < reportCount; ++i) Name(written[count++], "the report ", reports[i], true);
  RunFile others[2 + 4];
  int otherCount = 0;
  String callers;
  if (JoinCallerPath(callers)) Name(others[otherCount++], "the caller file ", callers, true);
  String colours = FindConfiguration();
  if (!colours.empty()) Name(others[otherCount++], "the colour file ", colours, true);
  for (int i = 0; i < count; ++i) NameLock(others[otherCount++], written[i]);
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (pc::SameFileTarget(written[i].target, written[j].target)) {
        return Clash(written[i], written[j]);
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < otherCount; ++j) {
      if (pc::SameFileTarget(written[i].target, others[j].target)) {
        return Clash(written[i], others[j]);
      }
    }
  }
  return {};
}
