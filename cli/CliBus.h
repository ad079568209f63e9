#pragma once
// The bus analysis output of pelorix8-cli (cli/CmdShowBus.cpp): "show --view bus" and "devices".
#include "cli/CliCapture.h"

// "--format", the option that picks text, csv or json for the bus outputs.
const QString& BusFormatOption();
// Checks "--format": allowed only where `busOutput`, and only text, csv or json. On failure prints
// `usage` to standard error and returns false.
bool CheckBusFormat(const TCaptureArgs& parsed, bool busOutput, const char* usage);
// Writes the transactions of `store` to standard output in the chosen format; returns the exit status.
int ShowBus(const TQvGpibMon& store, const TCaptureArgs& parsed);
