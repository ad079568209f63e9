#pragma once
// The words and settings keys of the log's record columns and colours (Main_v001_LogColumns.cpp).
#include <QString>
#include <QtGlobal>

namespace LogColumnsTexts {

inline constexpr char kCmd_Disp_RecordNo[] = QT_TRANSLATE_NOOP("TForm1", "レコード番号 (&R)");
inline constexpr char kCmd_Disp_Time[] = QT_TRANSLATE_NOOP("TForm1", "時刻 (&T)");
inline constexpr char kCmd_Disp_Colour[] = QT_TRANSLATE_NOOP("TForm1", "色分け (&C)");

inline const QString kKey_Log_RecordNo = QStringLiteral("fLog_RecordNo");
inline const QString kKey_Log_Time = QStringLiteral("fLog_Time");
inline const QString kKey_Log_Colour = QStringLiteral("fLog_Colour");

} // namespace LogColumnsTexts
