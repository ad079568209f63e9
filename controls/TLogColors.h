#pragma once
// The text colour of a log line of each kind, in the hues of the bus table's rows, made dark on a
// light base and light on a dark one so that it reads in either desktop theme.
#include "lines/TLogLineKind.h"

#include <QColor>
#include <QPalette>

namespace LogColors {

QColor TextColor(TLogLineKind kind, const QPalette& palette, QPalette::ColorGroup group);

} // namespace LogColors
