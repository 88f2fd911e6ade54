#pragma once

// Ends the event loop cleanly on SIGTERM, SIGINT and SIGHUP: the signal handler only writes a byte to
// a pipe, and the event loop reads it and quits (nothing else is safe inside a signal handler).
namespace vandutools {
void quitOnSignals();
} // namespace vandutools
