#pragma once
// The font of the dialogs, whose controls sit at fixed designed positions.
#include <QFont>

// Tahoma 8 point where it exists; on Linux Noto Sans CJK JP takes its place, whose glyphs run wider
// than the Windows fonts the positions were laid out for, so the text is set 85% wide to keep each
// label clear of the control beside it.
QFont DialogFont();
