// What Windows tells the program about itself: the command line and the environment (read as
// UTF-16, held as UTF-8), the program's own path, and the Windows version for the environment
// report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace pc::win {

struct HostAnswers {
  std::vector<std::string> arguments;  // [0] the program as started
  std::string programPath;
  std::uint8_t major = 0, minor = 0;
  std::map<std::string, std::string, std::less<>> environment;  // the variables asked for
};

void QueryHost(HostAnswers& host);
// The variable's value, looked up the first time it is asked for; false when unset.
bool HostEnvironment(HostAnswers& host, std::string_view name, std::string_view& value);

// Now, in the time zone Windows is set to, with its offset from UTC (daylight saving included).
DateTime HostLocalTime();

std::string Utf8FromWide(const wchar_t* text, std::size_t length);
std::wstring WideFromUtf8(std::string_view text);

}  // namespace pc::win
