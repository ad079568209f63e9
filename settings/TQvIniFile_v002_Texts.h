#pragma once
// The texts TQvIniFile writes into its files and shows in its message boxes.
#include <QString>

namespace QvIniFileTexts {

inline const QString kMark = QStringLiteral("!=====");
inline const QString kBeginPrefix = QStringLiteral("!===== begin ");
inline const QString kEndPrefix = QStringLiteral("!===== end ");
inline const QString kMarkSuffix = QStringLiteral(" =====");
inline const QString kLineEnd = QStringLiteral("\r\n");
// Between a series marker and a string member.
inline const QString kMemberSeparator = QStringLiteral(", ");

inline const QString kMsgHeaderNotSet =
    QStringLiteral("プログラム修正必要 クラス=\"TQvIniFile\"\r"
                   "Add()関数をコールする前に SetHeader()関数でヘッダの設定が必要");
inline const QString kMsgWriteProtected = QStringLiteral("TQvIniFile(): 書き込み禁止");

inline const QString kMsgNoFileName = QStringLiteral("引数(ファイル名) が指定されていません");
inline const QString kMsgFileOpen = QStringLiteral("ファイル (");
inline const QString kMsgNotFoundTail = QStringLiteral(") が見つかりません");
inline const QString kMsgNoContentTail = QStringLiteral(") の中身がありません");
inline const QString kMsgUnreadable = QStringLiteral("読めないファイルです");
inline const QString kMsgHeaderMismatch = QStringLiteral("ヘッダのスペルが一致しません");
inline const QString kMsgNoEndMark = QStringLiteral("終端記号が無い為読めないファイルです");

inline const QString kMsgReadFailedHead = QStringLiteral("ファイル読み込み中、");
inline const QString kMsgReadFailedTail = QStringLiteral("行目で失敗しました。");

inline const QString kMsgIndexHead = QStringLiteral("引数N=");
inline const QString kMsgIndexMiddle = QStringLiteral("がfDataの配列数=");
inline const QString kMsgIndexTail = QStringLiteral(" を超えています\rデバッグ必要");

} // namespace QvIniFileTexts
