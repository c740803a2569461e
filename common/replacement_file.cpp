// Safe replacement: a temporary file beside the target (beside the file a link names), flushed and
// renamed over it on commit, with the old file's access. Every replacement still active when the
// program ends through the run-time is abandoned by an exit procedure; what a killed run left is
// removed by the next one, which waits for any other run in that directory to finish first.
#include "common/replacement_file.h"

#include "platform/pc.h"

namespace {

constexpr int kMaxActiveReplacements = 4;
// How long a run waits for another one on the same directory (a run takes milliseconds).
constexpr std::uint16_t kOtherRunWaitMs = 10000;

// Copies of what an abandon needs, so that the exit procedure never reaches into a record the
// program may no longer have.
struct ActiveReplacement {
  bool used = false;
  pc::FileHandle handle = pc::kNoFile;
  String temporary;
};

// The replacements not yet committed or abandoned, and the count that names temporaries.
struct ReplacementState {
  ActiveReplacement active[kMaxActiveReplacements];
  unsigned temporaryCounter = 0;
};
ReplacementState replacements;

void ResetReplacements() { replacements = ReplacementState{}; }
const bool registered = (pc::RegisterStateReset(&ResetReplacements), true);

void AbandonEveryActiveReplacement() {
  for (ActiveReplacement& a : replacements.active) {
    if (!a.used) continue;
    a.used = false;
    if (a.handle != pc::kNoFile) pc::FileClose(a.handle);
    pc::FileErase(a.temporary);
  }
  pc::ReleaseDirectories();
}

ActiveReplacement* FreeSlot() {
  for (ActiveReplacement& a : replacements.active) {
    if (!a.used) return &a;
  }
  return nullptr;
}

// The active slot of a replacement: the one with its handle and its temporary name.
ActiveReplacement* FindActive(const ReplacementFile& file) {
  for (ActiveReplacement& a : replacements.active) {
    if (a.used && a.handle == file.handle && a.temporary == file.temporary.view()) return &a;
  }
  return nullptr;
}

void Forget(const ReplacementFile& file) {
  if (ActiveReplacement* a = FindActive(file)) a->used = false;
}

// The directories are held while a replacement is under way there: once none is, the next run
// may go on (and the lock files go).
void LetGoWhenIdle() {
  for (const ActiveReplacement& a : replacements.active) {
    if (a.used) return;
  }
  pc::ReleaseDirectories();
}

bool SameDirectory(std::string_view a, std::string_view b) {
  return pc::DirectoryPart(a) == pc::DirectoryPart(b);
}

// "<dir>/.<name>.<n>.tmp", or the first shorter form that still fits a text beside a long
// target: ".quorl.<n>.tmp", ".<n>.tmp", ".<n>".
bool MakeTemporaryName(std::string_view directory, std::string_view name, unsigned n, String& out) {
  constexpr std::size_t kLongestName = 200;  // leaves room within a 255-byte component
  Text<20> number = DecimalText(n);
  struct Form {
    std::string_view stem;
    bool suffix;
  };
  const Form forms[] = {{name.size() > kLongestName ? "quorl" : name, true},
                        {"quorl", true},
                        {"", true},
                        {"", false}};
  for (const Form& form : forms) {
    std::size_t length =
        1 + (form.stem.empty() ? 0 : form.stem.size() + 1) + number.size() + (form.suffix ? 4 : 0);
    if (directory.size() + length > String::capacity()) continue;
    out.clear();
    out += directory;
    out += '.';
    if (!form.stem.empty()) {
      out += form.stem;
      out += '.';
    }
    out += number.view();
    if (form.suffix) out += ".tmp";
    return true;
  }
  return false;
}

struct TemporarySearch {
  std::string_view directory;  // with its final slash, or empty
  std::string_view name;
};

bool IsOwnActiveTemporary(std::string_view path) {
  for (const ActiveReplacement& a : replacements.active) {
    if (a.used && a.temporary == path) return true;
  }
  return false;
}

// `candidate` is one of the names MakeTemporaryName gives beside the search's target.
bool IsTemporaryName(const TemporarySearch& search, std::string_view candidate) {
  std::string_view rest = candidate;
  if (rest.size() > 4 && rest.substr(rest.size() - 4) == ".tmp") rest.remove_suffix(4);
  std::size_t digits = 0;
  while (digits < rest.size() && rest[rest.size() - 1 - digits] >= '0' &&
         rest[rest.size() - 1 - digits] <= '9') {
    ++digits;
  }
  if (digits == 0 || digits > 9) return false;
  unsigned n = 0;
  for (char c : rest.substr(rest.size() - digits)) n = n * 10 + static_cast<unsigned>(c - '0');
  String expected;
  if (!MakeTemporaryName(search.directory, search.name, n, expected)) return false;
  return expected.view().substr(search.directory.size()) == candidate;
}

// A temporary no open file holds is what a run that died left: nothing will ever use it. The
// caller holds the directory, so no other run is making one meanwhile.
void EraseIfAbandoned(std::string_view candidate, void* context) {
  const auto& search = *static_cast<const TemporarySearch*>(context);
  if (!IsTemporaryName(search, candidate)) return;
  String path(search.directory);
  path.Append(candidate);
  if (path.size() != search.directory.size() + candidate.size()) return;
  if (IsOwnActiveTemporary(path)) return;
  pc::FileHandle handle = pc::kNoFile;
  if (pc::FileOpen(path, handle) != pc::kOk) return;
  bool held = pc::FileHold(handle) != pc::kOk;
  pc::FileClose(handle);
  if (!held) pc::FileErase(path);
}

// The temporary file of a replacement of `target`, whose directory this process holds.
std::uint16_t CreateTemporary(ReplacementFile& file, std::string_view target) {
  ActiveReplacement* slot = FreeSlot();
  if (slot == nullptr) return pc::kTooManyOpenFiles;
  // Registered on every begin: the run-time forgets its exit procedures when a machine is
  // reset, and AddExitHandler adds each procedure only once.
  pc::AddExitHandler(&AbandonEveryActiveReplacement);

  std::string_view directory = pc::DirectoryPart(target);
  std::string_view name = target.substr(directory.size());

  // What runs that died left beside the target goes, now that no other run is at work here.
  TemporarySearch search{directory, name};
  pc::FileNamesBeside(target, &EraseIfAbandoned, &search);
  constexpr int kAttempts = 1000;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    String temporary;
    if (!MakeTemporaryName(directory, name, ++replacements.temporaryCounter, temporary)) {
      return pc::kPathNotFound;
    }
    pc::FileHandle handle = pc::kNoFile;
    std::uint16_t error = pc::FileCreateNew(temporary, handle);
    if (error == pc::kFileExists) continue;
    if (error != pc::kOk) return error;
    // Held while in use, so that no other run takes it for abandoned; with the old file's
    // permission bits, owner and group.
    error = pc::FileHold(handle);
    if (error == pc::kOk) error = pc::FileTakeAccess(handle, target);
    if (error != pc::kOk) {
      pc::FileClose(handle);
      pc::FileErase(temporary);
      return error;
    }

    slot->used = true;
    slot->handle = handle;
    slot->temporary = temporary;
    file.handle = handle;
    file.target = target;
    file.temporary = temporary;
    file.active = true;
    return pc::kOk;
  }
  return pc::kAccessDenied;
}

// ------------------------------------------------------------------ a commit's phases

// The replacements a commit puts in place, in the order given.
struct Commit {
  ReplacementFile* const* files;
  int count;
};

// The first failure of a commit and the index of its file; 0 and 0 while there is none.
struct CommitFailure {
  std::uint16_t error = pc::kOk;
  int file = 0;
  bool failed() const { return error != pc::kOk; }
  void Note(std::uint16_t e, int i) {
    if (failed() || e == pc::kOk) return;
    error = e;
    file = i;
  }
};

// What each target held before the commit: a second name for it (`kept`), or known to have
// had no file (`absent`); neither where the file system has no second names.
struct PreviousContents {
  String name[kMaxActiveReplacements];
  bool kept[kMaxActiveReplacements] = {};
  bool absent[kMaxActiveReplacements] = {};
};

// Every temporary file is flushed and closed, each whatever the others did, so that a failure
// is known before any target is touched.
void CloseAll(const Commit& commit, CommitFailure& failure) {
  for (int i = 0; i < commit.count; ++i) failure.Note(CloseReplacement(*commit.files[i]), i);
}

// A target another program holds so (a node showing the bulletin, on Windows) refuses its
// rename, and the second name its old content would get could not go again while it is held:
// nothing is begun then.
void RefuseTargetsInUse(const Commit& commit, CommitFailure& failure) {
  for (int i = 0; i < commit.count && !failure.failed(); ++i) {
    if (pc::FileInUse(commit.files[i]->target)) failure.Note(pc::kAccessDenied, i);
  }
}

// The previous content of every target but the last stays reachable under a second name until
// the last rename has worked.
void KeepPreviousContents(const Commit& commit, PreviousContents& previous) {
  for (int i = 0; i + 1 < commit.count; ++i) {
    std::string_view target = commit.files[i]->target;
    std::string_view directory = pc::DirectoryPart(target);
    std::string_view name = target.substr(directory.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (!MakeTemporaryName(directory, name, ++replacements.temporaryCounter, previous.name[i])) {
        break;
      }
      std::uint16_t linked = pc::FileLink(target, previous.name[i]);
      if (linked == pc::kFileExists) continue;
      previous.kept[i] = linked == pc::kOk;
      previous.absent[i] = linked == pc::kFileNotFound;
      break;
    }
  }
}

// Each temporary file over its target, in order, up to the first that fails. Returns how many
// were renamed.
int RenameInTurn(const Commit& commit, CommitFailure& failure) {
  int renamed = 0;
  for (; renamed < commit.count; ++renamed) {
    const ReplacementFile& file = *commit.files[renamed];
    std::uint16_t error = pc::FileRename(file.temporary, file.target);
    if (error != pc::kOk) {
      failure.Note(error, renamed);
      break;
    }
  }
  return renamed;
}

// After a failure, the targets already renamed over get their previous content back, last
// first, or go again if they had none. Without a second name (a file system without them) the
// new content is better left in place than nothing at all.
void PutBack(const Commit& commit, int renamed, PreviousContents& previous) {
  for (int i = renamed - 1; i >= 0; --i) {
    std::string_view target = commit.files[i]->target;
    if (previous.kept[i]) {
      if (pc::FileRename(previous.name[i], target) == pc::kOk) previous.kept[i] = false;
    } else if (previous.absent[i]) {
      pc::FileErase(target);
    }
  }
}

// Every replacement is over: the second names go, the slots are free, and the temporary files
// not renamed are erased.
void ForgetAndErase(const Commit& commit, int renamed, const PreviousContents& previous) {
  for (int i = 0; i < commit.count; ++i) {
    ReplacementFile& file = *commit.files[i];
    if (previous.kept[i]) pc::FileErase(previous.name[i]);
    Forget(file);
    file.active = false;
    if (i >= renamed) pc::FileErase(file.temporary);
  }
}

// The renames on the disk too, each directory once. The new files stand either way, so a
// directory that cannot be flushed is no failure of the replacement.
void FlushDirectories(const Commit& commit) {
  for (int i = 0; i < commit.count; ++i) {
    bool flushed = false;
    for (int j = 0; j < i; ++j) {
      flushed = flushed || SameDirectory(commit.files[j]->target, commit.files[i]->target);
    }
    if (!flushed) pc::FileFlushDirectory(commit.files[i]->target);
  }
}

}  // namespace

std::uint16_t BeginReplacement(ReplacementFile& file, std::string_view target,
                               pc::ForeignName* foreign) {
  if (file.active) AbandonReplacement(file);
  file.handle = pc::kNoFile;
  file.temporary.clear();
  file.target.clear();
  if (target.empty()) return pc::kFileNotFound;
  if (target.size() > String::capacity()) return pc::kPathNotFound;
  // A link stays a link: the file it names is the one replaced (a missing one is made). Only a
  // link of this user's or root's is followed; what is no file is never renamed over.
  String finalName;
  if (std::uint16_t error = pc::CheckReplaceable(target, nullptr, &finalName, foreign)) {
    return error;
  }
  target = finalName;
  // One run at a time in the directory, so that a pair is always one run's.
  if (std::uint16_t error = pc::DirectoryHold(target, kOtherRunWaitMs, foreign)) return error;
  std::uint16_t error = CreateTemporary(file, target);
  if (error != pc::kOk) LetGoWhenIdle();  // a refused begin holds no directory
  return error;
}

std::uint16_t WriteReplacement(ReplacementFile& file, const void* bytes, std::size_t count) {
  if (!file.active) return pc::kFileNotOpen;
  std::size_t written = 0;
  std::uint16_t error = pc::FileWrite(file.handle, bytes, count, written);
  if (error == pc::kOk && written < count) error = pc::kDiskWriteError;
  return error;
}

std::uint16_t CloseReplacement(ReplacementFile& file) {
  if (!file.active) return pc::kFileNotOpen;
  if (file.handle == pc::kNoFile) return pc::kOk;
  // The handle is given back even when the close fails: no one may close it again later.
  if (ActiveReplacement* a = FindActive(file)) a->handle = pc::kNoFile;
  // On the disk before any rename can show it: after a power cut the name holds the old
  // content or the new, never an empty file.
  std::uint16_t error = pc::FileFlush(file.handle);
  std::uint16_t closed = pc::FileClose(file.handle);
  if (error == pc::kOk) error = closed;
  file.handle = pc::kNoFile;
  return error;
}

std::uint16_t CommitReplacement(ReplacementFile& file) {
  ReplacementFile* one = &file;
  return CommitReplacements(&one, 1);
}

std::uint16_t CommitReplacements(ReplacementFile* const* files, int count, int* failedFile) {
  if (failedFile != nullptr) *failedFile = 0;
  if (count < 1 || count > kMaxActiveReplacements) return pc::kInvalidHandle;
  for (int i = 0; i < count; ++i) {
    if (!files[i]->active) return pc::kFileNotOpen;
  }
  const Commit commit = {files, count};
  CommitFailure failure;
  CloseAll(commit, failure);
  if (!failure.failed()) RefuseTargetsInUse(commit, failure);
  PreviousContents previous;
  if (!failure.failed()) KeepPreviousContents(commit, previous);
  const int renamed = failure.failed() ? 0 : RenameInTurn(commit, failure);
  if (failure.failed()) PutBack(commit, renamed, previous);
  ForgetAndErase(commit, renamed, previous);
  if (!failure.failed()) FlushDirectories(commit);
  LetGoWhenIdle();
  if (failedFile != nullptr) *failedFile = failure.file;
  return failure.error;
}

void AbandonReplacement(ReplacementFile& file) {
  if (!file.active) return;
  Forget(file);
  file.active = false;
  if (file.handle != pc::kNoFile) pc::FileClose(file.handle);
  file.handle = pc::kNoFile;
  pc::FileErase(file.temporary);
  LetGoWhenIdle();
}
