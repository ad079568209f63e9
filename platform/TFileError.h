#pragma once
// A file-system failure (create, open, read, write, close). Operations throw it with the system's own
// error text; the front ends catch it at the command boundary and show it to the user.
#include <QString>
#include <stdexcept>

class TFileError : public std::runtime_error {
public:
    explicit TFileError(const QString& text) : std::runtime_error(text.toStdString()), fText(text) {}
    const QString& Text() const { return fText; }

private:
    QString fText;
};
