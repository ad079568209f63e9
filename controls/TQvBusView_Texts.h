#pragma once
// Every text the bus analysis view shows, in one place. The analysis gives plain ASCII machine texts
// (the CLI's); the view shows its own words for the column headings, the kinds, the ends, the
// parties without an address and the warnings, looked up by their codes here.
#include "analysis/TBusAnalysis.h"

#include <QString>
#include <array>

namespace BusViewTexts {

// Transaction columns, in the order of TBusColumn.
inline const std::array<QString, kBusColumns> kHeadings = {
    QStringLiteral("レコード"), QStringLiteral("時刻"), QStringLiteral("間隔"),   QStringLiteral("種類"),
    QStringLiteral("トーカ"),   QStringLiteral("リスナ"), QStringLiteral("終端"), QStringLiteral("長さ"),
    QStringLiteral("内容"),     QStringLiteral("応答時間"), QStringLiteral("警告"),
};

// Per-device summary columns, in the order of TBusDeviceColumn, then the whole identity.
inline const std::array<QString, kBusDeviceColumns + 1> kDeviceHeadings = {
    QStringLiteral("アドレス"),     QStringLiteral("メーカー"),     QStringLiteral("機種"),
    QStringLiteral("送信 メッセージ"), QStringLiteral("送信 バイト"), QStringLiteral("受信 メッセージ"),
    QStringLiteral("受信 バイト"),   QStringLiteral("シリアル ポール"), QStringLiteral("SRQ"),
    QStringLiteral("識別 (*IDN?)"),
};

// Kinds, in the order of TBusKind.
inline const std::array<QString, kBusKinds> kKinds = {
    QStringLiteral("メッセージ"),     QStringLiteral("問い合わせ"),   QStringLiteral("応答"),
    QStringLiteral("シリアル ポール"), QStringLiteral("パラレル ポール"), QStringLiteral("ポール設定"),
    QStringLiteral("デバイス クリア"), QStringLiteral("トリガ"),       QStringLiteral("ローカル"),
    QStringLiteral("リモート"),       QStringLiteral("ロックアウト"),   QStringLiteral("制御権 移譲"),
    QStringLiteral("IFC"),            QStringLiteral("コマンド"),
};

// Ends, in the order of TBusEnd.
inline const std::array<QString, 7> kEnds = {
    QString(),          QStringLiteral("終端なし"), QStringLiteral("EOI"),     QStringLiteral("LF"),
    QStringLiteral("CR LF"), QStringLiteral("EOI+LF"), QStringLiteral("アダプタ"),
};

// The talker of a message sent without an address.
inline const QString kController = QStringLiteral("コントローラ");
inline const QString kTalkOnly = QStringLiteral("トーク オンリー");
// A device's name after its address: "5 (HP 33120A)".
inline const QString kParty = QStringLiteral("%1 (%2)");

// Warnings, in the order of TBusWarning: %1 the record, %2 the talker, the SRQ patience or the byte.
inline const std::array<QString, kBusWarnings> kWarnings = {
    QStringLiteral("リスナのいないデータ (レコード %1)"),
    QStringLiteral("トーカ %2 が送信せずにアドレス解除 (レコード %1)"),
    QStringLiteral("EOI も終端文字もなくメッセージが途切れた (レコード %1)"),
    QStringLiteral("SRQ が %2 トランザクションの間ポールされない (レコード %1)"),
    QStringLiteral("SRQ が出ていないのに RQS (レコード %1)"),
    QStringLiteral("IFC 中のバスにバイト (レコード %1)"),
    QStringLiteral("不明なコマンド バイト 0x%2 (レコード %1)"),
};
inline const QString kWarningSeparator = QStringLiteral("; ");

// Above the per-device summary.
inline const QString kDevicesTitle = QStringLiteral("機器ごとの集計");
// Above the transactions: how many there are, how many warnings, and how to reach the records.
inline const QString kSummary = QStringLiteral("%1 トランザクション、警告 %2 件。");
inline const QString kActivateHint =
    QStringLiteral("行をダブルクリック (または Enter) すると、そのレコードを詳細 ログ に表示します。");

// Copying rows: the clipboard holds a copy whole, so a copy is kept to a size it handles well.
inline const QString kMsgTooManyToCopy = QStringLiteral(
    "%1 行が選択されていますが、コピーできるのは %2 行までです。\n"
    "すべての行は メニュー \"ファイル\" > \"名前を付けて保存\" > \"編集 データ\" で保存できます。");

} // namespace BusViewTexts
