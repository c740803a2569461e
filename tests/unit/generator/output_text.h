// What the outputs of a bulletin show as text, to compare one with another (the ANSI report
// without its escape sequences is run_fixture.h's): the web copy without its markup, the plain
// report in UTF-8; and a whole run with all four outputs.
#pragma once

#include <string>
#include <vector>

#include "generator/run_fixture.h"
#include "platform/cp437.h"

namespace run_test {

// What the page's bulletin shows: its text without the markup, each line's element ended by a
// line end (the line ends between the elements are the source's only; an element that holds
// lines, as the graph's does, adds none of its own), the entities as their characters.
inline std::string PageText(const std::string& html) {
  std::size_t start = html.find("<main>") + 6, end = html.find("</main>");
  std::string text;
  bool lineEnded = false;  // the last element closed was a line's, none opened since
  for (std::size_t i = start; i < end; ++i) {
    if (html[i] == '<') {
      if (html.compare(i, 4, "<div") == 0) lineEnded = false;
      if (html.compare(i, 5, "</div") == 0) {
        if (!lineEnded) text += '\n';
        lineEnded = true;
      }
      i = html.find('>', i);
      continue;
    }
    if (html[i] == '\n') continue;
    if (html[i] == '&') {
      std::size_t semicolon = html.find(';', i);
      std::string entity = html.substr(i, semicolon - i + 1);
      if (entity == "&lt;") text += '<';
      if (entity == "&gt;") text += '>';
      if (entity == "&amp;") text += '&';
      if (entity == "&quot;") text += '"';
      if (entity == "&#39;") text += '\'';
      i = semicolon;
      lineEnded = false;
      continue;
    }
    text += html[i];
    lineEnded = false;
  }
  return text;
}

// The plain report as a UTF-8 terminal shows it, with the page's line ends.
inline std::string PlainAsUtf8(const std::string& plain) {
  std::string text;
  for (const std::string& line : Lines(plain)) text += pc::Cp437ToUtf8(line) + "\n";
  return text;
}

// The colour class of the span that holds `text`.
inline int ClassOf(const std::string& html, const std::string& text) {
  std::size_t at = html.find(text, html.find("<main>"));
  if (at == std::string::npos) return -1;
  std::size_t span = html.rfind("<span class=\"c", at);
  if (span == std::string::npos || html.find("</span>", span) < at) return -1;
  return std::stoi(html.substr(span + 14));
}

// The whole program's run on the BBS with these options and all four outputs (out/lc.ANS, .ASC,
// .html and .json), read back. The outputs of every run show the same lines, none of them wider
// than 79 columns.
struct Outputs {
  int exitCode = -1;
  std::string ansi, plain, html, json;
  std::vector<std::string> lines;  // of the plain report
};
inline Outputs RunWithOutputs(const Bbs& bbs, const std::vector<std::string>& options) {
  pc::script::Settings settings = bbs.settings;
  settings.params = options;
  settings.params.push_back("--html=" + bbs.out + "/lc.html");
  settings.params.push_back("--json=" + bbs.out + "/lc.json");
  settings.params.push_back(bbs.out + "/lc");
  Outputs out;
  out.exitCode = RunMain(settings);
  out.ansi = ReadFile(bbs.out + "/lc.ANS");
  out.plain = ReadFile(bbs.out + "/lc.ASC");
  out.html = ReadFile(bbs.out + "/lc.html");
  out.json = ReadFile(bbs.out + "/lc.json");
  out.lines = Lines(out.plain);
  EXPECT_EQ(WithoutSequences(out.ansi), out.plain);
  EXPECT_EQ(PageText(out.html), PlainAsUtf8(out.plain));
  for (const std::string& line : out.lines) EXPECT_LE(line.size(), 79u) << line;
  return out;
}

// The lines of a JSON list that has one entry to a line: those between `"name": [` and `]`.
inline std::vector<std::string> JsonListLines(const std::string& json, const std::string& name) {
  std::vector<std::string> lines;
  std::size_t at = json.find("\"" + name + "\": [");
  if (at == std::string::npos || json[at + name.size() + 5] == ']') return lines;
  std::size_t end = json.find("\n  ]", at);
  std::size_t start = json.find('\n', at);
  while (start != std::string::npos && start < end) {
    std::size_t next = json.find('\n', start + 1);
    std::string line = json.substr(start + 1, next - start - 1);
    line.erase(0, line.find_first_not_of(' '));
    if (!line.empty() && line.back() == ',') line.pop_back();
    lines.push_back(line);
    start = next;
  }
  return lines;
}

}  // namespace run_test
