// The console's modes set for the program and put back as found.
#include "platform/windows/console_modes.h"

namespace pc::win {
namespace {

constexpr UINT kCodePage437 = 437;

}  // namespace

void FindConsole(ConsoleModes& m) {
  m.input = GetStdHandle(STD_INPUT_HANDLE);
  m.output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  m.inputIsConsole = m.input != INVALID_HANDLE_VALUE && m.input != nullptr &&
                     GetConsoleMode(m.input, &m.originalInputMode) != 0;
  m.outputIsConsole = m.output != INVALID_HANDLE_VALUE && m.output != nullptr &&
                      GetConsoleMode(m.output, &mode) != 0;
  if (m.inputIsConsole) m.originalInputCodePage = GetConsoleCP();
  if (m.outputIsConsole) {
    GetConsoleCursorInfo(m.output, &m.originalCursor);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(m.output, &info)) m.originalAttributes = info.wAttributes;
  }
}

void EnterKeyMode(ConsoleModes& m, bool mouse) {
  if (!m.inputIsConsole || m.inputTaken) return;
  DWORD mode = m.originalInputMode;
  mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_QUICK_EDIT_MODE |
                              ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT);
  // Quick-edit is one of the extended flags: it is only switched off together with this bit.
  mode |= ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT;
  if (mouse) mode |= ENABLE_MOUSE_INPUT;
  SetConsoleMode(m.input, mode);
  if (m.originalInputCodePage != kCodePage437) SetConsoleCP(kCodePage437);
  InterlockedExchange(&m.inputTaken, 1);
}

void GiveConsoleBack(ConsoleModes& m) {
  if (InterlockedExchange(&m.givenBack, 1) != 0) return;
  if (m.inputTaken) {
    // With the extended-flags bit, so that quick-edit comes back as it was.
    DWORD mode = m.originalInputMode;
    if (mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE)) mode |= ENABLE_EXTENDED_FLAGS;
    SetConsoleMode(m.input, mode);
    if (m.originalInputCodePage != 0 && GetConsoleCP() != m.originalInputCodePage) {
      SetConsoleCP(m.originalInputCodePage);
    }
  }
  if (m.outputIsConsole) {
    if (m.originalCursor.dwSize != 0) SetConsoleCursorInfo(m.output, &m.originalCursor);
    SetConsoleTextAttribute(m.output, m.originalAttributes);
  }
}

}  // namespace pc::win
