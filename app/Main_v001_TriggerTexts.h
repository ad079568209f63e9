#pragma once
// The texts and settings keys of the window's triggers.
#include <QString>
#include <QtGlobal>

namespace TriggerTexts {

// Written after the window's other keys, and only when set, so older files read as before.
inline const QString kKey_Trigger_StopOn = QStringLiteral("fTrigger_StopOn");
inline const QString kKey_Trigger_After = QStringLiteral("fTrigger_After");
inline const QString kKey_Trigger_MarkOn = QStringLiteral("fTrigger_MarkOn");
inline const QString kKey_Trigger_MaxRecords = QStringLiteral("fTrigger_MaxRecords");
inline const QString kKey_Trigger_MaxTime = QStringLiteral("fTrigger_MaxTime");

inline constexpr char kCmd_Tool_Trigger[] = QT_TRANSLATE_NOOP("TForm1", "トリガー (&G)");
// The status bar: %1 the conditions set.
inline constexpr char kTriggerArmed[] = QT_TRANSLATE_NOOP("TForm1", "トリガー待機: %1");
// %1 the record, %2 the condition that held.
inline constexpr char kTriggerFired[] = QT_TRANSLATE_NOOP("TForm1", "トリガー成立: レコード %1 (%2)");
// %1 the record limit.
inline constexpr char kTriggerMaxRecords[] = QT_TRANSLATE_NOOP("TForm1", "最大 %1 レコード");
// %1 the time limit as written.
inline constexpr char kTriggerMaxTime[] = QT_TRANSLATE_NOOP("TForm1", "最大 %1");

} // namespace TriggerTexts
