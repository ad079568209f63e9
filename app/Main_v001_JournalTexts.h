#pragma once
// The texts and settings keys of the window's run journal.
#include <QString>
#include <QtGlobal>

namespace JournalTexts {

// Written after the window's other keys, so older files read as before and take the defaults.
inline const QString kKey_Journal_ON = QStringLiteral("fJournal_ON");
inline const QString kKey_Journal_MaxBytes = QStringLiteral("fJournal_MaxBytes");
inline const QString kKey_Journal_MaxRuns = QStringLiteral("fJournal_MaxRuns");

// %1 the journal and the system's reason ("FILE: reason").
inline constexpr char kLogJournalStopped[] =
    QT_TRANSLATE_NOOP("TForm1", "ジャーナルの書き込みが止まりました (%1)。実行はジャーナルなしで続きます。");
// %1 the run's start (local time), %2 its records, %3 the journal.
inline constexpr char kMsgJournalInterrupted[] = QT_TRANSLATE_NOOP(
    "TForm1", "前回の実行は正常に終了しませんでした。\n開始: %1\nレコード: %2\n%3\n\nこのジャーナルを開きますか?");
// %1 how many more interrupted journals there are.
inline constexpr char kMsgJournalOthers[] =
    QT_TRANSLATE_NOOP("TForm1", "ほかに中断された実行が %1 件あります。一覧は pelorix8-cli runs で見られます。");
// %1 how many files the run's journal is in (a run with a keep limit).
inline constexpr char kMsgJournalSegments[] = QT_TRANSLATE_NOOP(
    "TForm1", "この実行のレコードは %1 個のファイルに分かれています。開くのは最後のファイル (最も新しいレコード) です。");
inline const QString kJournalStartFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

} // namespace JournalTexts
