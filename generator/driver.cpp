// The generator's entry: banner, the five start-up checks in their order, each failure's lines,
// and the run's values (version, paths) gathered once for the report run.
#include "generator/driver.h"

#include <cstdint>
#include <initializer_list>

#include "common/configuration_lookup.h"
#include "common/cursor_shape.h"
#include "common/program_options.h"
#include "generator/environment.h"
#include "generator/probes.h"
#include "generator/report_run.h"
#include "generator/run_options.h"
#include "generator/status_lines.h"
#include "generator/text_ops.h"
#include "platform/pc.h"

namespace {

// The values of the run, set here while the checks pass and handed to the report run.
struct DriverState {
  RunValues run;
};
DriverState driver;

void ResetDriverState() { driver = DriverState{}; }
const bool registered = (pc::RegisterStateReset(&ResetDriverState), true);

constexpr std::string_view kExample = "Example: QUORL C:\\RA\\TXTFILES\\QUORL";

void ShowBanner() {
  pc::ConsoleClearScreen();
  StatusPiece(kStatusWhite, "Quorlist v");
  pc::ConsoleWriteLine(driver.run.versionText);
  pc::ConsoleGotoXY(1, 3);
  ShowEnvironment();
  if (pc::ConsoleWhereY() <= 4) {
    pc::ConsoleGotoXY(1, 4);
    pc::ConsoleClearToEol();
    pc::ConsoleWriteLine();
  } else {
    // More than one environment line: keep them all and leave one empty row below them.
    pc::ConsoleWriteLine();
  }
}

// The sound of a failed check; with --quiet its one journal line says it all.
void FailureBeep() {
  if (!StatusLinesQuiet()) ErrorBeep();
}

// With --strict a scheduler sees the failure too: the same lines, exit code 1.
[[noreturn]] void FailCheck() {
  CursorOn();
  pc::Halt(GivenOptions().strict ? 1 : 0);
}

// A failed check whose one line names an item: the beep, the line (with --quiet the journal line
// that names the cause instead), the end.
[[noreturn]] void FailCheckOn(std::string_view label, std::string_view item,
                              std::initializer_list<std::string_view> cause) {
  FailureBeep();
  ShowFailedCheck(label, item, cause);
  FailCheck();
}

// A failed check on a file reached through another user's link: the line naming the link, then
// the check's (with --quiet one journal line naming the link and its owner instead).
[[noreturn]] void FailCheckThroughLink(std::string_view label, std::string_view item,
                                       const pc::ForeignName& link) {
  FailureBeep();
  if (!StatusLinesQuiet()) LinkNotFollowedLine(link);
  ShowFailedCheck(label, item,
                  {"reached through ", link.path, ", a link that user ", link.owner,
                   " made and this run does not follow"});
  FailCheck();
}

// Neither report is, or leads through its links to, what a run must not replace: a link another
// user made, at its end or among its directories (it could point anywhere, and a root run would
// replace what it names), or a device, FIFO or socket (a rename would put a file in its place);
// nor is the web copy or the JSON reached through another user's link. A read-only or otherwise
// refused file still ends the run with its run-time error, as it always did. `refused` gets the
// file refused and `why` the reason; `link`, another user's link.
bool OutputsReplaceable(std::string_view base, String& refused, pc::ReplaceRefusal& why,
                        pc::ForeignName& link) {
  for (std::string_view extension : {".ANS", ".ASC"}) {
    refused = base;
    refused += extension;
    why = pc::ReplaceRefusal::None;
    pc::CheckReplaceable(refused, &why, nullptr, &link);
    if (why == pc::ReplaceRefusal::UntrustedLink || why == pc::ReplaceRefusal::NotAFile) {
      return false;
    }
  }
  for (std::string_view other : {GivenOptions().htmlPath.view(), GivenOptions().jsonPath.view()}) {
    if (other.empty()) continue;
    pc::ReplaceRefusal refusal = pc::ReplaceRefusal::None;
    pc::CheckReplaceable(other, &refusal, nullptr, &link);
    if (refusal == pc::ReplaceRefusal::UntrustedLink) {
      refused = other;
      why = refusal;
      return false;
    }
  }
  why = pc::ReplaceRefusal::None;
  return true;
}

// Each directory the run will write in can be held: nothing someone else put under its lock
// file's name, that this user may not take away, stands in the way (`lock` names it).
bool OutputDirectoriesHoldable(std::string_view base, pc::ForeignName& lock) {
  String report(base);
  report += ".ANS";
  for (std::string_view output :
       {report.view(), GivenOptions().htmlPath.view(), GivenOptions().jsonPath.view()}) {
    String final;
    if (output.empty() || pc::FileFinalName(output, final) != pc::kOk) continue;
    if (pc::CheckDirectoryHold(final, lock) != pc::kOk) return false;
  }
  return true;
}

// Where QUORL.CFG was looked for and why none was read, in one journal line (--quiet only: the
// screen says "QUORL.CFG not found.").
void JournalConfigurationMissing() {
  if (!StatusLinesQuiet()) return;
  String beside, installed;
  std::string_view programDirectory = ProgramDirectory();
  std::string_view configurationDirectory = pc::ConfigurationDirectory();
  bool besideFits = JoinPath(beside, programDirectory, "QUORL.CFG");
  bool installedFits =
      !configurationDirectory.empty() && JoinPath(installed, configurationDirectory, "QUORL.CFG");
  // One that is there but cannot be read is the one to name.
  for (const String* path : {&beside, &installed}) {
    if (path == &beside ? !besideFits : !installedFits) continue;
    std::uint16_t error = FileReadProbe(*path);
    if (error == pc::kFileNotFound || error == pc::kPathNotFound) continue;
    JournalLine({"QUORL.CFG cannot be read (", FileErrorReason(error), ")"}, *path);
    return;
  }
  if (configurationDirectory.empty()) {
    JournalLine({"QUORL.CFG not found beside QUORL; run QUORLCFG there to create it"}, beside);
  } else {
    JournalLine({"QUORL.CFG found neither beside QUORL (in ", programDirectory,
                 ") nor in its installation's configuration directory; run QUORLCFG there to "
                 "create it"},
                installed);
  }
}

// A directory as the journal names it: without a final separator, but for the root; the
// current directory by name.
std::string_view NamedDirectory(std::string_view directory) {
  if (directory.empty()) return "the current directory";
  if (directory.size() > 1 && pc::IsPathSeparator(directory.back()) &&
      directory[directory.size() - 2] != ':') {
    directory.remove_suffix(1);
  }
  return directory;
}

void SyntaxHelpStart() {
  StatusLine("Syntax:");
  pc::ConsoleWriteLine();
}

void SyntaxHelpEnd() {
  pc::ConsoleWriteLine();
  StatusLine(kExample);
}

}  // namespace

ReportPathParts SplitReportPath(std::string_view path) {
  ReportPathParts parts;
  std::size_t cut = pc::DirectoryPartLength(path);
  parts.directory = path.substr(0, cut);
  std::string_view rest = path.substr(cut);
  std::size_t dot = rest.find('.');
  parts.name = rest.substr(0, dot);
  if (dot != std::string_view::npos) parts.extension = rest.substr(dot);
  return parts;
}

void RunGenerator() {
  // A run is over in milliseconds: the report directory is listed once, for the probe, the
  // cleanup of what killed runs left and the temporary files.
  pc::KeepDirectoryListings();
  // --quiet: nothing is shown from the banner on; each problem is a journal line.
  if (GivenOptions().quiet) QuietStatusLines();
  RunValues& run = driver.run;
  run.versionText = "1.0";
  ShowBanner();

  SkippedLinks skipped;
  run.configPath = FindConfiguration(&skipped);
  for (int i = 0; i < skipped.count; ++i) LinkNotFollowedLine(skipped.links[i]);
  if (run.configPath.empty()) {
    FailureBeep();
    ErrorHeadline("QUORL.CFG not found.");
    StatusLine("Run QUORLCFG to create QUORL.CFG");
    JournalConfigurationMissing();
    FailCheck();
  }

  if (ParameterCount() < 1) {
    FailureBeep();
    ErrorHeadline("Invalid number of parameters found!");
    SyntaxHelpStart();
    StatusLine("QUORL <Files to create without extension>");
    SyntaxHelpEnd();
    JournalLine(
        {"no report named: give its path without extension, as in QUORL "
         "[OPTION]... REPORT (see QUORL --help)"});
    FailCheck();
  }

  std::string_view parameter = Parameter(1);
  run.reportBasePath = parameter;
  ReportPathParts parts = SplitReportPath(run.reportBasePath);
  if (!parts.extension.empty()) {
    FailureBeep();
    JournalLine({"the report is named with an extension (", parts.extension.view(),
                 "); give its path without one: QUORL adds .ANS and .ASC"},
                parameter);
    ErrorHeadline("Error!");
    SyntaxHelpStart();
    StatusPiece(kStatusLightRed, kStatusBullet);
    StatusPiece(kStatusWhite, "QUORL <Files to create ");
    StatusPiece(kStatusLightRed, "WITHOUT ");
    StatusPiece(kStatusWhite, "extension>");
    pc::ConsoleWriteLine();
    SyntaxHelpEnd();
    FailCheck();
  }

  std::string_view ra;
  bool raSet = pc::GetEnv("RA", ra);
  if (!raSet) ra = {};
  bool callerPathFits = JoinCallerPath(run.callerPath);
  // Opened as the run will read it, under the name found on disk, so that the status lines
  // name the very file read.
  String found;
  pc::ForeignName callerLink;
  std::uint16_t error = callerPathFits ? FileReadProbe(run.callerPath, &found, &callerLink)
                                       : std::uint16_t{pc::kPathNotFound};
  if (error != pc::kOk) {
    constexpr std::string_view kLabel = "Unable to open [";
    std::string_view item = run.callerPath;
    if (callerLink.found()) FailCheckThroughLink(kLabel, item, callerLink);
    if (ra.empty()) {
      FailCheckOn(kLabel, item,
                  {raSet ? "RA is empty" : "RA is not set", ", so lastcall.bbs was looked for in ",
                   pc::DirectoryPart(item)});
    }
    if (!callerPathFits) FailCheckOn(kLabel, item, {"the path of lastcall.bbs in RA is too long"});
    if (error == pc::kPathNotFound) {
      FailCheckOn(kLabel, item, {"the BBS directory ", NamedDirectory(ra), " (RA) does not exist"});
    }
    if (error == pc::kFileNotFound) {
      FailCheckOn(kLabel, item,
                  {"lastcall.bbs not found in the BBS directory ", NamedDirectory(ra), " (RA)"});
    }
    FailCheckOn(kLabel, item, {"lastcall.bbs cannot be read (", FileErrorReason(error), ")"});
  }
  run.callerPath = found;

  // Report names that would not fit a text would be cut, and both reports could end up under
  // one wrong name; such a path counts as one the reports cannot be created under.
  bool namesFit = parameter.size() + 4 <= String::capacity();
  // A base without a file name (a directory, or nothing) would give the hidden files ".ANS" and
  // ".ASC": not the bulletin anyone asked for. A device name (CON, NUL on Windows) would send the
  // reports to the device, not to a file; a wildcard (* or ? on Windows) names no file at all.
  bool named = !parts.name.empty() && !pc::IsDeviceName(run.reportBasePath) &&
               !pc::HasReservedCharacter(run.reportBasePath);
  std::uint16_t probeError = pc::kOk;
  String refused;
  pc::ReplaceRefusal why = pc::ReplaceRefusal::None;
  pc::ForeignName link;
  // Links are looked at before the probe, which would otherwise make its file where one leads.
  if (!namesFit || !named || !OutputsReplaceable(run.reportBasePath, refused, why, link) ||
      !DirectoryWritable(parts.directory, &probeError)) {
    String item = run.reportBasePath;
    item += ".ANS/ASC";
    constexpr std::string_view kLabel = "Unable to create [";
    std::string_view directory = NamedDirectory(parts.directory);
    if (!namesFit) FailCheckOn(kLabel, item, {"the report's path is too long"});
    if (parts.name.empty()) {
      FailCheckOn(kLabel, item, {"the report's path names no file, only a directory"});
    }
    if (pc::IsDeviceName(run.reportBasePath)) {
      FailCheckOn(kLabel, item, {"the report's name names a device, not a file"});
    }
    if (pc::HasReservedCharacter(run.reportBasePath)) {
      FailCheckOn(kLabel, item, {"the report's name holds a character no file name may have"});
    }
    if (why == pc::ReplaceRefusal::UntrustedLink) {
      // The web copy or the JSON is named itself; a report, as the pair.
      bool report = refused.view().substr(0, run.reportBasePath.size()) == run.reportBasePath.view() &&
                    refused.size() == run.reportBasePath.size() + 4;
      FailCheckThroughLink(kLabel, report ? item.view() : refused.view(), link);
    }
    if (why == pc::ReplaceRefusal::NotAFile) {
      FailCheckOn(kLabel, item,
                  {"the report ", refused, " is no file (a device, a FIFO or a socket)"});
    }
    if (probeError == pc::kPathNotFound) {
      FailCheckOn(kLabel, item, {"the report directory ", directory, " does not exist"});
    }
    FailCheckOn(kLabel, item,
                {"no file can be made in the report directory ", directory, " (",
                 FileErrorReason(probeError), ")"});
  }
  // A run never goes on without its lock: what stands in its way is named, nothing is changed.
  pc::ForeignName lock;
  if (!OutputDirectoriesHoldable(run.reportBasePath, lock)) {
    FailureBeep();
    LockInTheWayLine(lock);
    FailCheck();
  }

  RunReport(run);
}
