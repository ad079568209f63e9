#pragma once
// The texts of the window's marks: their commands and what the status bar says of the selection.
#include <QtGlobal>

namespace MarkTexts {

inline constexpr char kCmd_Mark_Toggle[] = QT_TRANSLATE_NOOP("TForm1", "マークの設定/解除 (&M)");
inline constexpr char kCmd_Mark_Next[] = QT_TRANSLATE_NOOP("TForm1", "次のマーク (&X)");
inline constexpr char kCmd_Mark_Previous[] = QT_TRANSLATE_NOOP("TForm1", "前のマーク (&E)");
inline constexpr char kCmd_Mark_List[] = QT_TRANSLATE_NOOP("TForm1", "マーク一覧 (&I)");

// The status bar: %1 the record.
inline constexpr char kSelRecord[] = QT_TRANSLATE_NOOP("TForm1", "レコード %1");
// %1 the record, %2 its time.
inline constexpr char kSelRecordTime[] = QT_TRANSLATE_NOOP("TForm1", "レコード %1: %2");
// %1 the time from the mark before the record.
inline constexpr char kSelFromMark[] = QT_TRANSLATE_NOOP("TForm1", "前のマークから %1");
// %1 the first record, %2 the last one.
inline constexpr char kSelRange[] = QT_TRANSLATE_NOOP("TForm1", "レコード %1 - %2");
// %1 the first record, %2 the last one, %3 the time between them.
inline constexpr char kSelRangeTime[] = QT_TRANSLATE_NOOP("TForm1", "レコード %1 - %2: %3");

// The mark list: who set a mark.
inline constexpr char kMarkByUser[] = QT_TRANSLATE_NOOP("TForm1", "ユーザー");
// %1 the trigger's condition.
inline constexpr char kMarkByTrigger[] = QT_TRANSLATE_NOOP("TForm1", "トリガー: %1");
// The list shows this many marks at most; a run can mark many more.
constexpr qint64 kListedMarks = 10000;
// The record's line in the list is cut after this many characters.
constexpr qsizetype kListedText = 80;

} // namespace MarkTexts
