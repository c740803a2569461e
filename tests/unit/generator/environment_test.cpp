#include "generator/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/scripted.h"

namespace {

struct Case {
  const char* what;
  std::uint8_t dosMajor, dosMinor;
  std::uint8_t windowsAl, windowsAh;
  bool desqview;
  std::uint8_t desqviewMajor, desqviewMinor;
  const char* host;
  std::vector<std::string> lines;
};

TEST(Environment, DetectionAndReport) {
  const Case cases[] = {
      {"plain DOS", 6, 22, 0x00, 0, false, 0, 0, "", {"Detected: Dos Version 6.22"}},
      {"DOS 3.30 keeps its minor as a number",
       3,
       30,
       0x00,
       0,
       false,
       0,
       0,
       "",
       {"Detected: Dos Version 3.30"}},
      {"OS/2 box", 20, 10, 0x00, 0, false, 0, 0, "", {"Detected: OS/2 Version 2.10"}},
      {"Windows 3.1 enhanced mode on DOS 6.22",
       6,
       22,
       3,
       10,
       false,
       0,
       0,
       "",
       {"Detected: Windows Version 3.10"}},
      {"Windows/386 answering 01",
       6,
       22,
       0x01,
       0,
       false,
       0,
       0,
       "",
       {"Detected: Windows Version 2.0"}},
      {"Windows/386 answering FF",
       6,
       22,
       0xFF,
       0x33,
       false,
       0,
       0,
       "",
       {"Detected: Windows Version 2.0"}},
      {"standard-mode Windows does not answer",
       5,
       0,
       0x00,
       0,
       false,
       0,
       0,
       "",
       {"Detected: Dos Version 5.0"}},
      {"80 also means no Windows", 5, 0, 0x80, 4, false, 0, 0, "", {"Detected: Dos Version 5.0"}},
      {"DESQview comes before Windows and OS/2",
       20,
       30,
       4,
       0,
       true,
       2,
       42,
       "",
       {"Detected: DESQview Version 2.42", "Detected: Windows Version 4.0",
        "Detected: OS/2 Version 2.30"}},
      {"DESQview 0.0 answering still counts as absent",
       6,
       22,
       0,
       0,
       true,
       0,
       0,
       "",
       {"Detected: Dos Version 6.22"}},
      {"a host without DOS", 0, 0, 0x00, 0, false, 0, 0, "Linux", {"Detected: Linux Version 6.1"}},
      {"a host without DOS under DESQview shows only DESQview",
       0,
       0,
       0x00,
       0,
       true,
       2,
       0,
       "Linux",
       {"Detected: DESQview Version 2.0"}},
      {"nothing known: no line", 0, 0, 0x00, 0, false, 0, 0, "", {}},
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
    settings.hostMajor = 6;
    settings.hostMinor = 1;
    pc::script::Reset(settings);

    // The report keeps the caller's colour and starting column.
    pc::ConsoleTextColour(13);
    pc::ConsoleGotoXY(4, 2);
    EXPECT_EQ(pc::script::Run([] {
                DetectEnvironment();
                ShowEnvironment();
              }),
              0);

    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      int row = 2 + static_cast<int>(i);
      std::string expected = (i == 0 ? "   " : "") + c.lines[i];
      EXPECT_EQ(pc::script::RowTextTrimmed(row), expected);
      EXPECT_TRUE(
          pc::script::AllAttrs(i == 0 ? 4 : 1, row, static_cast<int>(c.lines[i].size()), 13));
    }
    int after = 2 + static_cast<int>(c.lines.size());
    EXPECT_EQ(pc::script::RowTextTrimmed(after), "");
    EXPECT_EQ(pc::script::Cursor().row, after);
    EXPECT_EQ(pc::script::Cursor().column, c.lines.empty() ? 4 : 1);
  }
}

}  // namespace
