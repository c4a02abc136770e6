#pragma once

#include <csignal>

// The crash report: on a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT) the first faulting thread writes the signal, the thread and a
// symbolised backtrace to stderr and appends it to "crash_backtrace.log" in the
// program's log folder, then the process dies by that same signal.
//
// Report lines:
//   "=== CRASH code=0x%08lX addr=%p tid=%lu ==="  code is the signal number
//       (SIGSEGV 0x0000000B, SIGBUS 0x00000007, SIGILL 0x00000004,
//       SIGFPE 0x00000008, SIGABRT 0x00000006), addr the faulting instruction,
//       tid the kernel's thread id;
//   "  access-violation read|write at 0x%llX"  for SIGSEGV and SIGBUS only;
//   "  #NN module!symbol +0xOFFSET  [0xPC]"   up to 48 frames, "?" for an
//       unknown module and "?? +0x0" for an unknown symbol;
//   "=== END CRASH ===".
//
// Uses no Qt and nothing of the program, so it can be installed first.
namespace mavo::app {

// Installs the handler for the fatal signals on an alternate stack of the
// calling thread (so a stack overflow there can still be reported) and fixes
// the crash log's path from XDG_DATA_HOME / HOME; without either the log goes
// to "crash_backtrace.log" in the working folder.
void installCrashBacktraceFilter();

// The handler itself (sigaction form).
void crashBacktraceFilter(int signalNumber, siginfo_t* info, void* context);

} // namespace mavo::app
