#pragma once
// The timeline strip's words.
#include <QCoreApplication>
#include <QString>

namespace TimelineTexts {

inline constexpr char kControllerText[] = QT_TRANSLATE_NOOP("TTimelineStrip", "コントローラ");
// A device's lane: its primary address.
inline constexpr char kDevice[] = QT_TRANSLATE_NOOP("TTimelineStrip", "機器 %1");
// The axis of a capture without times, and the note that says why.
inline constexpr char kRecord[] = QT_TRANSLATE_NOOP("TTimelineStrip", "レコード %1");
inline constexpr char kNoTimes[] = QT_TRANSLATE_NOOP("TTimelineStrip", "時刻のないキャプチャ: レコード番号で表示");
// The axis of a capture with times: seconds from its first record.
inline constexpr char kSeconds[] = QT_TRANSLATE_NOOP("TTimelineStrip", "%1 秒");
inline constexpr char kEmpty[] = QT_TRANSLATE_NOOP("TTimelineStrip", "タイムライン: レコードはありません");

inline QString Tr(const char* text)
{
    return QCoreApplication::translate("TTimelineStrip", text);
}

} // namespace TimelineTexts
