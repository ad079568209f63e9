#pragma once
// What an exception says, as a QString. The C++ library and libsigrok write their texts in the
// locale's encoding (strerror's words, for one), so they are read as such.
#include <QString>
#include <exception>

inline QString ExceptionText(const std::exception& error)
{
    return QString::fromLocal8Bit(error.what());
}
