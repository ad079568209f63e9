#include "controls/TDialogPlace.h"

namespace {

// Left or top of the dialog along one axis: below 0 becomes 0, past the far edge ends at it.
int KeepOnAxis(int wanted, int extent, int screenExtent)
{
    if (wanted < 0)
        return 0;
    if (wanted + extent > screenExtent)
        return screenExtent - extent;
    return wanted;
}

} // namespace

QPoint DialogPlaceOnScreen(QPoint mainTopLeft, QPoint offset, QSize outer, QSize screen)
{
    const QPoint wanted = mainTopLeft + offset;
    return {KeepOnAxis(wanted.x(), outer.width(), screen.width()),
            KeepOnAxis(wanted.y(), outer.height(), screen.height())};
}
