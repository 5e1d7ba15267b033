#pragma once

#include <string>

namespace glyphor {

// Temporary files that SIGINT, SIGTERM and SIGHUP remove before the process ends with the
// signal, as it would have ended without them. While any is registered (or a
// SignalDeferral lives), those of the three signals whose action is the default get a
// handler that does this; a signal the application handles itself, or ignores (nohup), is
// left as it is.

// Registers the file name in the folder (an open descriptor, kept open until the name is
// forgotten) before the file is made, so that there is no moment at which it exists
// unregistered. Returns the registration, -1 when too many are registered at once (the
// file is then not removed by a signal); forgetTemporaryFile follows either.
int registerTemporaryFile(int folder, const std::string& name);
void forgetTemporaryFile(int registration);

// While one lives, the three signals wait, so that files are put in place wholly or not at
// all; a signal that came meanwhile ends the process when the last one ends.
class SignalDeferral {
  public:
    SignalDeferral();
    ~SignalDeferral();
    SignalDeferral(const SignalDeferral&) = delete;
    SignalDeferral& operator=(const SignalDeferral&) = delete;
};

}  // namespace glyphor
