// --label through the real command line: the Speed column (right-aligned labels, one column wider
// for a 6-character one, the header with it), the count lines (one per label, at the place of its
// lowest speed, a speed outside the table counted too) in the reports, the web copy and the JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/output_text.h"
#include "generator/run_fixture.h"

namespace {

using namespace run_test;

const std::string kHeader =
    " Line Name                      Speed Location                  LogOn LogOff";
const std::string kWideHeader =
    " Line Name                       Speed Location                  LogOn LogOff";

// Callers at 38400 twice, 57600, 11520 (115200 as some BBSes store it), 2400, 64000 and 33600.
std::string Callers() {
  std::string records;
  for (std::uint16_t speed : {38400, 2400, 57600, 38400, 11520, 64000, 33600}) {
    records += Record({.name = "Caller " + std::to_string(speed), .speed = speed});
  }
  return records;
}

TEST(SpeedLabels, LabelsShowInTheSpeedColumnAndCountByLabel) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string header;
    std::vector<std::string> speeds;  // the Speed column of each row, as wide as it is
    std::vector<std::string> counts;  // the count lines
    std::vector<std::string> json;    // the JSON's speeds
  };
  const Case cases[] = {
      {"one short label: the column as wide as always",
       {"--label=38400:Tel"},
       kHeader,
       {"  Tel", " 2400", "57600", "  Tel", "11520", "64000", "33600"},
       {" Callers at  2400 Bps :   1", " Callers by Tel       :   2", " Callers at 57600 Bps :   1",
        " Callers at 64000 Bps :   1"},
       {"{\"speed\": 2400, \"callers\": 1}",
        "{\"label\": \"Tel\", \"speeds\": [38400], \"callers\": 2}",
        "{\"speed\": 57600, \"callers\": 1}", "{\"speed\": 64000, \"callers\": 1}",
        "{\"speed\": null, \"callers\": 2}"}},
      {"three speeds of one label: one line at the place of the lowest, outside the table",
       {"--label=38400:Telnet", "--label=57600:Telnet", "--label=11520:Telnet",
        "--label=64000:SSH"},
       kWideHeader,
       {"Telnet", "  2400", "Telnet", "Telnet", "Telnet", "   SSH", " 33600"},
       {" Callers at  2400 Bps :   1", " Callers by Telnet    :   4",
        " Callers by SSH       :   1"},
       {"{\"speed\": 2400, \"callers\": 1}",
        "{\"label\": \"Telnet\", \"speeds\": [11520, 38400, 57600], \"callers\": 4}",
        "{\"label\": \"SSH\", \"speeds\": [64000], \"callers\": 1}",
        "{\"speed\": null, \"callers\": 1}"}},
      {"every speed: labels of others in rising order among them, none left over",
       {"--all-speeds", "--label=11520:Fast", "--label=33600:V.34"},
       kHeader,
       {"38400", " 2400", "57600", "38400", " Fast", "64000", " V.34"},
       {" Callers at  2400 Bps :   1", " Callers by Fast      :   1", " Callers by V.34      :   1",
        " Callers at 38400 Bps :   2", " Callers at 57600 Bps :   1",
        " Callers at 64000 Bps :   1"},
       {"{\"speed\": 2400, \"callers\": 1}",
        "{\"label\": \"Fast\", \"speeds\": [11520], \"callers\": 1}",
        "{\"label\": \"V.34\", \"speeds\": [33600], \"callers\": 1}",
        "{\"speed\": 38400, \"callers\": 2}", "{\"speed\": 57600, \"callers\": 1}",
        "{\"speed\": 64000, \"callers\": 1}"}},
      {"a label nobody called with: no line, the column still wider; a speed labelled again",
       {"--label=300:Analog", "--label=2400:X", "--label=2400:V.22"},
       kWideHeader,
       {" 38400", "  V.22", " 57600", " 38400", " 11520", " 64000", " 33600"},
       {" Callers by V.22      :   1", " Callers at 38400 Bps :   2", " Callers at 57600 Bps :   1",
        " Callers at 64000 Bps :   1"},
       {"{\"label\": \"V.22\", \"speeds\": [2400], \"callers\": 1}",
        "{\"speed\": 38400, \"callers\": 2}", "{\"speed\": 57600, \"callers\": 1}",
        "{\"speed\": 64000, \"callers\": 1}", "{\"speed\": null, \"callers\": 2}"}},
      {"the code page's letters from UTF-8; only the listed callers count",
       {"--label=38400:T\xC3\xA9l\xC3\xA9", "--last=4"},
       kHeader,
       {" T\x82l\x82", "11520", "64000", "33600"},
       {" Callers by T\x82l\x82      :   1", " Callers at 64000 Bps :   1"},
       {"{\"label\": \"T\xC3\xA9l\xC3\xA9\", \"speeds\": [38400], \"callers\": 1}",
        "{\"speed\": 64000, \"callers\": 1}", "{\"speed\": null, \"callers\": 2}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bbs bbs;
    WriteFile(bbs.bbs + "/lastcall.bbs", Callers());
    Outputs out = RunWithOutputs(bbs, c.options);
    ASSERT_EQ(out.exitCode, 0);
    ASSERT_GT(out.lines.size(), 4u);
    EXPECT_EQ(out.lines[2], c.header);
    const std::size_t width = c.header == kWideHeader ? 6 : 5;
    std::vector<std::string> speeds, counts;
    std::size_t i = 4;
    for (; i < out.lines.size() && !out.lines[i].empty(); ++i) {
      speeds.push_back(out.lines[i].substr(32, width));
      // The location starts right after the column and its space.
      EXPECT_EQ(out.lines[i].substr(33 + width, 9), "SomeWhere");
    }
    for (i += 2; i < out.lines.size() && !out.lines[i].empty(); ++i) counts.push_back(out.lines[i]);
    EXPECT_EQ(speeds, c.speeds);
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(JsonListLines(out.json, "speeds"), c.json);
    EXPECT_EQ(out.lines.back(), "        Total Callers :   " + std::to_string(c.speeds.size()));
  }
}

// The JSON keeps each caller's stored speed and adds the label where the speed has one.
TEST(SpeedLabels, TheJsonKeepsTheSpeedAndAddsTheLabel) {
  Bbs bbs;
  WriteFile(bbs.bbs + "/lastcall.bbs", Record({.speed = 38400}) + Record({.speed = 2400}));
  Outputs out = RunWithOutputs(bbs, {"--label=38400:Telnet"});
  ASSERT_EQ(out.exitCode, 0);
  const std::string kCaller =
      "{\"line\": 1, \"name\": \"User Name\", \"handle\": \"\", \"speed\": ";
  EXPECT_EQ(JsonListLines(out.json, "callers"),
            (std::vector<std::string>{
                kCaller + "38400, \"label\": \"Telnet\", \"location\": \"SomeWhere\", "
                          "\"logOn\": \"00:46\", \"logOff\": \"01:03\"}",
                kCaller + "2400, \"location\": \"SomeWhere\", \"logOn\": \"00:46\", "
                          "\"logOff\": \"01:03\"}"}));
}

}  // namespace

namespace {

// The 40-column bulletin shows the labels as the wide one does: right-aligned in the Speed
// column (one wider, with its header, for a 6-character label), counted on lines of their own,
// two to a line; every line within 39 columns.
TEST(SpeedLabels, FortyColumnsShowTheLabelsToo) {
  Bbs bbs;
  WriteFile(bbs.bbs + "/lastcall.bbs",
            Record({.name = "Ann", .speed = 38400}) + Record({.name = "Bob", .speed = 2400}) +
                Record({.name = "Cid", .speed = 11520}) + Record({.name = "Dan", .speed = 64000}));
  Outputs out = RunWithOutputs(
      bbs, {"--columns=40", "--label=38400:Telnet", "--label=11520:Telnet", "--label=64000:SSH"});
  ASSERT_EQ(out.exitCode, 0);
  const std::vector<std::string> expected = {
      " Line Name                  Speed LogOn",
      std::string(38, '\xC4'),
      " 1    Ann                  Telnet 00:46",
      " 1    Bob                    2400 00:46",
      " 1    Cid                  Telnet 00:46",
      " 1    Dan                     SSH 00:46",
      "",
      "",
      "  2400 Bps :   1   Telnet    :   2",
      " SSH       :   1",
      "",
      "               Total Callers :   4",
  };
  EXPECT_EQ(std::vector<std::string>(out.lines.begin() + 2, out.lines.end()), expected);
  for (const std::string& line : out.lines) EXPECT_LE(line.size(), 39u) << line;
}

}  // namespace
