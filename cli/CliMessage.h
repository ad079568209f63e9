#pragma once
// The reason a core operation gives (TOutcome::fMessage) on standard error, as the window would show
// it in its box.
#include <QString>

void PrintCoreMessage(const QString& text);
