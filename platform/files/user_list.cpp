// A user's name from the system's list of users, read a piece at a time: one pass over the
// bytes, a line's fields taken as they come.
#include "platform/files/user_list.h"

#include <cstdio>
#include <cstring>

namespace pc::fs {
namespace {

// A state machine whose whole progress lives in UserSearch, so a line may be split between calls.
// FeedUserList sends each byte to the current field, and CheckLine decides at the uid's end
// whether the line matches. BeginUserSearch comes first, and EndUserList before UserSearchResult,
// or an unterminated last line is missed.
enum : int { kName, kPassword, kUid, kRest };
enum : std::uint8_t { kNoDigits, kDigits, kNotANumber };

constexpr std::uint64_t kMaxUid = 0xFFFFFFFFu;

void BeginLine(UserSearch& s) {
  s.field = kName;
  s.nameLength = 0;
  s.nameFits = true;
  s.uidState = kNoDigits;
  s.uidValue = 0;
}

// Pre: the line's uid field has ended (at its ':' or the line's end).
void CheckLine(UserSearch& s) {
  bool compatibilityEntry = s.nameLength > 0 && (s.name[0] == '+' || s.name[0] == '-');
  if (s.uidState == kDigits && s.uidValue == s.uid && s.nameLength > 0 && s.nameFits &&
      !compatibilityEntry) {
    // nameLength is at most kMaxUserName, so the NUL fits the array's extra byte.
    s.name[s.nameLength] = 0;
    s.found = true;
  }
}

}  // namespace

void BeginUserSearch(UserSearch& search, std::uint32_t uid) {
  search = UserSearch{};
  search.uid = uid;
  BeginLine(search);
}

bool FeedUserList(UserSearch& s, const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count && !s.found; ++i) {
    char c = bytes[i];
    if (c == '\n') {
      if (s.field == kUid) CheckLine(s);
      // After a match the line's state must stay: UserSearchResult still needs nameLength.
      if (!s.found) BeginLine(s);
      continue;
    }
    switch (s.field) {
      case kName:
        if (c == ':') {
          s.field = kPassword;
        } else if (s.nameLength < kMaxUserName) {
          s.name[s.nameLength++] = c;
        } else {
          s.nameFits = false;
        }
        break;
      case kPassword:
        if (c == ':') s.field = kUid;
        break;
      case kUid:
        if (c == ':') {
          CheckLine(s);
          s.field = kRest;
        } else if (c >= '0' && c <= '9' && s.uidState != kNotANumber) {
          s.uidValue = s.uidValue * 10 + static_cast<std::uint64_t>(c - '0');
          // Checked at each digit, so the 64-bit value cannot overflow: 4294967296 gives
          // kNotANumber, which lasts until the next line.
          s.uidState = s.uidValue <= kMaxUid ? kDigits : kNotANumber;
        } else {
          s.uidState = kNotANumber;
        }
        break;
      default:
        break;
    }
  }
  return s.found;
}

void EndUserList(UserSearch& s) {
  // "ann:x:1000" ends still in kUid, unchecked; with a further ':' it was checked there.
  if (!s.found && s.field == kUid) CheckLine(s);
}

void UserSearchResult(const UserSearch& s, char* name, std::size_t room) {
  if (room == 0) return;
  // Strictly less, to leave room for the NUL.
  if (s.found && s.nameLength < room) {
    std::memcpy(name, s.name, s.nameLength + 1);
    return;
  }
  std::snprintf(name, room, "%lu", static_cast<unsigned long>(s.uid));
}

}  // namespace pc::fs
