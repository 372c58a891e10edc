#pragma once

namespace varnel::host {

// What an interrupted command (SIGINT, SIGTERM or SIGHUP; on Windows Ctrl-C, Ctrl-Break or the
// console's closing) must not leave behind: the temporary
// file of an output that is not complete, and a progress line without its end. Signals are
// process-wide, so this is one slot for the one output a command writes, and one flag.

// Installs the handlers: they remove the registered file, end an open line, and then let the
// signal end the process as it would have, so that the shell sees 128 + the signal.
void InstallInterruptHandlers();

// Holds the interrupts back for its lifetime, so that a file is never created without being
// registered, nor renamed while still registered. Blocks may nest.
class InterruptBlock {
public:
    InterruptBlock();
    ~InterruptBlock();
    InterruptBlock(const InterruptBlock&) = delete;
    InterruptBlock& operator=(const InterruptBlock&) = delete;
};

// Call both inside an InterruptBlock. The path is copied; false when it does not fit.
bool RemoveOnInterrupt(const char* path);
void KeepOnInterrupt();

// Whether stderr holds a line that a newline must end.
void SetLineOpen(bool open);

} // namespace varnel::host
