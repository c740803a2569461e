// QUORL's option values, checked and converted as each option is taken: numbers in range, names
// and titles from UTF-8 or code page 437 into the code page the caller file is written in.
#include "generator/run_options.h"

#include "platform/pc.h"

namespace {

struct RunOptionsState {
  RunOptions options;
};
RunOptionsState runOptions;

void ResetRunOptions() { runOptions = RunOptionsState{}; }
const bool registered = (pc::RegisterStateReset(&ResetRunOptions), true);

}  // namespace

const RunOptions& GivenOptions() { return runOptions.options; }

std::string_view TakeLast(std::string_view value) {
  constexpr std::string_view kRange = "wants a number from 1 to 32767";
  if (value.empty()) return kRange;
  unsigned n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return kRange;
    n = n * 10 + static_cast<unsigned>(c - '0');
    if (n > kMaxLastCallers) return kRange;
  }
  if (n == 0) return kRange;
  runOptions.options.bulletin.last = static_cast<std::uint16_t>(n);
  return {};
}

std::string_view TakeExclude(std::string_view value) {
  BulletinChoice& bulletin = runOptions.options.bulletin;
  static_assert(kMaxExcludedNames == 64, "the reason names the limit");
  if (bulletin.excludedCount == kMaxExcludedNames) return "is taken at most 64 times";
  NameKey key;
  if (!MakeNameKey(pc::ArgumentToCodePage(value), key)) {
    return "wants a name of 1 to 35 characters";
  }
  bulletin.excluded[bulletin.excludedCount++] = key;
  return {};
}

std::string_view TakeAllSpeeds(std::string_view) {
  runOptions.options.bulletin.everySpeed = true;
  return {};
}

std::string_view TakeTitle(std::string_view value) {
  String title = pc::ArgumentToCodePage(value);
  std::string_view shown = title;
  while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
  if (shown.empty()) return "wants a text";
  runOptions.options.bulletin.titleGiven = true;
  runOptions.options.bulletin.title = title;
  return {};
}

std::string_view TakeSafeAnsi(std::string_view) {
  runOptions.options.bulletin.safeAnsi = true;
  return {};
}

std::string_view TakeStrict(std::string_view) {
  runOptions.options.strict = true;
  return {};
}
