// The real machine: a Linux terminal (or, without one, standard output as a log) and the
// Linux file system.
#pragma once

namespace pc {

// Installs the terminal machine for this process: command line, environment, program path,
// screen rows from the terminal, and every undo needed to give the terminal back on any way out.
void StartTerminalMachine(int argc, char** argv);

}  // namespace pc
