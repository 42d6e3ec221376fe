#pragma once

// The user-interface thread's objects (the view's repaint bookkeeping, timers, the sound devices) are
// used by that thread only; workers hand their results back instead. These checks make a call from
// another thread stop the program in checked builds (debug and sanitizer builds, so the tests), and
// log it elsewhere.

namespace sketra {

// True on the thread that runs the application's event loop, and wherever no application exists yet.
bool IsUiThread();

// Stops the program, naming AWhat, when called off the user-interface thread (checked builds); in
// other builds it logs once per call site.
void AssertUiThread(const char* AWhat);

// Makes Qt's own reports of cross-thread use (a timer started or stopped, a notifier switched or a
// child made from another thread) stop the program in checked builds, like AssertUiThread. Installs a
// message handler that passes every other message on to the one before it.
void InstallUiThreadChecks();

// Whether the checks above stop the program in this build.
bool UiThreadChecksAreFatal();

}  // namespace sketra
