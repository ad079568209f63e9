#pragma once
// The window's words for the reply-time statistics: the per-device summary's columns and the
// histogram beside it.
#include <QCoreApplication>
#include <QString>

namespace ReplyStatsTexts {

// The summary's columns after the identity, in the order of TReplyColumn.
inline constexpr const char* kHeadings[] = {
    QT_TRANSLATE_NOOP("TBusView", "応答した問い合わせ"), QT_TRANSLATE_NOOP("TBusView", "未応答"),
    QT_TRANSLATE_NOOP("TBusView", "応答時間 最小"),      QT_TRANSLATE_NOOP("TBusView", "応答時間 中央値"),
    QT_TRANSLATE_NOOP("TBusView", "応答時間 95%"),       QT_TRANSLATE_NOOP("TBusView", "応答時間 最大"),
};

// Above the histogram: %1 the device, %2 the reply times counted.
inline constexpr char kHistogramTitle[] = QT_TRANSLATE_NOOP("TBusView", "%1 の応答時間 (%2 件)");
// The histogram with no device chosen, or a device without reply times.
inline constexpr char kHistogramHint[] = QT_TRANSLATE_NOOP("TBusView", "機器の行を選ぶと応答時間の分布を表示します。");
inline constexpr char kHistogramNoTimes[] = QT_TRANSLATE_NOOP("TBusView", "%1 の応答時間はありません。");

// The histogram's upper end when its last bin has no end.
inline const QString kUnbounded = QStringLiteral("∞");

inline QString Tr(const char* text)
{
    return QCoreApplication::translate("TBusView", text);
}

} // namespace ReplyStatsTexts
