#pragma once
// The window system at start-up. Qt ends the process with an abort when its platform plugin
// cannot start (no display, a display that does not answer); while a DisplayGuard lives, that
// ends it with one line on standard error and exit code 1 instead. Qt's other messages of that
// time are held back and passed on when the guard ends, so the failure says one thing only.

class DisplayGuard {
 public:
  // The command line, for a platform named by "-platform".
  DisplayGuard(int argc, char** argv);
  ~DisplayGuard();
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;
};
