/*
 * Holds the untranslated texts that TForm1 passes through tr() for its commands and save dialog,
 * and the endings that decide between CSV and JSON.
 */
#pragma once
// The window's texts of the bus table's commands.
#include <QCoreApplication>
#include <QString>

inline constexpr char kCmd_SaveAs_BusTable[] = QT_TRANSLATE_NOOP("TForm1", "バス解析の表 CSV/JSON (&T)");
inline constexpr char kCmd_Disp_NextWarning[] = QT_TRANSLATE_NOOP("TForm1", "次の警告 (&W)");
inline constexpr char kCmd_Disp_PrevWarning[] = QT_TRANSLATE_NOOP("TForm1", "前の警告 (&P)");
inline constexpr char kCmd_Disp_BusBack[] = QT_TRANSLATE_NOOP("TForm1", "バス解析に戻る (&K)");
inline constexpr char kTitle_BusTable[] = QT_TRANSLATE_NOOP("TForm1", "保存  バス解析の表");
// Translations must keep the order of the pairs, because kFilterIndex_JSON counts them from 1.
inline constexpr char kFilter_BusTable[] =
    QT_TRANSLATE_NOOP("TForm1", "CSV (*.csv)|*.csv|JSON 行 (*.json)|*.json|すべてのファイル (*.*)|*.*");
inline const QString kExt_CSV = QStringLiteral("csv");
// Has its dot, unlike kExt_CSV, because it is matched against the path's end: "a.JSON" saves JSON
// under any filter.
inline const QString kExt_JSON = QStringLiteral(".json");
inline const QString kExt_DotCSV = QStringLiteral(".csv");
// The filter pair of JSON lines in kFilter_BusTable.
constexpr int kFilterIndex_JSON = 2;
