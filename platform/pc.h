// The stand-in PC: the DOS, BIOS and hardware services the programs call, named after them.
// Nothing above this layer touches the operating system, the terminal or the console. Two seams
// lie behind it. The screen, keys, mouse, speaker and host answer through a Machine (machine.h),
// one of three: the terminal machine (a Linux terminal, platform/terminal/), the Windows console
// machine (platform/windows/) and the scripted machine the tests drive (scripted.h). The DOS
// files are the file layer's (platform/files/), the same under every machine, over the host's
// file system (files/file_system.h, one implementation per OS beside it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace pc {

// ---------------------------------------------------------------- text screen and BIOS video
constexpr int kScreenColumns = 80;
constexpr int kRowBytes = kScreenColumns * 2;
constexpr int kMaxRows = 255;  // cells beyond the screen's rows exist but are never shown

// Video memory: cells of character byte then attribute byte, 80 to a row. Both the mono
// (B000h) and the colour (B800h) segment land here; there is one screen.
std::uint8_t* VideoMemory(std::uint16_t segment);
std::size_t VideoMemoryBytes();
int TextRows();  // rows of the text screen, fixed at start-up

std::uint8_t GetVideoMode();           // int 10h AH=0Fh
void SetVideoMode(std::uint8_t mode);  // int 10h AH=00h: also clears the screen
std::uint8_t ActiveDisplayPage();      // int 10h AH=0Fh, BH

// Adapter probes, each answering the register its caller tests.
std::uint8_t VideoStateSizeQuery();   // AX=1C00h CX=0007h -> AL (1Ch on a VGA)
std::uint8_t VideoAddressingQuery();  // AX=1200h BL=32h  -> AL (12h on a VGA)
std::uint16_t EgaInformationQuery();  // AH=12h BL=10h CX=FFFFh -> CX (changed on an EGA)

void SetCursorType(std::uint8_t start, std::uint8_t end);  // int 10h AH=01h, CH and CL as given
void SetCursorPosition(std::uint8_t page, std::uint8_t column0, std::uint8_t row0);  // AH=02h
// AH=03h: DL, DH and the raw CH, CL of the cursor type.
void GetCursorPosition(std::uint8_t page, std::uint8_t& column0, std::uint8_t& row0,
                       std::uint8_t& start, std::uint8_t& end);

// The program needs a terminal of at least `columns` x `rows` cells. While it is smaller, the
// machine shows instead of the screen the one line `notice` writes for the real size (at most
// `capacity` bytes, ASCII; it returns the length), takes no key but Ctrl-C, and shows the whole
// screen again once the terminal is big enough. Without this call a smaller terminal shows what
// fits, following the cursor.
using SizeNotice = std::size_t (*)(int columns, int rows, char* text, std::size_t capacity);
void RequireTerminalSize(int columns, int rows, SizeNotice notice);

std::uint8_t ReadPort(std::uint16_t port);  // only the CGA status port 3DAh is answered
void DisableInterrupts();
void EnableInterrupts();

// ---------------------------------------------------------------- console (the run-time's text
// output) Console output goes to the same cells at the BIOS cursor, in the current text attribute.
// CR, LF, BS and BEL act as on a teletype; a line end on the last row scrolls the screen.
void ConsoleClearScreen();                // blanks in the current attribute, cursor to 1,1
void ConsoleGotoXY(int column, int row);  // 1-based
int ConsoleWhereX();
int ConsoleWhereY();
void ConsoleClearToEol();
void ConsoleTextColour(std::uint8_t colour);      // 0..15, 16..31 blinking
void ConsoleTextBackground(std::uint8_t colour);  // 0..7
void ConsoleWrite(std::string_view text);
// Every byte as the character it shows, the control codes too (as ESC always is): nothing beeps
// or moves the cursor but the writing itself. For names from outside, such as paths.
void ConsoleWriteGlyphs(std::string_view text);
void ConsoleWriteLine(std::string_view text = {});  // text, then CR LF

// ---------------------------------------------------------------- keyboard (int 16h)
bool KeyWaiting();           // AH=01h
std::uint8_t ReadKeyByte();  // AH=00h, one byte a call: the character, or 0 and then the scan code
// A key-waiting loop with nothing to do between its passes gives up the processor, as a DOS
// program under a multitasker releases its time slice (int 2Fh AX=1680h): back once a key, the
// mouse, a break or an end may have news, at once when there is some already.
void WaitForInput();

// ---------------------------------------------------------------- mouse driver (int 33h)
bool MouseVectorInstalled();  // vector at 0000:00CC not nil and not pointing at an IRET
std::uint16_t MouseReset();   // function 0: AX (0 = no driver)
void MouseStatus(std::uint16_t& buttons, std::uint16_t& x, std::uint16_t& y);  // function 3
void MouseSetPosition(std::uint16_t x, std::uint16_t y);                       // function 4
std::uint16_t MousePressCount(std::uint16_t button);                           // function 5

// ---------------------------------------------------------------- PC speaker and timing
void Sound(std::uint16_t hertz);
void NoSound();
void Delay(std::uint16_t milliseconds);

// ---------------------------------------------------------------- DOS and its neighbours
void DosVersion(std::uint8_t& major, std::uint8_t& minor);                 // int 21h AH=30h
void WindowsQuery(std::uint8_t& al, std::uint8_t& ah);                     // int 2Fh AX=1600h
void DesqviewQuery(std::uint8_t& al, std::uint8_t& bh, std::uint8_t& bl);  // int 21h AX=2B01h
// int 21h AH=2Ah and 2Ch: the date and the time of day, local, with the offset from UTC that the
// host keeps (DOS knew none: 0 there).
struct DateTime {
  std::uint16_t year;
  std::uint8_t month, day, hour, minute, second;
  std::int16_t utcOffsetMinutes;
};
DateTime LocalDateTime();
// The host system when there is no DOS underneath (empty name on a DOS machine).
std::string_view HostSystemName();
void HostSystemVersion(std::uint8_t& major, std::uint8_t& minor);

// The arguments after the program's name, as the machine hands them over; which of them are
// options and which parameters is the programs' own business (common/program_options.h).
int ParamCount();
std::string_view ParamStr(int index);  // 1..ParamCount(); anything else gives the empty text
// Writes the text to standard output and ends with exit code 0 before the screen was ever
// shown: the terminal is not touched. For the usage and version texts.
[[noreturn]] void PrintAndEnd(std::string_view text);
// The status a refused command line ends with: EX_USAGE of the BSD exit statuses, apart from the
// run-time error numbers (2 is "file not found" there).
constexpr std::uint8_t kUsageErrorExitCode = 64;
// The same on standard error, ending with kUsageErrorExitCode: for a command line the program
// refuses.
[[noreturn]] void UsageErrorAndEnd(std::string_view text);
// The same on standard error, ending with exit code 1: for work the program finds it cannot do
// before it starts (a file it may not write), so that nothing is typed in vain.
[[noreturn]] void StartFailureAndEnd(std::string_view text);
// A text from outside (an argument, a name) as a line on standard error shows it: each control
// code as "?", so that what was typed cannot steer the terminal or console the line reaches: C0
// and DEL always; U+0080-U+009F where that takes UTF-8 (and every byte that is no UTF-8 there),
// the bytes 80h-9Fh where it takes an 8-bit set other than code page 437 (whose 80h-9Fh are
// letters). Whole characters go to `out` while they fit in `room`; returns the bytes written.
std::size_t ShowOutsideText(std::string_view text, char* out, std::size_t room);
// One line on standard error (the text ends with its line end), in one write, when it happens:
// for a program that tells its problems there as they come (a journal's lines).
void WriteStandardError(std::string_view line);
// From now on the console shows and logs nothing: no screen on the terminal or in the console
// window (it is left as it was found), no log on standard output, no tone. Before anything is
// shown, for a program that says what it must on standard error instead.
void SilenceConsole();
bool GetEnv(std::string_view name, std::string_view& value);  // false when unset
std::string_view ProgramPath();  // the running program's full path, as DOS 3+ records it

// ---------------------------------------------------------------- paths
// As the file system at hand names things: '\' and '/' with drive letters on Windows, '/' on Linux.
char PathSeparator();          // the one a directory gets appended ('\' on Windows)
bool IsPathSeparator(char c);  // '\' or '/' on Windows, '/' on Linux
// Up to and including the last separator, or a drive alone ("C:LC" gives 2); 0 when none.
std::size_t DirectoryPartLength(std::string_view path);
inline std::string_view DirectoryPart(std::string_view path) {
  return path.substr(0, DirectoryPartLength(path));
}
// The last component is a device, not a file (CON, NUL, COM1.ANS, COM¹, ... on Windows; none on
// Linux).
bool IsDeviceName(std::string_view path);
// The last component holds a character no file name may have (* ? < > | " or a control byte on
// Windows; none on Linux, where only NUL cannot be named).
bool HasReservedCharacter(std::string_view path);

// ---------------------------------------------------------------- DOS files
// Every call returns a DOS error number, 0 for success. FileRead at the end of a file is no
// error: it gives fewer bytes (the caller reports a short read as 100); FileWrite that cannot
// write every byte (a full disk) returns 101 with `written` saying how many went out. The last
// component of a path is matched without regard to case (an exact match wins). A file without any
// write permission bit counts as read-only and cannot be opened, whoever runs the program.
enum DosError : std::uint16_t {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kFileExists = 80,
  kDiskReadError = 100,   // the run-time's short read
  kDiskWriteError = 101,  // the run-time's short write or full disk
  kFileNotOpen = 103,
  kWriteProtected = 150,  // critical error 0; 150 + code in general
  kDriveNotReady = 152,
};

// A name another user made that the file layer does not go through, for the message that names
// it: a symbolic link (at the end of a path the programs read or replace, or among its
// directories) whose owner is neither the user who runs the program nor root, or what stands
// under a directory's lock file's name.
struct ForeignName {
  String path;   // as the path led to it
  String owner;  // the owner's name, or number where the system lists no name
  bool found() const { return !path.empty(); }
};

using FileHandle = int;  // 0 is never a valid handle
constexpr FileHandle kNoFile = 0;

std::uint16_t FileCreate(std::string_view path, FileHandle& handle);     // create or truncate
std::uint16_t FileCreateNew(std::string_view path, FileHandle& handle);  // 80 when it exists
std::uint16_t FileOpen(std::string_view path, FileHandle& handle);       // existing, read+write
// Existing, for reading only: a read-only file opens too, where the user may read it. `found`
// gets the path under the name opened (as FileFoundName gives it). Every file the programs read
// is opened so, through links the user who runs the program or root made only (each link of the
// path, among its directories too): 5 at any other, with that link in `foreign` when given.
std::uint16_t FileOpenRead(std::string_view path, FileHandle& handle);
std::uint16_t FileOpenRead(std::string_view path, FileHandle& handle, String& found,
                           ForeignName* foreign = nullptr);
std::uint16_t FileRead(FileHandle handle, void* buffer, std::size_t count, std::size_t& got);
std::uint16_t FileWrite(FileHandle handle, const void* buffer, std::size_t count,
                        std::size_t& written);
std::uint16_t FileSize(FileHandle handle, std::uint64_t& size);
std::uint16_t FilePosition(FileHandle handle, std::uint64_t& position);
// int 21h AH=42h AL=0: the next read or write at `position` from the start.
std::uint16_t FileSeek(FileHandle handle, std::uint64_t position);
// int 21h AX=5700h, finer: the open file's size and the time it was last changed, in
// nanoseconds since 1970 on the host's clock (a file on a share: the server's), and that clock
// now as this host has it.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const FileStamp&) const = default;
};
std::uint16_t FileStampOf(FileHandle handle, FileStamp& stamp);
std::int64_t FileClockNow();

// Replacing a file as the sysop made it. Each of these takes the path of a file; the directory
// ones act on the directory that holds it.
// The name a write to `path` lands on: every symbolic link of the path followed, among its
// directories as at its end (at most 16, else 3), the last component of `path` matched as the
// other calls match it; a link to nothing gives its target. A path without links is given back
// as it is. Only links the user who runs the program or root made are followed: 5 at any other.
std::uint16_t FileFinalName(std::string_view path, String& name);
// Why a name cannot be replaced, for a caller that words its own refusal.
enum class ReplaceRefusal : std::uint8_t {
  None,
  MissingDirectory,  // 3: a directory on the way is missing
  Directory,         // 5
  ReadOnly,          // 5: no write permission bit, whoever runs the program
  NotAFile,          // 5: a device, a FIFO or a socket, or a name no file can have (Windows)
  UntrustedLink,     // 5: it, a link of its chain or one among its directories is another user's
};

// The one check of whether replacing `path` by a renamed file can be done and should be, made
// before anything is written: without opening or creating anything and without asking the
// fault hook. The last component is matched as the other operations match it; symbolic links
// are followed as a replacement follows them, only those the user who runs the program or root
// made (each link of a chain, and each link among the directories: `foreign` names the one
// refused). 0 when there is no such file in an existing directory, or the
// name (or the file its links lead to) is an ordinary file with a write permission bit; 5 at a
// link another user made, for a directory, for a read-only file and for what is no file at all;
// 3 when a directory on the way is missing or the links loop; 2 for the empty name. `why`, when
// given, tells which. `finalName`, when given, gets the name a write lands on (FileFinalName's)
// and is itself checked: one call for a replacement's begin.
std::uint16_t CheckReplaceable(std::string_view path, ReplaceRefusal* why = nullptr,
                               String* finalName = nullptr, ForeignName* foreign = nullptr);

// What a write to `path` lands on, for telling whether two names are one file: the directory
// it is in by identity (its device and inode, or volume and index), and its name as the
// directory matches it (the case of an existing name; on Windows an existing file's long name
// for its short one, and a name without the dots and spaces at its end, as Windows stores it).
struct FileTargetIdentity {
  std::uint64_t device = 0, node = 0;
  bool known = false;  // false: the directory is not there (or another user's link leads to it)
  String name;         // known: the last component; else the path as given
};
FileTargetIdentity IdentifyFileTarget(std::string_view path);
bool SameFileTarget(const FileTargetIdentity& a, const FileTargetIdentity& b);
// The lock file DirectoryHold takes in the directory of a target (known: that directory's).
FileTargetIdentity DirectoryLockIdentity(const FileTargetIdentity& beside);
// Who owns the name itself (a link is not followed), for a message that names the owner: the
// user's name as the system's list of users gives it (/etc/passwd on Linux, read alike by every
// build, static or not), or the user's number where the list has none; on Windows DOMAIN\name,
// or the SID's text. As the host gives it (UTF-8), like a path.
std::uint16_t FileOwnerName(std::string_view path, String& name);
// The open file takes the permission bits of the file at `path`, and its owner and group where
// the process may set them (else they stay its own); nothing when there is no such file.
std::uint16_t FileTakeAccess(FileHandle handle, std::string_view path);
std::uint16_t FileFlush(FileHandle handle);  // its data reaches the disk (fsync)
// The directory's entries (renames) reach the disk; 0 where the file system cannot do that.
std::uint16_t FileFlushDirectory(std::string_view path);
// The open file's advisory lock, without waiting: 5 when another open file holds it. It goes
// with the close (or the end of the process, however it ends).
std::uint16_t FileHold(FileHandle handle);
// The directory's lock, held by this process until ReleaseDirectories or its end: waits up to
// `milliseconds` for another process to let go (5 then); at once when held already; 0 unheld
// without locks or read access to the directory. Only the user who runs the program, the
// directory's owner and root can hold it (a hidden file of mode 0600 that is there while held),
// so that a user who may merely read the directory cannot hold the runs off.
// What someone else put under the lock file's name is taken away where this user may do so
// (never a lock another run holds); where this user may not, 5 (and `foreign`, when given,
// names it and its owner): no run goes on without the lock.
std::uint16_t DirectoryHold(std::string_view path, std::uint16_t milliseconds,
                            ForeignName* foreign = nullptr);
// Whether DirectoryHold could hold the directory `path` is in, without waiting or changing
// anything: 5 with `foreign` naming what stands in the lock file's way, 0 otherwise.
std::uint16_t CheckDirectoryHold(std::string_view path, ForeignName& foreign);
void ReleaseDirectories();  // every directory this process holds
// True while another program holds the file open so that it can be neither renamed over nor
// removed (on Windows: opened without delete sharing, as most readers open); never on Linux.
bool FileInUse(std::string_view path);
// Calls `visit` with each name in the directory (not its path); 3 when it cannot be read.
using NameVisitor = void (*)(std::string_view name, void* context);
std::uint16_t FileNamesBeside(std::string_view path, NameVisitor visit, void* context);
// For a program that runs for milliseconds and is then gone (QUORL): from now on each directory
// is listed once, and the directories of a path are walked for links once (what the walk made
// of them is kept with the listings). Its listing is kept, with the program's own changes to the
// directory, for matching names by case and for FileNamesBeside, until the directories held are let
// go. A hold that had to wait for another run, or found the lock file of one that ended without
// letting go, lists the directory again: only such a run can have changed what a QUORL run
// looks for there meanwhile.
void KeepDirectoryListings();

std::uint16_t FileClose(FileHandle handle);
std::uint16_t FileErase(std::string_view path);
// Puts a closed file in place of another in one step (the target need not exist).
std::uint16_t FileRename(std::string_view from, std::string_view to);
// A second name for an existing file, where the file system has them (else an error).
std::uint16_t FileLink(std::string_view existing, std::string_view newName);
// The path under the name the file system holds (its last component matched as the other calls
// match it); false, with the path as given, when there is no such file.
bool FileFoundName(std::string_view path, String& found);
// True where file names match without regard to case (DOS, Windows): paths are then shown
// upper-cased, as DOS showed them; false where case tells names apart (Linux).
bool FileNamesIgnoreCase();
// A name as the host gives it (UTF-8) in code page 437, for the screen: each character as its
// code where it has one, else "?" (also for each byte that is not UTF-8).
String HostTextToCodePage(std::string_view host);
// A command-line argument in code page 437: UTF-8 converted as HostTextToCodePage does; an
// argument that is not UTF-8 is taken for code page 437 bytes already (a script saved in the
// code page), so that both forms of a caller's name work.
String ArgumentToCodePage(std::string_view argument);
// The configuration directory of the installation (for QUORL.CFG); empty when there is none.
std::string_view ConfigurationDirectory();
// int 21h AH=47h: the current directory, in full (with its drive on Windows), as the host
// names it; 3 when it does not fit a text.
std::uint16_t CurrentDirectory(String& path);

// ---------------------------------------------------------------- module state
// A unit with module-level state registers how to put that state back as at program start. A
// fresh machine (each test's scripted one) puts every registered unit back, so that no run
// inherits another's open files, remembered colours or exit handlers. Register from a static
// initialiser: `const bool registered = (pc::RegisterStateReset(&ResetX), true);`.
using StateReset = void (*)();
void RegisterStateReset(StateReset reset);

// ---------------------------------------------------------------- the run-time's ends
// Procedures run by Halt (and so by every way out through the run-time) before the machine
// ends, last added first; for cleaning up what a half-finished run leaves, such as temp files.
using ExitHandler = void (*)();
void AddExitHandler(ExitHandler proc);

// Normal end with an exit code: the screen is shown as it stands and the terminal given back.
[[noreturn]] void Halt(std::uint8_t exitCode);
// "Runtime error NNN at <where> [<file>]." at the cursor, then Halt(code): every failure names
// the file it concerns, shown as the status lines show paths.
[[noreturn]] void RunError(std::uint16_t code, std::string_view where, std::string_view file);
// The same report without the end: for a failure that spoils one output of a run, not the run.
void ShowRunError(std::uint16_t code, std::string_view where, std::string_view file);
// A program's own form of that report (one line for a journal, say), made in its place before
// Halt(code) and by ShowRunError; nullptr puts the report at the cursor back.
using RunErrorReport = void (*)(std::uint16_t code, std::string_view where, std::string_view file);
void SetRunErrorReport(RunErrorReport report);
// Ctrl-C / Ctrl-Break: "^C" and a line end at the cursor, then Halt(255). Console operations,
// key reads and mouse reads call it when a break is pending.
void CheckBreak();

}  // namespace pc
