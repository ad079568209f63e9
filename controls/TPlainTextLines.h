#pragma once
// Lines added to a plain text box as the boxes' line lists always added them.
#include <QString>

class QPlainTextEdit;

// Adds `line` at the end of `box` followed by a line end. A box whose text does not end with a line
// end (the user typed the last line) gets one first.
void AddPlainTextLine(QPlainTextEdit* box, const QString& line);
