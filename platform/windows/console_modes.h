// Every change the program makes to the console, next to its undo: the input mode (mouse and
// window events on, quick-edit selection and line editing off), the input code page, the
// cursor's look and the text colour. The undo is safe from any thread and runs once.
#pragma once

#include <windows.h>

namespace pc::win {

struct ConsoleModes {
  HANDLE input = INVALID_HANDLE_VALUE, output = INVALID_HANDLE_VALUE;
  bool inputIsConsole = false, outputIsConsole = false;
  DWORD originalInputMode = 0;
  UINT originalInputCodePage = 0;
  CONSOLE_CURSOR_INFO originalCursor{};
  WORD originalAttributes = 0;
  volatile LONG inputTaken = 0;  // the program's input mode and code page are applied
  volatile LONG givenBack = 0;
};

// What the console is like as the program starts, before anything is changed.
void FindConsole(ConsoleModes& modes);
// The input as the program reads it: records, not lines; the mouse's records when asked for;
// Ctrl-C still to the control handler. Code page 437, so that Alt and a number typed on the
// keypad gives the character of the PC's chart.
void EnterKeyMode(ConsoleModes& modes, bool mouse);
// Every original setting back, once, from whichever thread ends the program.
void GiveConsoleBack(ConsoleModes& modes);

}  // namespace pc::win
