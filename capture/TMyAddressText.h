#pragma once
// The own bus address as the user types it on a command line (--my-address): a decimal number
// from 0 to 255. SetMyAds marks 0 to 30; a larger number only clears the marking.
#include <QString>
#include <QtGlobal>
#include <optional>

inline constexpr char kMyAddressRule[] = "--my-address takes a number from 0 to 255";

// The address, or nullopt for any other text (kMyAddressRule says what is wanted).
std::optional<quint8> ParseMyAddress(const QString& text);
