// How a program starts the machine it runs on. Each machine library (the terminal one, a console
// one) implements it; a program's main() calls it first and never learns which machine it got.
#pragma once

namespace pc {

// Installs this process's machine: command line, environment, program path, the screen's rows,
// and every undo needed to give the terminal or console back on any way out.
void StartMachine(int argc, char** argv);

}  // namespace pc
