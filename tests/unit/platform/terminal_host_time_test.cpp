// The terminal machine's clock: the local time and its offset from UTC for the time zone TZ
// names, as the JSON copy shows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/terminal/host.h"

namespace {

TEST(TerminalHostTime, LocalTimeWithItsOffsetFromUtc) {
  const char* saved = std::getenv("TZ");
  std::string previous = saved != nullptr ? saved : "";
  struct Case {
    const char* tz;
    int offsetMinutes;
  } cases[] = {{"UTC0", 0}, {"IST-5:30", 330}, {"NST+3:30", -210}, {"XYZ-14", 840}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    setenv("TZ", c.tz, 1);
    tzset();
    std::time_t before = std::time(nullptr);
    pc::DateTime now = pc::term::HostLocalTime();
    EXPECT_EQ(now.utcOffsetMinutes, c.offsetMinutes);
    // The fields are UTC moved by the offset: one second may pass between the two readings.
    std::time_t shifted = before + c.offsetMinutes * 60;
    std::tm utc{};
    gmtime_r(&shifted, &utc);
    int seconds = ((now.hour - utc.tm_hour) * 60 + (now.minute - utc.tm_min)) * 60 +
                  (now.second - utc.tm_sec);
    EXPECT_TRUE(seconds == 0 || seconds == 1 || seconds == -86399) << seconds;
    EXPECT_EQ(now.year, utc.tm_year + 1900);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
  }
  if (saved != nullptr) {
    setenv("TZ", previous.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
