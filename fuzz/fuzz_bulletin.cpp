// The bulletin run over arbitrary QUORL.CFG and lastcall.bbs bytes: reading the colours, the
// caller loop with its tally, and both reports, on the scripted machine in a temporary
// directory (tmpfs when there is one). Input: one byte giving the QUORL.CFG length (mod 32),
// that many bytes of QUORL.CFG, and the rest is lastcall.bbs.
//
// A run may only end normally or with a short read (a short QUORL.CFG, an incomplete last
// record). After a normal end the plain report must be the ANSI report without its set-up line
// and without its escape sequences, with no control byte but the line ends, and no temporary
// file may be left.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/report_colours.h"
#include "generator/ansi_colour.h"
#include "generator/caller_file.h"
#include "generator/report_run.h"
#include "generator/report_writer.h"
#include "platform/dos_files.h"
#include "platform/scripted.h"

namespace {

std::string directory;

void WriteWhole(const std::string& path, const std::uint8_t* data, std::size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  close(fd);
}

std::string ReadWhole(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return text;
  char block[65536];
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) text.append(block, n);
  close(fd);
  return text;
}

int EntryCount() {
  int count = 0;
  DIR* dir = opendir(directory.c_str());
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.')) ++count;
  }
  closedir(dir);
  return count;
}

// The ANSI report as a terminal without colour would show it: the switches taken out.
std::string WithoutEscapes(const std::string& ansi) {
  std::string plain;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] != '\x1b') {
      plain.push_back(ansi[i]);
      continue;
    }
    if (i + 1 >= ansi.size() || ansi[i + 1] != '[') std::abort();
    i += 2;
    while (i < ansi.size() &&
           !((ansi[i] >= 'A' && ansi[i] <= 'Z') || (ansi[i] >= 'a' && ansi[i] <= 'z')))
      ++i;
  }
  return plain;
}

void CheckReports() {
  const std::string ansi = ReadWhole(directory + "/Q.ANS");
  const std::string plain = ReadWhole(directory + "/Q.ASC");
  std::size_t firstLineEnd = ansi.find("\r\n");
  if (firstLineEnd == std::string::npos) std::abort();
  if (WithoutEscapes(ansi.substr(firstLineEnd + 2)) != plain) std::abort();
  for (std::size_t i = 0; i < plain.size(); ++i) {
    auto c = static_cast<unsigned char>(plain[i]);
    if (c == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (c < 0x20) std::abort();
  }
  if (plain.size() < 2 || plain.compare(plain.size() - 2, 2, "\r\n") != 0) std::abort();
}

void RemoveDirectory() {
  for (const char* name : {"QUORL.CFG", "lastcall.bbs", "Q.ANS", "Q.ASC"}) {
    unlink((directory + "/" + name).c_str());
  }
  rmdir(directory.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/fuzz_bulletin.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  directory = pattern;
  if (chdir(directory.c_str()) != 0) std::abort();
  std::atexit(RemoveDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t configBytes = data[0] % 32;
  if (configBytes > size - 1) configBytes = size - 1;
  WriteWhole(directory + "/QUORL.CFG", data + 1, configBytes);
  WriteWhole(directory + "/lastcall.bbs", data + 1 + configBytes, size - 1 - configBytes);
  unlink((directory + "/Q.ANS").c_str());
  unlink((directory + "/Q.ASC").c_str());

  pc::script::Reset();
  ResetAnsiColour();
  int exitCode = pc::script::Run([] {
    static ReportWriter writer;
    static CallerFile file;
    ResetReportWriter(writer);
    SpeedTally tally{};
    WriteBulletin(writer, file, tally,
                  {.basePath = "Q",
                   .callerPath = "lastcall.bbs",
                   .version = "1.0",
                   .colours = ReadReportColours("QUORL.CFG")});
  });
  pc::CloseAllFiles();

  bool shortConfig = configBytes < kReportColoursBytes;
  bool partialRecord = (size - 1 - configBytes) % kCallerRecordBytes != 0;
  int expected = shortConfig || partialRecord ? 100 : 0;
  if (exitCode != expected) {
    std::fprintf(stderr, "exit code %d, expected %d\n", exitCode, expected);
    std::abort();
  }
  if (exitCode == 0) {
    CheckReports();
    if (EntryCount() != 4) std::abort();
  } else if (EntryCount() != 2) {
    std::abort();  // a failed run leaves no report and no temporary file
  }
  return 0;
}
