// The generator's whole run on the scripted machine: a small BBS laid out in a fresh temporary
// directory (program directory with QUORL.CFG, BBS directory with lastcall.bbs, a report
// directory), and checks of the screen piece by piece, in text and colour.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "generator/bulletin_files.h"
#include "generator/driver.h"
#include "generator/environment.h"
#include "generator/usage.h"
#include "platform/pc.h"
#include "platform/scripted.h"
#include "posix_on_windows.h"

namespace run_test {

using bulletin_test::Caller;
using bulletin_test::LeftAlone;
using bulletin_test::ReadFile;
using bulletin_test::Record;
using bulletin_test::TempDir;
using bulletin_test::WriteFile;

constexpr std::uint8_t kGrey = 7, kRed = 12, kWhite = 15;
const std::string kBullet = "\xFE ";
const std::string kDefaultConfig(
    "\x0F\x00\x07\x00\x0C\x00\x0B\x00\x0A\x00\x09\x00\x07\x00\x0E\x00\x0F\x00", 18);

struct Piece {
  std::string text;
  std::uint8_t colour;
};
using Row = std::vector<Piece>;

inline Row Status(const std::string& text) { return {{kBullet, kRed}, {text, kWhite}}; }
inline Row Item(const std::string& label, const std::string& item) {
  return {{kBullet, kRed}, {label, kWhite}, {item, kGrey}, {"]", kWhite}};
}
inline Row Headline(const std::string& text) { return {{kBullet, kWhite}, {text, kRed}}; }

// The separator QUORL appends to a directory such as RA: a backslash on Windows, '/' on Linux.
inline const std::string kAppended(1, pc::PathSeparator());

inline std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

inline std::string Joined(const Row& row) {
  std::string text;
  for (const Piece& p : row) text += p.text;
  return text;
}

// The row holds exactly these pieces from column 1 on, each in its colour on black.
inline void ExpectRow(int row, const Row& pieces) {
  EXPECT_EQ(pc::script::RowTextTrimmed(row), Joined(pieces))
      << "row " << row << ": " << pc::script::Utf8Row(row);
  int column = 1;
  for (const Piece& p : pieces) {
    int length = static_cast<int>(p.text.size());
    EXPECT_TRUE(pc::script::AllAttrs(column, row, length, p.colour))
        << "row " << row << " column " << column << " \"" << p.text << "\" not in colour "
        << int(p.colour) << " (found " << int(pc::script::CellAt(column, row).attr) << ")";
    column += length;
  }
}

// Banner and environment line on rows 1 and 3, the given rows, every other row blank.
inline void ExpectScreen(const std::string& environmentLine, const std::map<int, Row>& rows) {
  std::map<int, Row> all = rows;
  all[1] = {{"Quorlist v1.0", kWhite}};
  all[3] = {{environmentLine, kWhite}};
  for (int row = 1; row <= 25; ++row) {
    auto it = all.find(row);
    if (it != all.end()) {
      ExpectRow(row, it->second);
    } else {
      EXPECT_EQ(pc::script::RowTextTrimmed(row), "")
          << "row " << row << " should be blank: " << pc::script::Utf8Row(row);
    }
  }
}

const std::vector<pc::script::SpeakerEvent> kErrorBeep = {{pc::script::SpeakerEvent::Tone, 300},
                                                          {pc::script::SpeakerEvent::Wait, 300},
                                                          {pc::script::SpeakerEvent::Tone, 200},
                                                          {pc::script::SpeakerEvent::Wait, 300},
                                                          {pc::script::SpeakerEvent::Off, 0}};

// Every file under a directory with its content, and every directory: what a failed run must
// leave exactly as it found it.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string name = std::filesystem::relative(entry.path(), root).string();
    tree[name] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "<dir>";
  }
  return tree;
}

// <dir>/bin/QUORL with its QUORL.CFG, <dir>/bbs/lastcall.bbs with two callers, <dir>/out for
// the reports; RA names the BBS directory and the report path is <dir>/out/lc.
struct Bbs {
  TempDir dir;
  std::string root = dir.path().string();
  std::string bin = root + "/bin", bbs = root + "/bbs", out = root + "/out";
  pc::script::Settings settings;

  Bbs() {
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(bbs);
    std::filesystem::create_directories(out);
    WriteFile(bin + "/QUORL.CFG", kDefaultConfig);
    Caller second;
    second.line = 2;
    second.name = "Second Caller";
    second.speed = 28800;
    WriteFile(bbs + "/lastcall.bbs", Record(Caller{}) + Record(second));
    LeftAlone(bbs + "/lastcall.bbs");
    settings.programPath = bin + "/QUORL";
    settings.params = {out + "/lc"};
    settings.env["RA"] = bbs;
  }

  // Upper-cased, as the screen shows the paths.
  std::string Shown(const std::string& path) const { return Upper(path); }
};

inline void MakeReadOnly(const std::string& path) { chmod(path.c_str(), 0444); }

// The caller file RA names, as a BBS left it a while ago: the run does not wait for it.
inline void LeaveCallerFileAlone(const pc::script::Settings& settings) {
  auto ra = settings.env.find("RA");
  if (ra == settings.env.end()) return;
  bulletin_test::LeftAlone(ra->second + kAppended + "lastcall.bbs");
}

// The program as main runs it, its command line included (the toolkit's start-up steps left
// out: they show nothing).
inline int RunMain(const pc::script::Settings& settings) {
  LeaveCallerFileAlone(settings);
  pc::script::Reset(settings);
  return pc::script::Run([] {
    AnswerGeneratorOptions();
    DetectEnvironment();
    RunGenerator();
  });
}

// Nothing shown, no beep, no mode switched: the program ended before its screen.
inline void ExpectNoScreen() {
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(pc::script::RowTextTrimmed(row), "")
        << "row " << row << ": " << pc::script::Utf8Row(row);
  }
  EXPECT_TRUE(pc::script::Speaker().empty());
  EXPECT_EQ(pc::script::VideoModeSets(), 0);
}

// The lines of a report, each without its CR LF; nothing may follow the last line end.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

// The ANSI report without its set-up line and its escape sequences: the plain report.
inline std::string WithoutSequences(const std::string& ansi) {
  std::string text;
  std::size_t i = ansi.find("\r\n");
  i = i == std::string::npos ? ansi.size() : i + 2;
  while (i < ansi.size()) {
    if (ansi[i] == '\x1b') {
      i = ansi.find_first_of("mhJH", i) + 1;  // the only finals the reports use
      continue;
    }
    text += ansi[i++];
  }
  return text;
}

}  // namespace run_test
