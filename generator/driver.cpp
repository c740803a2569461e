// The generator's entry: banner, the five start-up checks in their order, each failure's lines,
// and the run's values (version, paths) gathered once for the report run.
#include "generator/driver.h"

#include <cstdint>

#include "common/configuration_lookup.h"
#include "common/cursor_shape.h"
#include "common/program_options.h"
#include "generator/environment.h"
#include "generator/probes.h"
#include "generator/report_run.h"
#include "generator/run_options.h"
#include "generator/status_lines.h"
#include "generator/text_ops.h"
#include "platform/files/dos_files.h"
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

// With --strict a scheduler sees the failure too: the same lines, exit code 1.
[[noreturn]] void FailCheck() {
  CursorOn();
  pc::Halt(GivenOptions().strict ? 1 : 0);
}

// Neither report is, or leads through its links to, what a run must not replace: a link another
// user made, at its end or among its directories (it could point anywhere, and a root run would
// replace what it names), or a device, FIFO or socket (a rename would put a file in its place);
// nor is the web copy or the JSON reached through another user's link. A read-only or otherwise
// refused file still ends the run with its run-time error, as it always did. `item` is what the
// failed check names; `link`, another user's link.
bool OutputsReplaceable(std::string_view base, String& item, pc::ForeignName& link) {
  for (std::string_view extension : {".ANS", ".ASC"}) {
    String report(base);
    report += extension;
    pc::ReplaceRefusal why = pc::ReplaceRefusal::None;
    pc::CheckReplaceable(report, &why, nullptr, &link);
    if (why == pc::ReplaceRefusal::UntrustedLink || why == pc::ReplaceRefusal::NotAFile) {
      return false;
    }
  }
  for (std::string_view other : {GivenOptions().htmlPath.view(), GivenOptions().jsonPath.view()}) {
    if (other.empty()) continue;
    pc::ReplaceRefusal why = pc::ReplaceRefusal::None;
    pc::CheckReplaceable(other, &why, nullptr, &link);
    if (why == pc::ReplaceRefusal::UntrustedLink) {
      item = other;
      return false;
    }
  }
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
  RunValues& run = driver.run;
  run.versionText = "1.0";
  ShowBanner();

  SkippedLinks skipped;
  run.configPath = FindConfiguration(&skipped);
  for (int i = 0; i < skipped.count; ++i) LinkNotFollowedLine(skipped.links[i]);
  if (run.configPath.empty()) {
    ErrorBeep();
    ErrorHeadline("QUORL.CFG not found.");
    StatusLine("Run QUORLCFG to create QUORL.CFG");
    FailCheck();
  }

  if (ParameterCount() < 1) {
    ErrorBeep();
    ErrorHeadline("Invalid number of parameters found!");
    SyntaxHelpStart();
    StatusLine("QUORL <Files to create without extension>");
    SyntaxHelpEnd();
    FailCheck();
  }

  std::string_view parameter = Parameter(1);
  run.reportBasePath = parameter;
  ReportPathParts parts = SplitReportPath(run.reportBasePath);
  if (!parts.extension.empty()) {
    ErrorBeep();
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

  bool callerPathFits = JoinCallerPath(run.callerPath);
  // Opened as the run will read it, under the name found on disk, so that the status lines
  // name the very file read.
  String found;
  pc::ForeignName callerLink;
  if (!callerPathFits || !FileExists(run.callerPath, &found, &callerLink)) {
    ErrorBeep();
    if (callerLink.found()) LinkNotFollowedLine(callerLink);
    ItemStatusLine("Unable to open [", run.callerPath, false);
    FailCheck();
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
  // Links are looked at before the probe, which would otherwise make its file where one leads.
  String item = run.reportBasePath;
  item += ".ANS/ASC";
  pc::ForeignName link;
  if (!namesFit || !named || !OutputsReplaceable(run.reportBasePath, item, link) ||
      !DirectoryWritable(parts.directory)) {
    ErrorBeep();
    if (link.found()) LinkNotFollowedLine(link);
    ItemStatusLine("Unable to create [", item, false);
    FailCheck();
  }
  // A run never goes on without its lock: what stands in its way is named, nothing is changed.
  pc::ForeignName lock;
  if (!OutputDirectoriesHoldable(run.reportBasePath, lock)) {
    ErrorBeep();
    LockInTheWayLine(lock);
    FailCheck();
  }

  RunReport(run);
}
