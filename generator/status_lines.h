// The three shapes of the generator's console lines (status line, item status line, error
// headline), their pieces and colours: every message of the driver and the report run takes one.
// With --quiet the console shows nothing, and each problem is instead one journal line on
// standard error: "QUORL: <what> [<file>]".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/pc.h"
#include "platform/text.h"

constexpr std::uint8_t kStatusLightGrey = 7;
constexpr std::uint8_t kStatusLightRed = 12;
constexpr std::uint8_t kStatusWhite = 15;
constexpr std::string_view kStatusBullet = "\xFE ";

// One piece of a line: the colour, then the text at the cursor.
void StatusPiece(std::uint8_t colour, std::string_view text);
// "■ " in light red, then the text in white and a line end.
void StatusLine(std::string_view text);
// A path as the status lines show it: as the file system names it (upper-cased only where names
// ignore case, as on DOS), in the screen's code page.
String ShownPath(std::string_view path);
// "■ " in light red, the label in white, the item (a path, shown as ShownPath gives it, each
// control byte as its character) in light grey, "]" in white; then a line end and an empty line
// when `lineEnd` is set, nothing otherwise.
void ItemStatusLine(std::string_view label, std::string_view item, bool lineEnd = true);
// "■ " in white, the text in light red, a line end and an empty line.
void ErrorHeadline(std::string_view text);

// --quiet, before anything is shown: from now on the console shows and logs nothing (the lines
// above go nowhere), and the run-time error report is a journal line too.
void QuietStatusLines();
bool StatusLinesQuiet();
// With --quiet, "QUORL: <what> [<file>]" on standard error ("QUORL: <what>" without a file),
// written when it happens, `what` given in pieces; nothing without. Control bytes show as "?".
void JournalLine(std::initializer_list<std::string_view> what, std::string_view file = {});

// A line about something left out or not read (records left out, a file missing), made once:
// the item status line on the screen, "■ 2 damaged records left out (first at offset 118) of
// [/srv/bbs/lastcall.bbs]", or with --quiet the journal line of the same words, "QUORL: 2
// damaged records left out (first at offset 118) [/srv/bbs/lastcall.bbs]" (the label without
// its "[" and a final " of"). Every such line goes through here, so that --quiet leaves none of
// them out.
void ShowProblem(std::string_view label, std::string_view item);
// A failed start-up check's item status line, which ends after "]" (the label as the screen has
// it: "Unable to open ["), or with --quiet the journal line that names the cause instead:
// "QUORL: RA is not set, so lastcall.bbs was looked for in / [/lastcall.bbs]".
void ShowFailedCheck(std::string_view label, std::string_view item,
                     std::initializer_list<std::string_view> cause);
// A failed file operation that spoils one output and not the run, in the run-time's own form
// ("Runtime error 005 at WriteWebCopy [/srv/www/lc.html]." and an empty line), or with --quiet
// the journal line the run-time error report has then.
void OutputFailureLine(std::uint16_t error, std::string_view where, std::string_view file);
// "■ Link of user OWNER not followed [PATH]" (a problem, as ShowProblem writes it): a link
// another user made, which the run did not go through.
void LinkNotFollowedLine(const pc::ForeignName& link);
// "■ Lock file of user OWNER in the way [PATH]", a failed check's line (as ShowFailedCheck
// writes it): what stands under the lock file's name and may not be taken away.
void LockInTheWayLine(const pc::ForeignName& lock);
