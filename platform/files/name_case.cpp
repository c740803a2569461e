// Names matched as DOS matches them, without regard to the case of ASCII letters, and the
// listings of directories a short run keeps for that and for FileNamesBeside.
#include "platform/files/name_case.h"

#include <cstring>
#include <string>

#include "platform/files/ascii_case.h"
#include "platform/files/dos_paths.h"
#include "platform/files/file_paths.h"
#include "platform/files/file_system.h"
#include "platform/pc.h"

namespace pc::files {
namespace {

// A directory's names as this process listed them, with its own changes since (see
// KeepDirectoryListings). A directory of more names than fit is listed each time instead.
constexpr int kMaxKeptListings = 4;
constexpr std::size_t kKeptNamesRoom = 16 * 1024;
struct KeptListing {
  bool used = false;
  bool complete = false;  // false: more names than fit, so the directory is listed each time
  std::string directory;  // as DirectoryOf gives it
  std::size_t namesLength = 0;
  char names[kKeptNamesRoom];  // each name followed by its NUL
};

// The listings kept, and whether they are.
struct NameCaseState {
  bool keepListings = false;
  KeptListing kept[kMaxKeptListings];
};
NameCaseState listings;

// ------------------------------------------------------------------ kept listings

KeptListing* SlotOf(std::string_view directory) {
  for (KeptListing& k : listings.kept) {
    if (k.used && k.directory == directory) return &k;
  }
  return nullptr;
}

KeptListing* KeptListingOf(std::string_view directory) {
  KeptListing* k = SlotOf(directory);
  return k != nullptr && k->complete ? k : nullptr;
}

void ForgetListing(KeptListing& k) {
  k.used = false;
  k.complete = false;
  k.directory.clear();
  k.namesLength = 0;
}

// Adds a name; a listing the name does not fit is given up, and the directory listed each time.
void KeepName(KeptListing& k, std::string_view name) {
  if (!k.complete) return;
  if (kKeptNamesRoom - k.namesLength < name.size() + 1) {
    k.complete = false;
    k.namesLength = 0;
    return;
  }
  std::memcpy(k.names + k.namesLength, name.data(), name.size());
  k.names[k.namesLength + name.size()] = '\0';
  k.namesLength += name.size() + 1;
}

void KeepListedName(const char* name, void* context) {
  KeepName(*static_cast<KeptListing*>(context), name);
}

// Each kept name in turn, as the host listed it.
template <typename Visit>
void ForEachKeptName(const KeptListing& k, Visit visit) {
  for (std::size_t at = 0; at < k.namesLength;) {
    const char* name = k.names + at;
    visit(name);
    at += std::strlen(name) + 1;
  }
}

// The directory listed and kept, while listings are kept; nullptr when they are not, when the
// directory cannot be read or when its names do not fit.
KeptListing* ListAndKeep(const char* directory) {
  if (!listings.keepListings) return nullptr;
  if (KeptListing* k = SlotOf(directory)) return k->complete ? k : nullptr;
  for (KeptListing& k : listings.kept) {
    if (k.used) continue;
    k.used = true;
    k.complete = true;
    k.directory = directory;
    k.namesLength = 0;
    if (!fs::ListDirectory(directory, &KeepListedName, &k)) {
      ForgetListing(k);  // unreadable now: asked again next time
      return nullptr;
    }
    return k.complete ? &k : nullptr;
  }
  return nullptr;
}

// The kept listing of the directory `p` is in, if there is one.
KeptListing* KeptListingBeside(const PathBuffer& p) {
  char directory[kMaxPath];
  DirectoryOf(p, directory);
  return KeptListingOf(directory);
}

// ------------------------------------------------------------------ case

struct CaseSearch {
  const char* last;
  std::size_t lastLength;
  char best[kMaxPath];
  bool exact = false;  // the name itself was listed
  bool found = false;
};

void ConsiderName(const char* name, void* context) {
  auto& search = *static_cast<CaseSearch*>(context);
  if (!SameIgnoringAsciiCase(name, std::string_view(search.last, search.lastLength))) return;
  if (std::memcmp(name, search.last, search.lastLength) == 0) search.exact = true;
  if (!search.found || std::strcmp(name, search.best) < 0) {
    std::memcpy(search.best, name, search.lastLength + 1);
    search.found = true;
  }
}

// Calls `visit` with each name but "." and "..".
struct NameVisit {
  NameVisitor visit;
  void* context;
};
void VisitName(const char* name, void* context) {
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
  auto& v = *static_cast<NameVisit*>(context);
  v.visit(name, v.context);
}

void ResetNameCase() {
  ForgetEveryListing();
  listings.keepListings = false;
}
const bool registered = (RegisterStateReset(&ResetNameCase), true);

}  // namespace

bool ListingsKept() { return listings.keepListings; }

bool ListNames(const char* directory, fs::NameVisitor visit, void* context) {
  if (const KeptListing* k = ListAndKeep(directory)) {
    ForEachKeptName(*k, [&](const char* name) { visit(name, context); });
    return true;
  }
  return fs::ListDirectory(directory, visit, context);
}

void NoteNameMade(const PathBuffer& p) {
  KeptListing* k = KeptListingBeside(p);
  if (k == nullptr) return;
  const char* made = p.text + p.lastStart;
  bool listed = false;
  ForEachKeptName(*k, [&](const char* name) { listed = listed || std::strcmp(name, made) == 0; });
  if (!listed) KeepName(*k, made);
}

void NoteNameGone(const PathBuffer& p) {
  KeptListing* k = KeptListingBeside(p);
  if (k == nullptr) return;
  const char* gone = p.text + p.lastStart;
  for (std::size_t at = 0; at < k->namesLength;) {
    std::size_t size = std::strlen(k->names + at) + 1;
    if (std::strcmp(k->names + at, gone) == 0) {
      std::memmove(k->names + at, k->names + at + size, k->namesLength - at - size);
      k->namesLength -= size;
      return;
    }
    at += size;
  }
}

void ForgetListingOf(std::string_view directory) {
  if (KeptListing* k = SlotOf(directory)) ForgetListing(*k);
}

void ForgetEveryListing() {
  for (KeptListing& k : listings.kept) ForgetListing(k);
}

bool MatchLastComponentCase(PathBuffer& p) {
  CaseSearch search;
  search.last = p.text + p.lastStart;
  search.lastLength = p.length - p.lastStart;
  if (search.lastLength == 0) return false;
  bool letters = false;
  for (std::size_t i = 0; i < search.lastLength; ++i) {
    letters = letters || IsAsciiLetter(search.last[i]);
  }
  if (!letters) return false;

  // A host that matches names without regard to case (Windows) has found any variant itself:
  // a kept listing has nothing to add there.
  if (listings.keepListings && kNativePathStyle == PathStyle::Windows) return false;
  char directory[kMaxPath];
  DirectoryOf(p, directory);
  // With listings kept, the listing (made now or before) tells whether the name is there too.
  if (const KeptListing* k = ListAndKeep(directory)) {
    ForEachKeptName(*k, [&](const char* name) { ConsiderName(name, &search); });
  } else {
    if (fs::Inspect(p.text, false, p.info) != kOk) return false;  // let the operation report it
    p.looked = true;
    if (p.info.exists()) return false;  // the exact name wins
    if (!ListNames(directory, &ConsiderName, &search)) return false;
  }
  if (search.exact || !search.found) return false;
  std::memcpy(p.text + p.lastStart, search.best, search.lastLength);
  p.looked = false;  // what was looked at was the name as given, not the variant
  return true;
}

std::uint16_t ResolvePath(std::string_view path, PathBuffer& out) {
  std::uint16_t error = CopyPath(path, out);
  if (error == kOk) MatchLastComponentCase(out);
  return error;
}

}  // namespace pc::files

namespace pc {

using files::PathBuffer;

bool FileFoundName(std::string_view path, String& found) {
  found = path;
  PathBuffer p;
  if (files::ResolvePath(path, p) != kOk) return false;
  // What the case match saw holds unless it is a link, which is looked at through.
  fs::NameInfo info = p.info;
  if (!p.looked || info.kind == fs::NameKind::Link) {
    if (fs::Inspect(p.c_str(), true, info) != kOk) return false;
  }
  if (!info.exists()) return false;
  found = p.view();
  return true;
}

std::uint16_t FileNamesBeside(std::string_view path, NameVisitor visit, void* context) {
  char directory[files::kMaxPath];
  if (std::uint16_t error = files::DirectoryOf(path, directory)) return error;
  files::NameVisit v{visit, context};
  return files::ListNames(directory, &files::VisitName, &v) ? kOk : kPathNotFound;
}

void KeepDirectoryListings() { files::listings.keepListings = true; }

}  // namespace pc
