#pragma once
// The fields of the machine-readable outputs (CSV and JSON lines): a CSV field quoted where it
// must be, a JSON string.
#include <QString>

namespace MachineText {

// `field` as it is, or in double quotes (quotes doubled) when it holds a comma, a quote or a line end.
QString Csv(const QString& field);
// `text` as a JSON string: quotes and backslashes escaped, control characters as \u00XX.
QString Json(const QString& text);

} // namespace MachineText
