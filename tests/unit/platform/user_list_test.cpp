// A user's name from a list of users in the form of /etc/passwd: which line names a user id,
// which lines are passed over, and the same answer however the list's bytes are split.
#include "platform/files/user_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The answer written over what an earlier answer left.
std::string ResultOf(const pc::fs::UserSearch& search) {
  char name[pc::fs::kMaxUserName + 1];
  std::memset(name, '#', sizeof name - 1);
  name[sizeof name - 1] = 0;
  pc::fs::UserSearchResult(search, name, sizeof name);
  return name;
}

std::string NameIn(const std::string& list, std::uint32_t uid) {
  pc::fs::UserSearch search;
  pc::fs::BeginUserSearch(search, uid);
  if (!pc::fs::FeedUserList(search, list.data(), list.size())) pc::fs::EndUserList(search);
  return ResultOf(search);
}

const std::string kSystem =
    "root:x:0:0:root:/root:/bin/bash\n"
    "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
    "bbs:x:1001:1001:The BBS,,,:/srv/bbs:/bin/sh\n"
    "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n";

TEST(UserList, TheLineOfTheIdNamesItAndAnIdWithoutOneIsItsNumber) {
  struct Case {
    const char* what;
    std::string list;
    std::uint32_t uid;
    const char* name;
  } cases[] = {
      {"root", kSystem, 0, "root"},
      {"a user", kSystem, 1001, "bbs"},
      {"the last line", kSystem, 65534, "nobody"},
      {"not listed", kSystem, 4242, "4242"},
      {"no list at all", "", 1001, "1001"},
      {"the largest id, not listed", kSystem, 4294967294u, "4294967294"},
      {"the first of two lines wins", "bbs:x:1001:1001::/:/bin/sh\nsysop:x:1001:1001::/:/bin/sh\n",
       1001, "bbs"},
      {"a last line without its line end", "root:x:0:0::/:/bin/sh\nbbs:x:1001:1001::/:/bin/sh",
       1001, "bbs"},
      {"a line ending at the uid", "bbs:x:1001\n", 1001, "bbs"},
      {"and without its line end", "bbs:x:1001", 1001, "bbs"},
      {"leading zeros are the same number", "bbs:x:01001:1001::/:/bin/sh\n", 1001, "bbs"},
      // What is no plain line for the id is passed over, and the next line still found.
      {"compatibility entries", "+bbs::1001:1001:::\n-sysop::1001:::\n+::::::\nbbs:x:1001:1::/:\n",
       1001, "bbs"},
      {"a gid that matches is no uid", "bbs:x:1002:1001::/:/bin/sh\n", 1001, "1001"},
      {"too few fields", "bbs:x\nsysop\nnode:x:1001:1::/:\n", 1001, "node"},
      {"an empty name", ":x:1001:1001::/:/bin/sh\n", 1001, "1001"},
      {"an empty uid", "bbs:x::1001::/:/bin/sh\n", 0, "0"},
      {"a uid that is no number", "bbs:x:1001a:1::/:\nb:x:-1001:1::/:\nc:x: 1001:1::/:\n", 1001,
       "1001"},
      {"a uid past 32 or 64 bits is not the id it wraps to",
       "bbs:x:4294968297:1::/:\nb:x:18446744073709552617:1::/:\n", 1001, "1001"},
      {"a name too long to show", std::string(300, 'n') + ":x:1001:1::/:\n", 1001, "1001"},
      {"a very long line before", "long:x:5:5:" + std::string(100000, 'g') + ":/:\n" + kSystem,
       1001, "bbs"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameIn(c.list, c.uid), c.name) << c.what;
  }
  std::string longest(pc::fs::kMaxUserName, 'n');
  EXPECT_EQ(NameIn(longest + ":x:7:7::/:\n", 7), longest) << "the longest name shown";
}

// The list is read in blocks: a line cut anywhere, even a byte at a time, reads as one.
TEST(UserList, TheListSplitAnywhereGivesTheSameName) {
  const std::string list = kSystem + "sysop:x:1002:1002::/:/bin/sh";
  for (std::uint32_t uid : {1001u, 1002u, 4242u}) {
    std::string whole = NameIn(list, uid);
    for (std::size_t cut = 0; cut <= list.size(); ++cut) {
      pc::fs::UserSearch search;
      pc::fs::BeginUserSearch(search, uid);
      if (!pc::fs::FeedUserList(search, list.data(), cut) &&
          !pc::fs::FeedUserList(search, list.data() + cut, list.size() - cut)) {
        pc::fs::EndUserList(search);
      }
      EXPECT_EQ(ResultOf(search), whole) << "uid " << uid << " cut at " << cut;
    }
    pc::fs::UserSearch search;
    pc::fs::BeginUserSearch(search, uid);
    for (char c : list) pc::fs::FeedUserList(search, &c, 1);
    pc::fs::EndUserList(search);
    EXPECT_EQ(ResultOf(search), whole) << "uid " << uid << " a byte at a time";
  }
  EXPECT_EQ(NameIn(list, 1002), "sysop");
}

}  // namespace
