/*
 * Asks for Tahoma first, then checks through QFontInfo which family really matched, since QFont
 * itself only repeats the request, before narrowing the text.
 */
#include "controls/TDialogFont.h"

#include <QFontInfo>
#include <QStringList>

namespace {
constexpr int kDialogPoints = 8;
constexpr int kDialogStretch = 85;
} // namespace

QFont DialogFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK JP")});
    font.setPointSize(kDialogPoints);
    if (!QFontInfo(font).family().startsWith(QLatin1String("Tahoma")))
        font.setStretch(kDialogStretch);
    return font;
}
