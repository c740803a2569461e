// The real machine on Windows: the text screen presented in the Windows console the program
// runs in, keys and the mouse read from it, and, when standard output is no console (a
// scheduled task, a BBS event writing to a file), the console text written to it as plain lines.
#pragma once

namespace pc {

// Installs the Windows console machine for this process: command line, environment, program
// path, screen rows from the console window, and every undo needed to give the console back
// on any way out.
void StartWindowsMachine(int argc, char** argv);

}  // namespace pc
