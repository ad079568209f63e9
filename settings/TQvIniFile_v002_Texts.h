#pragma once
// The texts TQvIniFile writes into its files and shows in its message boxes.
#include <QCoreApplication>
#include <QString>

namespace QvIniFileTexts {

inline const QString kMark = QStringLiteral("!=====");
inline const QString kBeginPrefix = QStringLiteral("!===== begin ");
inline const QString kEndPrefix = QStringLiteral("!===== end ");
inline const QString kMarkSuffix = QStringLiteral(" =====");
inline const QString kLineEnd = QStringLiteral("\r\n");
// Between a series marker and a string member.
inline const QString kMemberSeparator = QStringLiteral(", ");

// Messages of the settings reader and writer (%1, %2: file name, line or index numbers).
inline constexpr char kMsgHeaderNotSet[] = QT_TRANSLATE_NOOP(
    "TQvIniFile", "プログラム修正必要 クラス=\"TQvIniFile\"\rAdd()関数をコールする前に SetHeader()関数でヘッダの設定が必要");
inline constexpr char kMsgWriteProtected[] = QT_TRANSLATE_NOOP("TQvIniFile", "TQvIniFile(): 書き込み禁止");

inline constexpr char kMsgNoFileName[] = QT_TRANSLATE_NOOP("TQvIniFile", "引数(ファイル名) が指定されていません");
inline constexpr char kMsgNotFound[] = QT_TRANSLATE_NOOP("TQvIniFile", "ファイル (%1) が見つかりません");
inline constexpr char kMsgNoContent[] = QT_TRANSLATE_NOOP("TQvIniFile", "ファイル (%1) の中身がありません");
inline constexpr char kMsgUnreadable[] = QT_TRANSLATE_NOOP("TQvIniFile", "読めないファイルです");
inline constexpr char kMsgHeaderMismatch[] = QT_TRANSLATE_NOOP("TQvIniFile", "ヘッダのスペルが一致しません");
inline constexpr char kMsgNoEndMark[] = QT_TRANSLATE_NOOP("TQvIniFile", "終端記号が無い為読めないファイルです");
inline constexpr char kMsgReadFailed[] = QT_TRANSLATE_NOOP("TQvIniFile", "ファイル読み込み中、%1行目で失敗しました。\r(%2)");
inline constexpr char kMsgIndex[] = QT_TRANSLATE_NOOP("TQvIniFile", "引数N=%1がfDataの配列数=%2 を超えています\rデバッグ必要");

// A message above in the window's language (Japanese unless a translation is installed).
inline QString Tr(const char* text)
{
    return QCoreApplication::translate("TQvIniFile", text);
}

} // namespace QvIniFileTexts
