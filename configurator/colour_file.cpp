// Which QUORL.CFG QUORLCFG edits and saves, read and checked before the screen starts, so that
// no colour is ever typed for a file that cannot be saved.
#include "configurator/colour_file.h"

#include <initializer_list>

#include "common/configuration_lookup.h"
#include "common/file_probes.h"
#include "common/program_options.h"
#include "platform/pc.h"

ColourFileChoice ColourFile;

namespace {

void ResetColourFile() { ColourFile = ColourFileChoice{}; }
const bool registered = (pc::RegisterStateReset(&ResetColourFile), true);

constexpr std::string_view kFileName = "QUORL.CFG";

[[noreturn]] void Refuse(std::initializer_list<std::string_view> pieces) {
  ErrorLine line;
  for (std::string_view piece : pieces) line.Add(piece);
  pc::StartFailureAndEnd(line.Ended());
}

bool IsAbsolute(std::string_view path) {
  if (!path.empty() && pc::IsPathSeparator(path[0])) return true;
  // A drive on Windows ("C:\..."; "C:name" too, which names the drive's own directory).
  return path.size() >= 2 && path[1] == ':' && pc::PathSeparator() == '\\';
}

// Takes a leading "./" or "../" (or a lone "." or "..") off `path`; true for "..".
bool TakeDotStep(std::string_view& path, bool& up) {
  std::size_t dots = path.substr(0, 2) == ".." ? 2 : path.substr(0, 1) == "." ? 1 : 0;
  if (dots == 0 || (path.size() > dots && !pc::IsPathSeparator(path[dots]))) return false;
  up = dots == 2;
  path.remove_prefix(path.size() > dots ? dots + 1 : dots);
  return true;
}

// `path` in full: a relative one after the current directory (or as it is, should that not be
// known). Its leading "./" and "../" are taken against the current directory, which has no
// links in it, so that the directory shown is the one meant.
String InFull(std::string_view path) {
  if (IsAbsolute(path)) return String(path);
  String full;
  if (pc::CurrentDirectory(full) != pc::kOk || full.empty()) return String(path);
  bool up = false;
  while (TakeDotStep(path, up)) {
    if (!up) continue;
    std::size_t parent = pc::DirectoryPartLength(full.view().substr(0, full.size() - 1));
    // The root (and a drive's root) has no parent.
    if (parent > 0 && full.size() > 1 && !(full.size() == 3 && full[1] == ':')) {
      full.Truncate(parent > 1 && full[parent - 2] != ':' ? parent - 1 : parent);
    }
  }
  if (!path.empty() && !pc::IsPathSeparator(full.back())) full += pc::PathSeparator();
  full += path;
  return full;
}

// The directory `path` is in, in full, as a sysop would type it: no separator at its end but
// the root's.
String DirectoryInFull(std::string_view path) {
  String directory = InFull(pc::DirectoryPart(path));
  if (directory.size() > 1 && pc::IsPathSeparator(directory.back()) &&
      directory[directory.size() - 2] != ':') {
    directory.Truncate(directory.size() - 1);
  }
  // A current directory that is gone has no name left to show.
  if (directory.empty()) directory = ".";
  return directory;
}

// Whether a new file can be made beside `finalName`, as the save's temporary file will be: one
// is made and removed again. It is named as the save names its temporaries, so that one a
// killed run left is removed by the next save.
std::uint16_t DirectoryTakesFiles(std::string_view finalName) {
  std::string_view directory = pc::DirectoryPart(finalName);
  std::string_view name = finalName.substr(directory.size());
  if (name.size() > 200) name = "quorl";
  if (directory.size() + name.size() + 7 > String::capacity()) return pc::kPathNotFound;
  String probe(directory);
  probe += '.';
  probe += name;
  probe += ".0.tmp";
  pc::FileHandle handle = pc::kNoFile;
  std::uint16_t error = pc::FileCreateNew(probe, handle);
  // Another run's probe at this very moment: that directory takes files.
  if (error == pc::kFileExists) return pc::kOk;
  if (error != pc::kOk) return error;
  pc::FileClose(handle);
  pc::FileErase(probe);
  return pc::kOk;
}

// "<link> is a link that user <owner> made", the link as "it" when it is `path` itself.
String LinkReason(const pc::ForeignName& link, std::string_view path) {
  String reason;
  if (link.path.view() == path) {
    reason = "it";
  } else {
    reason = InFull(link.path);
  }
  reason += " is a link that user ";
  reason += link.owner;
  reason += " made";
  return reason;
}

// What CheckReplaceable refused, in a few words, where the error number alone would only say
// "permission denied".
String RefusalReason(pc::ReplaceRefusal why, const pc::ForeignName& link, std::string_view path) {
  switch (why) {
    case pc::ReplaceRefusal::Directory:
      return String("it is a directory");
    case pc::ReplaceRefusal::ReadOnly:
      return String("it is read-only");
    case pc::ReplaceRefusal::NotAFile:
      return String("it is no ordinary file");
    case pc::ReplaceRefusal::UntrustedLink:
      return LinkReason(link, path);
    case pc::ReplaceRefusal::None:
    case pc::ReplaceRefusal::MissingDirectory:
      break;
  }
  return {};
}

// Whether `path` can be replaced as a save replaces it: the file itself (a link to one, the same
// rules as the save), a new file in its directory and the directory's lock. `directory` is where
// that was tried; `reason` says why not, in a few words; `why` what CheckReplaceable said.
std::uint16_t CheckSavable(std::string_view path, String& directory, String& reason,
                           pc::ReplaceRefusal& why) {
  why = pc::ReplaceRefusal::None;
  pc::ForeignName foreign;
  std::uint16_t error = pc::CheckReplaceable(path, &why, nullptr, &foreign);
  String finalName(path);
  if (error == pc::kOk) error = pc::FileFinalName(path, finalName);
  directory = DirectoryInFull(error == pc::kOk ? finalName.view() : path);
  if (error == pc::kOk) error = DirectoryTakesFiles(finalName);
  reason = RefusalReason(why, foreign, path);
  if (error == pc::kOk && pc::CheckDirectoryHold(finalName, foreign) != pc::kOk) {
    error = pc::kAccessDenied;
    reason = "the lock file ";
    reason += InFull(foreign.path);
    reason += " of user ";
    reason += foreign.owner;
    reason += " is in the way";
  }
  if (reason.empty()) reason = FileErrorReason(error).view();
  return error;
}

void Load(ColourFileChoice& choice) {
  std::uint64_t size = 0;
  String shown = InFull(choice.path);
  pc::ForeignName link;
  if (std::uint16_t error = LoadReportColours(choice.path, choice.colours, size, &link)) {
    String reason(FileErrorReason(error));
    pc::ReplaceRefusal why = pc::ReplaceRefusal::None;
    if (link.found()) {
      reason = LinkReason(link, choice.path);
    } else if (pc::CheckReplaceable(choice.path, &why) != pc::kOk &&
               (why == pc::ReplaceRefusal::Directory || why == pc::ReplaceRefusal::NotAFile)) {
      reason = "it is no ordinary file";
    }
    Refuse({"QUORLCFG cannot read ", shown, ": ", reason});
  }
  if (size != kReportColoursBytes) {
    choice.colours = kDefaultReportColours;
    Refuse({"QUORLCFG cannot edit ", shown, ": it holds ",
            DecimalText(static_cast<std::int64_t>(size)), size == 1 ? " byte" : " bytes",
            ", a colour file exactly 18"});
  }
  choice.loaded = true;
}

// The file --edit works on, and whether there is one to read.
bool PickEditedFile(ColourFileChoice& choice) {
  int parameters = ParameterCount();
  if (parameters > 1 || (parameters == 1 && Parameter(1).empty())) {
    pc::UsageErrorAndEnd("QUORLCFG: --edit takes one file name at most; see QUORLCFG --help\n");
  }
  String found;
  if (parameters == 1) {
    std::string_view named = Parameter(1);
    if (named.size() > String::capacity()) {
      Refuse({"QUORLCFG cannot read ", named.substr(0, 200), "...: the name is too long"});
    }
    bool exists = pc::FileFoundName(named, found);
    choice.path = exists ? found.view() : named;
    return exists;
  }
  if (pc::FileFoundName(kFileName, found)) {
    choice.path = found;
    return true;
  }
  found = FindConfiguration();
  if (!found.empty()) {
    choice.path = found;
    return true;
  }
  choice.path = kFileName;
  return false;
}

}  // namespace

std::string_view TakeEditOption(std::string_view) {
  ColourFile.edit = true;
  return {};
}

void ChooseColourFile() {
  ColourFileChoice& choice = ColourFile;
  if (choice.edit && PickEditedFile(choice)) Load(choice);

  String directory, reason;
  pc::ReplaceRefusal why = pc::ReplaceRefusal::None;
  if (CheckSavable(choice.path, directory, reason, why) != pc::kOk) {
    std::string_view name = choice.path.view().substr(pc::DirectoryPartLength(choice.path));
    std::string_view advice = choice.edit
                                  ? "; run it as the file's owner, or edit a file you may write"
                                  : "; run it where you may write, or as the file's owner";
#ifdef _WIN32
    // Windows keeps a read-only file so for its owner too: only clearing the attribute helps.
    if (why == pc::ReplaceRefusal::ReadOnly) {
      advice = choice.edit ? "; clear its read-only attribute (attrib -r), or edit another file"
                           : "; clear its read-only attribute (attrib -r), or run it elsewhere";
    }
#endif
    Refuse({"QUORLCFG cannot write ", name, " in ", directory, ": ", reason, advice});
  }
  choice.shownPath = pc::HostTextToCodePage(InFull(choice.path));
}
