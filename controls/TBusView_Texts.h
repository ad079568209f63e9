#pragma once
// Every text the bus analysis view shows, in one place. The analysis gives plain ASCII machine texts
// (the CLI's); the view shows its own words for the column headings, the kinds, the ends, the
// parties without an address and the warnings, looked up by their codes here, in the window's
// language (Japanese unless a translation is installed).
#include "analysis/TBusAnalysis.h"

#include <QCoreApplication>
#include <QString>

namespace BusViewTexts {

// Transaction columns, in the order of TBusColumn.
inline constexpr const char* kHeadings[kBusColumns] = {
    QT_TRANSLATE_NOOP("TBusView", "レコード"), QT_TRANSLATE_NOOP("TBusView", "時刻"),
    QT_TRANSLATE_NOOP("TBusView", "間隔"),     QT_TRANSLATE_NOOP("TBusView", "種類"),
    QT_TRANSLATE_NOOP("TBusView", "トーカ"),   QT_TRANSLATE_NOOP("TBusView", "リスナ"),
    QT_TRANSLATE_NOOP("TBusView", "終端"),     QT_TRANSLATE_NOOP("TBusView", "長さ"),
    QT_TRANSLATE_NOOP("TBusView", "内容"),     QT_TRANSLATE_NOOP("TBusView", "応答時間"),
    QT_TRANSLATE_NOOP("TBusView", "警告"),
};

// Per-device summary columns, in the order of TBusDeviceColumn, then the whole identity.
inline constexpr const char* kDeviceHeadings[kBusDeviceColumns + 1] = {
    QT_TRANSLATE_NOOP("TBusView", "アドレス"),        QT_TRANSLATE_NOOP("TBusView", "メーカー"),
    QT_TRANSLATE_NOOP("TBusView", "機種"),            QT_TRANSLATE_NOOP("TBusView", "送信 メッセージ"),
    QT_TRANSLATE_NOOP("TBusView", "送信 バイト"),     QT_TRANSLATE_NOOP("TBusView", "受信 メッセージ"),
    QT_TRANSLATE_NOOP("TBusView", "受信 バイト"),     QT_TRANSLATE_NOOP("TBusView", "シリアル ポール"),
    QT_TRANSLATE_NOOP("TBusView", "SRQ"),             QT_TRANSLATE_NOOP("TBusView", "識別 (*IDN?)"),
};

// Kinds, in the order of TBusKind.
inline constexpr const char* kKinds[kBusKinds] = {
    QT_TRANSLATE_NOOP("TBusView", "メッセージ"),     QT_TRANSLATE_NOOP("TBusView", "問い合わせ"),
    QT_TRANSLATE_NOOP("TBusView", "応答"),           QT_TRANSLATE_NOOP("TBusView", "シリアル ポール"),
    QT_TRANSLATE_NOOP("TBusView", "パラレル ポール"), QT_TRANSLATE_NOOP("TBusView", "ポール設定"),
    QT_TRANSLATE_NOOP("TBusView", "デバイス クリア"), QT_TRANSLATE_NOOP("TBusView", "トリガ"),
    QT_TRANSLATE_NOOP("TBusView", "ローカル"),       QT_TRANSLATE_NOOP("TBusView", "リモート"),
    QT_TRANSLATE_NOOP("TBusView", "ロックアウト"),   QT_TRANSLATE_NOOP("TBusView", "制御権 移譲"),
    QT_TRANSLATE_NOOP("TBusView", "IFC"),            QT_TRANSLATE_NOOP("TBusView", "コマンド"),
};

// Ends, in the order of TBusEnd.
inline constexpr const char* kEnds[] = {
    "",
    QT_TRANSLATE_NOOP("TBusView", "終端なし"),
    "EOI",
    "LF",
    "CR LF",
    "EOI+LF",
    QT_TRANSLATE_NOOP("TBusView", "アダプタ"),
};

// The talker of a message sent without an address.
inline constexpr char kController[] = QT_TRANSLATE_NOOP("TBusView", "コントローラ");
inline constexpr char kTalkOnly[] = QT_TRANSLATE_NOOP("TBusView", "トーク オンリー");
// A device's name after its address: "5 (HP 33120A)".
inline const QString kParty = QStringLiteral("%1 (%2)");

// Warnings, in the order of TBusWarning: %1 the record, %2 the talker, the SRQ patience or the byte.
inline constexpr const char* kWarnings[kBusWarnings] = {
    QT_TRANSLATE_NOOP("TBusView", "リスナのいないデータ (レコード %1)"),
    QT_TRANSLATE_NOOP("TBusView", "トーカ %2 が送信せずにアドレス解除 (レコード %1)"),
    QT_TRANSLATE_NOOP("TBusView", "EOI も終端文字もなくメッセージが途切れた (レコード %1)"),
    QT_TRANSLATE_NOOP("TBusView", "SRQ が %2 トランザクションの間ポールされない (レコード %1)"),
    QT_TRANSLATE_NOOP("TBusView", "SRQ が出ていないのに RQS (レコード %1)"),
    QT_TRANSLATE_NOOP("TBusView", "IFC 中のバスにバイト (レコード %1)"),
    QT_TRANSLATE_NOOP("TBusView", "不明なコマンド バイト 0x%2 (レコード %1)"),
};
inline const QString kWarningSeparator = QStringLiteral("; ");

// Above the per-device summary.
inline constexpr char kDevicesTitle[] = QT_TRANSLATE_NOOP("TBusView", "機器ごとの集計");
// Above the transactions: how many there are, how many warnings, and how to reach the records.
inline constexpr char kSummary[] = QT_TRANSLATE_NOOP("TBusView", "%1 トランザクション、警告 %2 件。");
inline constexpr char kActivateHint[] =
    QT_TRANSLATE_NOOP("TBusView", "行をダブルクリック (または Enter) すると、そのレコードを詳細 ログ に表示します。");

// Copying rows: the clipboard holds a copy whole, so a copy is kept to a size it handles well.
inline constexpr char kMsgTooManyToCopy[] = QT_TRANSLATE_NOOP(
    "TBusView",
    "%1 行が選択されていますが、コピーできるのは %2 行までです。\n"
    "すべての行は メニュー \"ファイル\" > \"名前を付けて保存\" > \"編集 データ\" で保存できます。");

// A text above in the window's language.
inline QString Tr(const char* text)
{
    return QCoreApplication::translate("TBusView", text);
}

} // namespace BusViewTexts
