#pragma once
// Standard output of pelorix8-cli. Everything a command prints there goes through here, so that a
// write that fails (a full disk, /dev/full, a closed pipe under the monitor) is known, and the
// program ends with a message and a failing status instead of pretending it printed.
#include <QByteArrayView>
#include <QString>

namespace CliOutput {

// Writes `bytes` (through the C library's buffer).
void Write(QByteArrayView bytes);
// `line` as UTF-8 and an LF.
void Line(const QString& line);
// Hands the buffered bytes to the system now; false when any write so far failed.
bool Flush();
// Whether any write so far failed.
bool Failed();
// Flushes and returns `status`, unless a write failed: then the reason goes to standard error and
// the result is kCliFailed (or `status`, when that already tells a failure).
int Finish(int status);

} // namespace CliOutput
