// The bulletin run over arbitrary QUORL.CFG and lastcall.bbs bytes: reading the colours, the
// caller loop with its tally, and both reports, on the scripted machine in a temporary
// directory (tmpfs when there is one). Input: one byte giving the QUORL.CFG length (mod 32),
// that many bytes of QUORL.CFG, and the rest is lastcall.bbs.
//
// A run may only end normally or, for a QUORL.CFG shorter than 18 bytes, with the short read.
// After a normal end the plain report must be the ANSI report without its set-up line and
// without its escape sequences, with no control byte but the line ends, one row for each
// caller of the total, and no temporary file may be left. What the caller file reading left out
// (an incomplete last record, records no BBS can write, a tear) must be as if it were not there:
// the same input without it gives the same reports byte for byte, and the counts left out
// match. Another BBS's file leaves no report.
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
#include "platform/files/dos_files.h"
#include "platform/scripted.h"
#include "run_files.h"

namespace {

using fuzz_run::ReadWhole;
using fuzz_run::WithoutEscapes;
using fuzz_run::WriteWhole;

std::string directory;

int EntryCount() {
  int count = 0;
  DIR* dir = opendir(directory.c_str());
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.')) ++count;
  }
  closedir(dir);
  return count;
}

// The plain report's rows (the lines between the four header lines and the first empty one)
// against its total line.
void CheckRowsAgainstTotal(const std::string& plain) {
  std::size_t lines = 0, rows = 0, at = 0;
  bool inRows = true;
  std::string last;
  for (std::size_t end; (end = plain.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string line = plain.substr(at, end - at);
    if (++lines > 4 && inRows) {
      if (line.empty()) {
        inRows = false;
      } else {
        ++rows;
      }
    }
    last = line;
  }
  const std::string label = "        Total Callers : ";
  if (last.compare(0, label.size(), label) != 0) std::abort();
  if (std::strtoull(last.c_str() + label.size(), nullptr, 10) != rows) std::abort();
}

void CheckReports() {
  const std::string ansi = ReadWhole(directory + "/Q.ANS");
  const std::string plain = ReadWhole(directory + "/Q.ASC");
  CheckRowsAgainstTotal(plain);
  std::size_t firstLineEnd = ansi.find("\r\n");
  if (firstLineEnd == std::string::npos) std::abort();
  std::string bare;
  if (!WithoutEscapes(ansi.substr(firstLineEnd + 2), bare) || bare != plain) std::abort();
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

namespace {

CallerFile callerFile;

// One bulletin run over the files in the directory; its exit code.
int RunBulletin() {
  unlink((directory + "/Q.ANS").c_str());
  unlink((directory + "/Q.ASC").c_str());
  pc::script::Reset();
  ResetAnsiColour();
  int exitCode = pc::script::Run([] {
    static ReportWriter writer;
    ResetReportWriter(writer);
    SpeedTally tally{};
    WriteBulletin(writer, callerFile, tally,
                  {.basePath = "Q",
                   .callerPath = "lastcall.bbs",
                   .version = "1.0",
                   .colours = ReadReportColours("QUORL.CFG")});
  });
  pc::CloseAllFiles();
  return exitCode;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t configBytes = data[0] % 32;
  if (configBytes > size - 1) configBytes = size - 1;
  const std::uint8_t* callers = data + 1 + configBytes;
  const std::size_t callerBytes = size - 1 - configBytes;
  WriteWhole(directory + "/QUORL.CFG", data + 1, configBytes);
  WriteWhole(directory + "/lastcall.bbs", callers, callerBytes);

  int exitCode = RunBulletin();
  int expected = configBytes < kReportColoursBytes ? 100 : 0;
  if (exitCode != expected) {
    std::fprintf(stderr, "exit code %d, expected %d\n", exitCode, expected);
    std::abort();
  }
  if (exitCode != 0) {
    if (EntryCount() != 2) std::abort();  // a failed run leaves no report and no temporary file
    return 0;
  }
  const CallerFileDamage damage = callerFile.damage;
  if (damage.notCallerRecords) {
    if (EntryCount() != 2) std::abort();  // another BBS's file: no report written
    return 0;
  }
  CheckReports();
  if (EntryCount() != 4) std::abort();

  // The same callers without what was left out: the records a BBS can write, whole, aligned to
  // the start before a tear and to the end after it.
  const Tear& tear = damage.tear;
  const std::size_t rest = callerBytes % kCallerRecordBytes;
  if (tear.found &&
      (tear.offset % kCallerRecordBytes != 0 || tear.offset + tear.bytes > callerBytes ||
       (tear.offset + tear.bytes) % kCallerRecordBytes != rest)) {
    std::abort();
  }
  std::string clean;
  std::uint64_t impossible = 0;
  auto take = [&](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at + kCallerRecordBytes <= to; at += kCallerRecordBytes) {
      CallerRecord record;
      std::memcpy(record.bytes, callers + at, kCallerRecordBytes);
      if (CallerRecordPossible(record)) {
        clean.append(reinterpret_cast<const char*>(record.bytes), kCallerRecordBytes);
      } else {
        ++impossible;
      }
    }
  };
  if (tear.found) {
    take(0, static_cast<std::size_t>(tear.offset));
    take(static_cast<std::size_t>(tear.offset + tear.bytes), callerBytes);
  } else {
    take(0, callerBytes);
  }
  if (damage.impossibleRecords != impossible || damage.partialBytes != (tear.found ? 0 : rest)) {
    std::abort();
  }
  if (!AnyLeftOut(damage)) return 0;
  const std::string ansi = ReadWhole(directory + "/Q.ANS");
  const std::string plain = ReadWhole(directory + "/Q.ASC");
  WriteWhole(directory + "/lastcall.bbs", reinterpret_cast<const std::uint8_t*>(clean.data()),
             clean.size());
  if (RunBulletin() != 0) std::abort();
  if (ReadWhole(directory + "/Q.ANS") != ansi || ReadWhole(directory + "/Q.ASC") != plain) {
    std::abort();
  }
  return 0;
}
