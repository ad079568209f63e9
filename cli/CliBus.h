#pragma once
// The bus analysis output of pelorix8-cli (cli/CmdShowBus.cpp): "show --view bus" and "devices".
#include "analysis/TBusFilter.h"
#include "cli/CliCapture.h"

#include <optional>

// "--format", the option that picks text, csv or json for the bus outputs.
const QString& BusFormatOption();
// Checks "--format": allowed only where `busOutput`, and only text, csv or json. On failure prints
// `usage` to standard error and returns false.
bool CheckBusFormat(const TCaptureArgs& parsed, bool busOutput, const char* usage);
// "--filter", the option that picks the transactions of the bus view (TBusFilter).
const QString& BusFilterOption();
// Parses "--filter" into `filter` (left empty without the option): allowed only where `busOutput`.
// On failure prints `usage` to standard error and returns false.
bool ParseBusFilter(const TCaptureArgs& parsed, bool busOutput, const char* usage, std::optional<TBusFilter>& filter);
// Writes the transactions of `store` (those `filter` keeps, when given) to standard output in the
// chosen format; returns the exit status.
int ShowBus(const TQvGpibMon& store, const TCaptureArgs& parsed, const std::optional<TBusFilter>& filter);
