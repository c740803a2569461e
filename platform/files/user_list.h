// A user's name looked up in the system's list of users (/etc/passwd), read by the program
// itself: a static program has no name service to ask, and every build must name a file's owner
// alike. The list is fed in pieces as it is read, split anywhere; no line is too long.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::fs {

// Room for a user's name; a longer one is shown as the number.
constexpr std::size_t kMaxUserName = 255;

// The search for one user id through the lines "name:password:uid:...". The first line for the
// id gives the name; lines of another form ("+" and "-" entries of the old compatibility
// syntax, a uid that is no decimal number) are passed over.
struct UserSearch {
  std::uint32_t uid = 0;
  bool found = false;
  // The line being read.
  int field = 0;  // name, password, uid, the rest of the line
  std::size_t nameLength = 0;
  bool nameFits = true;
  std::uint8_t uidState = 0;   // no digits yet, digits only, not a number (or past 2^32 - 1)
  std::uint64_t uidValue = 0;  // while digits only
  char name[kMaxUserName + 1] = {};
};

void BeginUserSearch(UserSearch& search, std::uint32_t uid);
// The next bytes of the list; true once the line for the id has been read (no more is needed).
bool FeedUserList(UserSearch& search, const char* bytes, std::size_t count);
// The end of the list: a last line without its line end counts too.
void EndUserList(UserSearch& search);
// The name found, else the id in decimal, NUL-terminated; `room` of at least 11 holds any id.
void UserSearchResult(const UserSearch& search, char* name, std::size_t room);

}  // namespace pc::fs
