#pragma once
// How a marked record shows in the views: the log's margin bar and the bus table's row sign.
#include <QColor>

namespace MarkStyle {
inline constexpr QRgb kColor = 0xFFD03030;
} // namespace MarkStyle
