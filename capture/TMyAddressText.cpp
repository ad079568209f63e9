/*
 * Reads a typed bus address, checking its range before narrowing it to a byte.
 */
#include "capture/TMyAddressText.h"

std::optional<quint8> ParseMyAddress(const QString& text)
{
    bool ok = false;
    const int address = text.toInt(&ok);
    if (!ok || address < 0 || address > 255)
        return std::nullopt;
    return static_cast<quint8>(address);
}
