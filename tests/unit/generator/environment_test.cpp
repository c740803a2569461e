// What the generator runs under, as a table of DOS, OS/2, Windows, DESQview and host answers
// and the "Detected: " lines each gives.
#include "generator/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/scripted.h"

namespace {

// Runs the generator's environment detection and report against a scripted machine, once for each
// row of answers, and checks what lands on the screen. Every row is loaded into fresh settings,
// the machine is reset with them, and a colour and cursor position are set before detection and
// then the report run. The checks afterwards cover the text, its colour, the blank row below it
// and where the cursor stops, so a missing, extra or misplaced line fails the row that caused it.
struct Case {
  const char* what;
  // A major of 20 or more in these rows means an OS/2 box and is shown divided by ten: 20 and 10
  // give "2.10". Zero in both stands for no DOS at all.
  std::uint8_t dosMajor, dosMinor;
  // AL carries the major and AH the minor, so 3 and 10 give "3.10". AL 00 and 80 mean no Windows,
  // whatever AH holds; 01 and FF both give "2.0", and AH is ignored, as the row with 33 hex shows.
  std::uint8_t windowsAl, windowsAh;
  bool desqview;
  // The flag alone is not enough: version 0.0 still counts as absent.
  std::uint8_t desqviewMajor, desqviewMinor;
  // Expected on screen only when DOS, Windows and DESQview give no line; empty means the host has
  // no name to show.
  const char* host;
  // In screen order, top to bottom. Empty means the report must print nothing and leave the cursor
  // alone.
  std::vector<std::string> lines;
};

TEST(Environment, DetectionAndReport) {
  const Case cases[] = {
      {.what = "plain DOS",
       .dosMajor = 6,
       .dosMinor = 22,
       .windowsAl = 0x00,
       .windowsAh = 0,
       .desqview = false,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "",
       .lines = {"Detected: Dos Version 6.22"}},
      {.what = "DOS 3.30 keeps its minor as a number",
       .dosMajor = 3,
       .dosMinor = 30,
       .windowsAl = 0x00,
       .windowsAh = 0,
       .desqview = false,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "",
       .lines = {"Detected: Dos Version 3.30"}},
      {.what = "OS/2 box",
       .dosMajor = 20,
       .dosMinor = 10,
       .windowsAl = 0x00,
       .windowsAh = 0,
       .desqview = false,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "",
       .lines = {"Detected: OS/2 Version 2.10"}},
      {.what = "Windows 3.1 enhanced mode on DOS 6.22",
       .dosMajor = 6,
       .dosMinor = 22,
       .windowsAl = 3,
       .windowsAh = 10,
       .desqview = false,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "",
       .lines = {"Detected: Windows Version 3.10"}},
      {.what = "Windows/386 answering 01",
       .dosMajor = 6,
       .dosMinor = 22,
       .windowsAl = 0x01,
       .windowsAh = 0,
       .desqview = false,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "",
       .lines = {"Detected: Windows Version 2.0"}},
      {.what = "Windows/386 answering FF",
       .dosMajor = 6,
       .dosMinor = 22,
       .windowsAl = 0xFF,
       .windowsAh = 0x33,
       .desqview = false,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "",
       .lines = {"Detected: Windows Version 2.0"}},
      {.what = "standard-mode Windows does not answer",
       .dosMajor = 5,
       .dosMinor = 0,
       .windowsAl = 0x00,
       .windowsAh = 0,
       .desqview = false,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "",
       .lines = {"Detected: Dos Version 5.0"}},
      {.what = "80 also means no Windows",
       .dosMajor = 5,
       .dosMinor = 0,
       .windowsAl = 0x80,
       .windowsAh = 4,
       .desqview = false,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "",
       .lines = {"Detected: Dos Version 5.0"}},
      {.what = "DESQview comes before Windows and OS/2",
       .dosMajor = 20,
       .dosMinor = 30,
       .windowsAl = 4,
       .windowsAh = 0,
       .desqview = true,
       .desqviewMajor = 2,
       .desqviewMinor = 42,
       .host = "",
       .lines = {"Detected: DESQview Version 2.42", "Detected: Windows Version 4.0",
                 "Detected: OS/2 Version 2.30"}},
      {.what = "DESQview 0.0 answering still counts as absent",
       .dosMajor = 6,
       .dosMinor = 22,
       .windowsAl = 0,
       .windowsAh = 0,
       .desqview = true,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "",
       .lines = {"Detected: Dos Version 6.22"}},
      {.what = "a host without DOS",
       .dosMajor = 0,
       .dosMinor = 0,
       .windowsAl = 0x00,
       .windowsAh = 0,
       .desqview = false,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "Linux",
       .lines = {"Detected: Linux Version 6.1"}},
      {.what = "a host without DOS under DESQview shows only DESQview",
       .dosMajor = 0,
       .dosMinor = 0,
       .windowsAl = 0x00,
       .windowsAh = 0,
       .desqview = true,
       .desqviewMajor = 2,
       .desqviewMinor = 0,
       .host = "Linux",
       .lines = {"Detected: DESQview Version 2.0"}},
      {.what = "nothing known: no line",
       .dosMajor = 0,
       .dosMinor = 0,
       .windowsAl = 0x00,
       .windowsAh = 0,
       .desqview = false,
       .desqviewMajor = 0,
       .desqviewMinor = 0,
       .host = "",
       .lines = {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::script::Settings settings;
    settings.dosMajor = c.dosMajor;
    settings.dosMinor = c.dosMinor;
    settings.windowsAl = c.windowsAl;
    settings.windowsAh = c.windowsAh;
    settings.desqview = c.desqview;
    settings.desqviewMajor = c.desqviewMajor;
    settings.desqviewMinor = c.desqviewMinor;
    settings.hostName = c.host;
    // The same 6.1 goes into every case, including those with no host name, so a version without a
    // name must not produce a line.
    settings.hostMajor = 6;
    settings.hostMinor = 1;
    pc::script::Reset(settings);

    // The report keeps the caller's colour and starting column.
    pc::ConsoleTextColour(13);
    // Column 4 rather than 1, so that a report which first moved to the line start would be
    // noticed.
    pc::ConsoleGotoXY(4, 2);
    EXPECT_EQ(pc::script::Run([] {
                DetectEnvironment();
                ShowEnvironment();
              }),
              0);

    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      int row = 2 + static_cast<int>(i);
      // Only the first line starts at the caller's column, hence three blanks before it; later
      // ones follow a line end and start at column 1.
      std::string expected = (i == 0 ? "   " : "") + c.lines[i];
      EXPECT_EQ(pc::script::RowTextTrimmed(row), expected);
      EXPECT_TRUE(
          pc::script::AllAttrs(i == 0 ? 4 : 1, row, static_cast<int>(c.lines[i].size()), 13));
    }
    // The row just below the report: three lines fill rows 2 to 4 and give 5, no lines give 2.
    int after = 2 + static_cast<int>(c.lines.size());
    EXPECT_EQ(pc::script::RowTextTrimmed(after), "");
    EXPECT_EQ(pc::script::Cursor().row, after);
    // Each line is ended, which returns the cursor to column 1; with nothing printed it stays at
    // column 4.
    EXPECT_EQ(pc::script::Cursor().column, c.lines.empty() ? 4 : 1);
  }
}

}  // namespace
