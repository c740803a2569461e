#include "generator/driver.h"

#include <cstdint>

#include "common/cursor_shape.h"
#include "generator/environment.h"
#include "generator/probes.h"
#include "generator/report_run.h"
#include "generator/text_ops.h"
#include "platform/pc.h"

Text<6> VersionText;
String ReportBasePath;
String BbsDirectory;

namespace {

constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kLightRed = 12;
constexpr std::uint8_t kWhite = 15;
constexpr std::string_view kBullet = "\xFE ";
constexpr std::string_view kExample = "Example: QUORL C:\\RA\\TXTFILES\\QUORL";

void Piece(std::uint8_t colour, std::string_view text) {
  pc::ConsoleTextColour(colour);
  pc::ConsoleWrite(text);
}

void ShowBanner() {
  pc::ConsoleClearScreen();
  Piece(kWhite, "Quorlist v");
  pc::ConsoleWriteLine(VersionText);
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

[[noreturn]] void FailCheck() {
  CursorOn();
  pc::Halt(0);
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

void StatusLine(std::string_view text) {
  Piece(kLightRed, kBullet);
  Piece(kWhite, text);
  pc::ConsoleWriteLine();
}

void ItemStatusLine(std::string_view label, std::string_view item, bool lineEnd) {
  Piece(kLightRed, kBullet);
  Piece(kWhite, label);
  Piece(kLightGrey, UpperCase(item));
  Piece(kWhite, "]");
  if (lineEnd) {
    pc::ConsoleWriteLine();
    pc::ConsoleWriteLine();
  }
}

void ErrorHeadline(std::string_view text) {
  Piece(kWhite, kBullet);
  Piece(kLightRed, text);
  pc::ConsoleWriteLine();
  pc::ConsoleWriteLine();
}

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
  VersionText = "1.0";
  ShowBanner();

  String configPath = ProgramDirectory();
  configPath += "QUORL.CFG";
  if (!FileExists(configPath)) {
    ErrorBeep();
    ErrorHeadline("QUORL.CFG not found.");
    StatusLine("Run QUORLCFG to create QUORL.CFG");
    FailCheck();
  }

  if (pc::ParamCount() < 1) {
    ErrorBeep();
    ErrorHeadline("Invalid number of parameters found!");
    SyntaxHelpStart();
    StatusLine("QUORL <Files to create without extension>");
    SyntaxHelpEnd();
    FailCheck();
  }

  std::string_view parameter = pc::ParamStr(1);
  ReportBasePath = parameter;
  ReportPathParts parts = SplitReportPath(ReportBasePath);
  if (!parts.extension.empty()) {
    ErrorBeep();
    ErrorHeadline("Error!");
    SyntaxHelpStart();
    Piece(kLightRed, kBullet);
    Piece(kWhite, "QUORL <Files to create ");
    Piece(kLightRed, "WITHOUT ");
    Piece(kWhite, "extension>");
    pc::ConsoleWriteLine();
    SyntaxHelpEnd();
    FailCheck();
  }

  std::string_view ra;
  if (!pc::GetEnv("RA", ra)) ra = {};
  BbsDirectory = ra;
  AddBackslash(BbsDirectory);
  String callerPath = BbsDirectory;
  callerPath += "lastcall.bbs";
  if (!FileExists(callerPath)) {
    ErrorBeep();
    ItemStatusLine("Unable to open [", callerPath, false);
    FailCheck();
  }

  // Report names that would not fit a text would be cut, and both reports could end up under
  // one wrong name; such a path counts as one the reports cannot be created under.
  bool namesFit = parameter.size() + 4 <= String::capacity();
  // A device name (CON, NUL on Windows) would send the reports to the device, not to a file.
  bool namesFiles = !pc::IsDeviceName(ReportBasePath);
  if (!namesFit || !namesFiles || !DirectoryWritable(parts.directory)) {
    ErrorBeep();
    String item = ReportBasePath;
    item += ".ANS/ASC";
    ItemStatusLine("Unable to create [", item, false);
    FailCheck();
  }

  RunReport();
}
