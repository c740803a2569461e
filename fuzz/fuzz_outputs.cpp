// Every output of the bulletin over arbitrary options and files: the reports, the web copy and
// the JSON, with the options that shape them (--last, --rows, --columns, --handles, --label,
// --merge-within, --all-speeds, --exclude, --board-stats, --safe-ansi, --json-all) taken from
// the input's first bytes, then the board's three statistics files and lastcall.bbs, on the
// scripted machine in a temporary directory (tmpfs when there is one).
//
// Input: 6 bytes of options, 3 lengths (one byte each) of SYSINFO.BBS, TIMELOG.BBS and
// USERON.BBS (a length of 255 leaves that file out), their bytes, and the rest is lastcall.bbs.
//
// A run may only end normally. Then the plain report must be the ANSI report without its set-up
// line and escape sequences, with no control byte but the line ends and no line wider than the
// bulletin's columns; a bulletin that lists callers on a screen of N rows has at most N-1 line
// ends; the JSON must be valid JSON in UTF-8; the web copy UTF-8 whose every tag is one the
// page is made of (a caller's text never makes one); and no temporary file may be left.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "generator/ansi_colour.h"
#include "generator/caller_file.h"
#include "generator/report_run.h"
#include "generator/report_writer.h"
#include "generator/run_options.h"
#include "platform/files/dos_files.h"
#include "platform/scripted.h"
#include "run_files.h"

namespace {

using fuzz_run::ReadWhole;
using fuzz_run::WithoutEscapes;
using fuzz_run::WriteWhole;

std::string directory;
constexpr const char* kFiles[] = {"QUORL.CFG",   "lastcall.bbs", "SYSINFO.BBS", "TIMELOG.BBS",
                                  "USERON.BBS",  "Q.ANS",        "Q.ASC",       "Q.html",
                                  "Q.json"};

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_outputs: %s\n", what);
  std::abort();
}

// Names in the directory that are none of the run's files: a temporary left, say.
bool OnlyTheRunsFiles() {
  DIR* dir = opendir(directory.c_str());
  bool only = true;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool known = false;
    for (const char* file : kFiles) known = known || name == file;
    only = only && known;
  }
  closedir(dir);
  return only;
}

// The plain report's lines, each at most `columns` wide and free of control bytes; their count.
std::size_t CheckPlainLines(const std::string& plain, std::size_t columns) {
  Check(plain.size() >= 2 && plain.compare(plain.size() - 2, 2, "\r\n") == 0,
        "the plain report does not end with a line end");
  std::size_t lines = 0;
  for (std::size_t at = 0, end; (end = plain.find("\r\n", at)) != std::string::npos; at = end + 2) {
    ++lines;
    Check(end - at <= columns, "a line wider than the bulletin");
    for (std::size_t i = at; i < end; ++i) {
      Check(static_cast<unsigned char>(plain[i]) >= 0x20, "a control byte in the plain report");
    }
  }
  return lines;
}

bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// A small JSON reader that only says whether the text is one JSON value.
struct JsonReader {
  std::string_view text;
  std::size_t at = 0;
  int depth = 0;
  void Space() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' ||
                                text[at] == '\t'))
      ++at;
  }
  bool Literal(std::string_view word) {
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }
  bool String() {
    if (at >= text.size() || text[at] != '"') return false;
    for (++at; at < text.size(); ++at) {
      auto c = static_cast<unsigned char>(text[at]);
      if (c == '"') return ++at, true;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++at >= text.size()) return false;
        if (text[at] == 'u') {
          for (int k = 0; k < 4; ++k) {
            if (++at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at])))
              return false;
          }
        } else if (std::strchr("\"\\/bfnrt", text[at]) == nullptr) {
          return false;
        }
      }
    }
    return false;
  }
  bool Number() {
    std::size_t from = at;
    if (at < text.size() && text[at] == '-') ++at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    return at > from && std::isdigit(static_cast<unsigned char>(text[at - 1]));
  }
  bool Value() {
    Space();
    if (at >= text.size() || ++depth > 32) return false;
    bool ok;
    char c = text[at];
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at;
      Space();
      ok = true;
      if (at < text.size() && text[at] == close) {
        ++at;
      } else {
        for (;;) {
          if (c == '{') {
            Space();
            if (!String()) return false;
            Space();
            if (at >= text.size() || text[at++] != ':') return false;
          }
          if (!Value()) return false;
          Space();
          if (at >= text.size()) return false;
          if (text[at] == ',') {
            ++at;
            continue;
          }
          if (text[at++] != close) return false;
          break;
        }
      }
    } else if (c == '"') {
      ok = String();
    } else if (c == 't' || c == 'f' || c == 'n') {
      ok = Literal("true") || Literal("false") || Literal("null");
    } else {
      ok = Number();
    }
    --depth;
    return ok;
  }
  bool Whole() {
    if (!Value()) return false;
    Space();
    return at == text.size();
  }
};

// Every tag of the page is one the page is made of: a caller's '<' is always escaped.
void CheckPage(const std::string& page) {
  Check(ValidUtf8(page), "the web copy is no UTF-8");
  constexpr std::string_view kTags[] = {"!DOCTYPE", "html", "head", "meta", "title", "style",
                                        "body",     "main", "pre",  "span", "div",   "time",
                                        "p",        "footer", "section", "h1", "header", "br"};
  for (std::size_t at = 0; (at = page.find('<', at)) != std::string::npos; ++at) {
    std::size_t from = at + 1 + (at + 1 < page.size() && page[at + 1] == '/');
    std::size_t end = from;
    while (end < page.size() && (std::isalnum(static_cast<unsigned char>(page[end])) ||
                                 page[end] == '!'))
      ++end;
    std::string_view tag(page.data() + from, end - from);
    bool known = false;
    for (std::string_view k : kTags) known = known || tag == k;
    if (!known) std::fprintf(stderr, "fuzz_outputs: a tag <%.*s>\n", int(tag.size()), tag.data());
    Check(known, "a tag the page is not made of");
  }
}

void RemoveDirectory() {
  for (const char* name : kFiles) unlink((directory + "/" + name).c_str());
  rmdir(directory.c_str());
}

CallerFile callerFile;

// The options of the run from the input's first bytes, taken as the command line takes them.
void TakeOptions(const std::uint8_t option[6]) {
  auto take = [](std::string_view (*taker)(std::string_view), std::string value) {
    Check(taker(value).empty(), "an option value the fuzzer made was refused");
  };
  const std::uint8_t flags = option[0];
  if (flags & 1) take(TakeAllSpeeds, "");
  if (flags & 2) take(TakeHandles, "");
  if (flags & 4) take(TakeColumns, "40");
  if (flags & 8) take(TakeBoardStats, "");
  if (flags & 16) take(TakeSafeAnsi, "");
  if (flags & 32) take(TakeJsonAll, "");
  if (option[1] != 0) take(TakeLast, std::to_string(option[1]));
  if (option[2] & 1) take(TakeRows, std::to_string(11 + option[2] % 190));
  if (option[3] != 0) take(TakeMergeWithin, std::to_string(option[3] * 6 % 1440 + 1));
  // Labels of a few common speeds and of one the input names, of 1 to 6 characters.
  static constexpr const char* kLabels[] = {"38400:Telnet", "57600:SSH", "11520:115200", "2400:x"};
  for (int i = 0; i < 4; ++i) {
    if (option[4] & (1 << i)) take(TakeLabel, kLabels[i]);
  }
  if (option[4] & 0xF0) {
    std::string label = std::to_string(option[4] * 257 % 65535 + 1) + ":" +
                        std::string(1 + (option[4] >> 4) % 6, static_cast<char>('A' + option[5] % 26));
    take(TakeLabel, label);
  }
  if (option[5] & 0x80) take(TakeExclude, "Tom Whitfield");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/fuzz_outputs.XXXXXX";
  Check(mkdtemp(pattern.data()) != nullptr, "no temporary directory");
  directory = pattern;
  Check(chdir(directory.c_str()) == 0, "cannot enter the temporary directory");
  std::atexit(RemoveDirectory);
  // The sample's colours: the reports' colours are fuzz_bulletin's job.
  const std::uint8_t colours[18] = {15, 0, 7, 0, 12, 0, 11, 0, 10, 0, 9, 0, 7, 0, 14, 0, 15, 0};
  WriteWhole(directory + "/QUORL.CFG", colours, sizeof colours);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const std::uint8_t* option = data;
  const std::uint8_t* lengths = data + 6;
  std::size_t at = 9;
  const char* boardFiles[] = {"SYSINFO.BBS", "TIMELOG.BBS", "USERON.BBS"};
  for (int i = 0; i < 3; ++i) {
    unlink((directory + "/" + boardFiles[i]).c_str());
    if (lengths[i] == 255) continue;
    // USERON.BBS in whole nodes where the length says so, a node being 214 bytes.
    std::size_t n = i == 2 && lengths[i] < 8 ? std::size_t{lengths[i]} * 214 : lengths[i];
    if (n > size - at) n = size - at;
    WriteWhole(directory + "/" + boardFiles[i], data + at, n);
    at += n;
  }
  WriteWhole(directory + "/lastcall.bbs", data + at, size - at);
  for (const char* name : {"Q.ANS", "Q.ASC", "Q.html", "Q.json"}) {
    unlink((directory + "/" + name).c_str());
  }

  pc::script::Reset();
  ResetAnsiColour();
  TakeOptions(option);
  static BulletinOutcome outcome;
  int exitCode = pc::script::Run([] {
    static ReportWriter writer;
    ResetReportWriter(writer);
    SpeedTally tally{};
    outcome = WriteBulletin(writer, callerFile, tally,
                            {.basePath = "Q",
                             .callerPath = "lastcall.bbs",
                             .version = "1.0",
                             .colours = ReadReportColours("QUORL.CFG"),
                             .choice = &GivenOptions().bulletin,
                             .htmlPath = "Q.html",
                             .htmlFooter = "Call <us> & \"see\"",
                             .jsonPath = "Q.json"});
  });
  pc::CloseAllFiles();
  Check(exitCode == 0, "the run did not end normally");
  Check(OnlyTheRunsFiles(), "a file left that is none of the run's");
  if (!outcome.written) return 0;  // another BBS's file: the old files kept

  const std::string ansi = ReadWhole(directory + "/Q.ANS");
  const std::string plain = ReadWhole(directory + "/Q.ASC");
  const std::size_t firstLineEnd = ansi.find("\r\n");
  Check(firstLineEnd != std::string::npos, "no set-up line");
  std::string bare;
  Check(WithoutEscapes(ansi.substr(firstLineEnd + 2), bare),
        "an escape that is no control sequence");
  Check(bare == plain, "the plain report is not the ANSI report without its escapes");
  const BulletinChoice& choice = GivenOptions().bulletin;
  const std::size_t lines = CheckPlainLines(plain, choice.form.narrow ? 40 : 79);
  // Rows are the lines between the rule under the header and the first empty line.
  if (choice.screenRows != 0) {
    std::size_t rowsEnd = plain.find("\r\n\r\n");
    std::size_t headerEnd = 0;
    for (int i = 0; i < 4; ++i) headerEnd = plain.find("\r\n", headerEnd) + 2;
    const bool anyRow = rowsEnd != std::string::npos && rowsEnd + 2 > headerEnd;
    if (anyRow) Check(lines + 1 <= std::size_t{choice.screenRows} - 1, "the bulletin does not fit");
  }

  const std::string json = ReadWhole(directory + "/Q.json");
  Check(ValidUtf8(json), "the JSON is no UTF-8");
  JsonReader reader{json};
  Check(reader.Whole(), "the JSON is no JSON value");
  CheckPage(ReadWhole(directory + "/Q.html"));
  return 0;
}
