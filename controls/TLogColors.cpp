#include "controls/TLogColors.h"

#include "controls/TBusPalette.h"

namespace {

// The bus table's row colours: commands that change a device (violet), a response (green), a
// question (blue). Only their hue is taken; the table's "addressing only" grey marks the run's own
// messages.
const QColor& kCommandHue = BusPalette::kDeviceCommand;
const QColor& kDataHue = BusPalette::kResponse;
const QColor& kSentHue = BusPalette::kQuery;
const QColor& kQuietText = BusPalette::kQuietText;

// Lightness of a coloured line on a light and on a dark base, and how saturated it is: far enough
// from either base to read as well as the plain text does.
constexpr float kOnLight = 0.33F;
constexpr float kOnDark = 0.75F;
constexpr float kSaturation = 0.75F;

QColor Shade(const QColor& hue, bool darkBase)
{
    return QColor::fromHslF(hue.hslHueF(), kSaturation, darkBase ? kOnDark : kOnLight);
}

} // namespace

QColor LogColors::TextColor(TLogLineKind kind, const QPalette& palette, QPalette::ColorGroup group)
{
    const QColor text = palette.color(group, QPalette::Text);
    const bool darkBase = palette.color(group, QPalette::Base).lightnessF() < 0.5F;
    switch (kind) {
    case TLogLineKind::Command: return Shade(kCommandHue, darkBase);
    case TLogLineKind::Data: return Shade(kDataHue, darkBase);
    case TLogLineKind::Sent: return Shade(kSentHue, darkBase);
    case TLogLineKind::Message: return kQuietText;
    case TLogLineKind::Plain: break;
    }
    return text;
}
