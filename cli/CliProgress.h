#pragma once
// A progress line for long reads: "pelorix8-cli: reading FILE: 42%" on standard error, rewritten in
// place, and only when standard error is a terminal, so pipes and logs get nothing but messages.
#include "import/TSigrokImport.h"

#include <QString>

class TCliProgress {
public:
    explicit TCliProgress(const QString& file);
    // The callback for ImportSigrokSession; it never cancels (Ctrl-C ends the program).
    TSigrokProgress Callback();
    // Clears the line.
    void Done();

private:
    void Show(quint64 done, quint64 total);

    QString fFile;
    bool fTerminal = false;
    int fShownPercent = -1;
};
