// Signal handling of the terminal machine: Ctrl-C, SIGTERM and SIGHUP end the program through
// the run-time (or at once when it does not get there), faults end it by their signal, stops and
// resizes are noted (and a wait for input woken); each way out gives the terminal back first.
#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/machine.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tty_modes.h"

namespace pc::term {

SignalFlags signalFlags;

void ResetSignalFlags() {
  signalFlags.inputIsTerminal = 0;
  signalFlags.outputIsTerminal = 0;
  signalFlags.presented = 0;
  signalFlags.resized = 0;
  signalFlags.resumed = 0;
  signalFlags.ending = 0;
  signalFlags.endedBy = 0;
  signalFlags.wakeRead = -1;
  signalFlags.wakeWrite = -1;
}

void DrainWake() {
  char bytes[64];
  while (read(signalFlags.wakeRead, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes)) {
  }
}

void GiveTerminalBack(bool newLine) {
  if (signalFlags.ending) return;
  int saved = errno;
  if (signalFlags.outputIsTerminal) {
    WriteRestoreBytes();
    if (newLine && signalFlags.presented) WriteAll(kOut, "\r\n", 2);
  } else if (newLine) {
    // The end: a line the program was still writing is ended and written whole. A stop leaves
    // it to be finished: every line before it is in the log already.
    real::EndConsoleLog(consoleLog);
  }
  RestoreTtySettings(false);
  errno = saved;
}

namespace {

void Wake() {
  if (signalFlags.wakeWrite < 0) return;
  int saved = errno;
  ssize_t written = write(signalFlags.wakeWrite, "", 1);  // a full pipe has its byte already
  (void)written;
  errno = saved;
}

void InstallHandler(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// The signal's default action, taken now: unblocked, since a handler runs with its own signal
// blocked. A stop stops here until continued; an end ends the process.
void RaiseWithDefault(int sig) {
  InstallHandler(sig, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void EndBySignal(int sig) {
  GiveTerminalBack(true);
  signalFlags.ending = 1;
  // The disposition is the default again (SA_RESETHAND): the signal ends the process once
  // this handler returns and unblocks it.
  raise(sig);
}

void EmergencyBreak() {
  GiveTerminalBack(true);
  signalFlags.ending = 1;
  _exit(255);
}

// SIGTERM and SIGHUP end the program through the run-time at its next console, key or file
// operation, so that its exit procedures remove half-written files and the screen is shown; a
// second signal, or none of those operations within 2 s, ends it at once.
void OnEnd(int sig) {
  if (signalFlags.ending || EndPending()) ForceEnd(sig);
  signalFlags.endedBy = sig;
  RaiseEnd(sig);
  Wake();
  alarm(2);
}

void OnInterrupt(int) {
  // A second interrupt, or one the program has not reached a console operation for: it still
  // ends, busy or not.
  if (BreakPending()) EmergencyBreak();
  RaiseBreak();
  Wake();
  alarm(2);
}

void OnAlarm(int) {
  if (int sig = EndPending()) ForceEnd(sig);
  if (BreakPending()) EmergencyBreak();
}

void OnResize(int) {
  signalFlags.resized = 1;
  Wake();
}

void OnContinue(int) {
  signalFlags.resumed = 1;
  Wake();
}

void OnStop(int) {
  int saved = errno;
  GiveTerminalBack(false);
  RaiseWithDefault(SIGTSTP);  // stops here until continued
  InstallHandler(SIGTSTP, OnStop, SA_RESTART);
  signalFlags.resumed = 1;
  Wake();
  errno = saved;
}

}  // namespace

void ForceEnd(int sig) {
  GiveTerminalBack(true);
  signalFlags.ending = 1;
  RaiseWithDefault(sig);
  _exit(128 + sig);
}

void CancelEndTimer() { alarm(0); }

void InstallSignalHandlers() {
  InstallHandler(SIGINT, OnInterrupt, SA_RESTART);
  InstallHandler(SIGALRM, OnAlarm, SA_RESTART);
  InstallHandler(SIGTERM, OnEnd, SA_RESTART);
  InstallHandler(SIGHUP, OnEnd, SA_RESTART);
  // A fault or a limit the program runs into itself still ends it by that signal, but with the
  // log written out and never with the terminal left raw.
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ}) {
    InstallHandler(sig, EndBySignal, SA_RESETHAND);
  }
  InstallHandler(SIGPIPE, SIG_IGN, 0);  // a closed log pipe must not change the exit code
  if (!signalFlags.inputIsTerminal && !signalFlags.outputIsTerminal) return;
  int wake[2];
  if (signalFlags.inputIsTerminal && pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    signalFlags.wakeRead = wake[0];
    signalFlags.wakeWrite = wake[1];
  }
  // With a terminal to give back, also every other signal whose default is to end the process
  // (one sent by another program), and stops and resizes. Without one (cron, a BBS event) their
  // defaults do: a run from a timer sets up no more than it needs.
  for (int sig : {SIGQUIT, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT}) {
    InstallHandler(sig, EndBySignal, SA_RESETHAND);
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) InstallHandler(sig, EndBySignal, SA_RESETHAND);
  if (signalFlags.outputIsTerminal) InstallHandler(SIGWINCH, OnResize, SA_RESTART);
  InstallHandler(SIGTSTP, OnStop, SA_RESTART);
  InstallHandler(SIGCONT, OnContinue, SA_RESTART);
}

}  // namespace pc::term
