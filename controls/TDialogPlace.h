#pragma once
// Where a dialog opens: at the main window's top-left corner plus the offset the dialog stored when
// it last closed, moved back onto the screen when that would put part of it off the screen.
#include <QPoint>
#include <QSize>

// `outer` is the dialog's size with its frame, `screen` the screen's size.
QPoint DialogPlaceOnScreen(QPoint mainTopLeft, QPoint offset, QSize outer, QSize screen);
