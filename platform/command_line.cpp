// The command line as the machine hands it over, and the one way out before a program starts:
// a text on standard output or standard error, nothing shown, nothing to give back.
#include <cstdio>
#include <cstdlib>

#include "platform/machine.h"

namespace pc {

int ParamCount() { return CurrentMachine().ParamCount(); }

std::string_view ParamStr(int index) {
  if (index < 1 || index > ParamCount()) return {};
  return CurrentMachine().ParamStr(index);
}

void PrintAndEnd(std::string_view text) {
  CurrentMachine().PrintAndEnd(text, false, 0);
  std::abort();  // a machine's PrintAndEnd never returns
}

void UsageErrorAndEnd(std::string_view text) {
  CurrentMachine().PrintAndEnd(text, true, kUsageErrorExitCode);
  std::abort();
}

void StartFailureAndEnd(std::string_view text) {
  CurrentMachine().PrintAndEnd(text, true, 1);
  std::abort();
}

std::size_t ShowOutsideText(std::string_view text, char* out, std::size_t room) {
  const Charset charset = CurrentMachine().OutputCharset();
  std::size_t written = 0;
  while (!text.empty()) {
    auto byte = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    bool control = byte < 0x20 || byte == 0x7F;
    if (byte >= 0x80 && charset == Charset::Ascii) control = byte < 0xA0;
    if (byte >= 0x80 && charset == Charset::Utf8) {
      char32_t c = 0;
      length = Utf8CharacterAt(text, c);
      control = length == 0 || c < 0xA0;
      if (length == 0) length = 1;
    }
    std::size_t shown = control ? 1 : length;
    if (written + shown > room) break;
    if (control) {
      out[written] = '?';
    } else {
      for (std::size_t i = 0; i < length; ++i) out[written + i] = text[i];
    }
    written += shown;
    text.remove_prefix(length);
  }
  return written;
}

void WriteStandardError(std::string_view line) { CurrentMachine().WriteStandardError(line); }
void SilenceConsole() { CurrentMachine().Silence(); }

void Machine::WriteStandardError(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Nothing has been shown or changed yet, so there is nothing to give back: no exit handlers,
// no screen, straight out.
void Machine::PrintAndEnd(std::string_view text, bool toStandardError, std::uint8_t exitCode) {
  std::FILE* stream = toStandardError ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
  std::_Exit(exitCode);
}

}  // namespace pc
