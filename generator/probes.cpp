// The generator's own probes: a directory that takes a new file, the caller file's path; and the
// error beep.
#include "generator/probes.h"

#include "platform/pc.h"

namespace {

constexpr int kProbeNames = 100;

// "$$$.tmp", then "$$$1.tmp" .. "$$$99.tmp" for the probes after the first.
void ProbeName(String& name, std::string_view directory, int attempt) {
  name = directory;
  // A drive alone ("C:") stands for its current directory: nothing is appended to it.
  if (pc::DirectoryPartLength(directory) != directory.size()) AddBackslash(name);
  name += "$$$";
  if (attempt > 0) name += IntToText(attempt).view();
  name += ".tmp";
}

}  // namespace

bool DirectoryWritable(std::string_view directory, std::uint16_t* error) {
  std::uint16_t failed = 0;
  std::uint16_t& why = error != nullptr ? *error : failed;
  String name;
  for (int attempt = 0; attempt < kProbeNames; ++attempt) {
    ProbeName(name, directory, attempt);
    pc::FileHandle handle = pc::kNoFile;
    why = pc::FileCreateNew(name, handle);
    // Someone else's file of that name: leave it alone and try the next name.
    if (why == pc::kFileExists) continue;
    if (why != pc::kOk) return false;
    why = pc::FileClose(handle);
    // The file is ours, so it goes even when the close failed.
    std::uint16_t erased = pc::FileErase(name);
    if (why == pc::kOk) why = erased;
    return why == pc::kOk;
  }
  return false;
}

bool JoinCallerPath(String& path) {
  std::string_view ra;
  if (!pc::GetEnv("RA", ra)) ra = {};
  return JoinPath(path, ra, "lastcall.bbs");
}

void ErrorBeep() {
  pc::Sound(300);
  pc::Delay(300);
  pc::Sound(200);
  pc::Delay(300);
  pc::NoSound();
}
