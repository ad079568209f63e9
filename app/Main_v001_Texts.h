#pragma once
// Every text the main window shows or writes, in one place.
#include <QString>

namespace MainTexts {

inline const QString kCaption = QStringLiteral("Pelorix8");
inline constexpr char kStartLine[] = QT_TRANSLATE_NOOP("TForm1", "メニュー \"ファイル\" > \"実行\" で GPIBモニタ がスタートします。");

// Settings file: its header and the keys, in the order they are written.
inline const QString kIniHeader = QStringLiteral("Pelorix8");
inline const QString kKey_hp2xx_exe = QStringLiteral("fhp2xx_exe");
inline const QString kKey_hp2xx_opt = QStringLiteral("fhp2xx_opt");
inline const QString kKey_hp2xx_ChkOExi = QStringLiteral("fhp2xx_ChkOExi");
inline const QString kKey_hp2xx_OutFTyp = QStringLiteral("fhp2xx_OutFTyp");
inline const QString kKey_SaveFPath_ASC = QStringLiteral("fSaveFPath_ASC");
inline const QString kKey_SaveFPath_BIN = QStringLiteral("fSaveFPath_BIN");
inline const QString kKey_SaveFPath_SYS = QStringLiteral("fSaveFPath_SYS");
inline const QString kKey_SaveFPath_EDT = QStringLiteral("fSaveFPath_EDT");
inline const QString kKey_SaveFPath_LBK = QStringLiteral("fSaveFPath_LBK");
inline const QString kKey_SaveFPath_MAC = QStringLiteral("fSaveFPath_MAC");
inline const QString kKey_Serv_Top = QStringLiteral("fServ_Top");
inline const QString kKey_Serv_Lef = QStringLiteral("fServ_Lef");
inline const QString kKey_Tool_Top = QStringLiteral("fTool_Top");
inline const QString kKey_Tool_Lef = QStringLiteral("fTool_Lef");
// Added after the keys above, so older versions read the file as before.
inline const QString kKey_Serv_PlotDir = QStringLiteral("fServ_PlotDir");
inline const QString kKey_Lang = QStringLiteral("fLang");
inline const QString kKey_TxMacro = QStringLiteral("TxMacro");
// Written after the keys above (and only once a mapping was chosen), so they stay as they were.
inline const QString kKey_SigrokChannels = QStringLiteral("fSigrokChannels");
// A settings file that cannot be read is left alone; one that was not read to its end is copied to
// a free name (".bak", ".bak.2", ...) before the close replaces it.
inline const QString kIniBackupExt = QStringLiteral(".bak");
inline constexpr char kMsgIniUnreadable[] = QT_TRANSLATE_NOOP(
    "TForm1", "設定ファイルを読み込めないため、既定の設定で起動します。このファイルは終了時にも上書きしません。");
// %1: why the settings file was not read to its end, %2: the settings file.
inline constexpr char kMsgIniIncomplete[] = QT_TRANSLATE_NOOP(
    "TForm1", "%1\r設定ファイル %2 を最後まで読み込めないため、既定の設定で起動します。元の内容は終了時に別の名前で残します。");
// %1: the settings file, %2: the copy of what it held.
inline constexpr char kMsgIniKept[] = QT_TRANSLATE_NOOP(
    "TForm1", "設定ファイル %1 を最後まで読み込めなかったため、元の内容を\r%2\rに残してから今回の設定を保存しました。");

// Converter defaults. On Linux the converter is the bare program name, found beside us or on PATH.
inline const QString kDefault_hp2xx_exe = QStringLiteral("hp2xx");
inline const QString kDefault_hp2xx_opt = QStringLiteral("-W 10000 -H 7200 -m png");
constexpr bool kDefault_hp2xx_ChkOExi = true;
inline const QString kDefault_hp2xx_OutFTyp = QStringLiteral(".png");

// Menus and commands: captions with their access keys.
inline constexpr char kMenuFile[] = QT_TRANSLATE_NOOP("TForm1", "ファイル (&F)");
inline constexpr char kMenuOpen[] = QT_TRANSLATE_NOOP("TForm1", "開く (&O)");
inline constexpr char kMenuSaveAs[] = QT_TRANSLATE_NOOP("TForm1", "名前を付けて保存 (&A)");
inline constexpr char kMenuDisp[] = QT_TRANSLATE_NOOP("TForm1", "表示 (&V)");
inline constexpr char kMenuTool[] = QT_TRANSLATE_NOOP("TForm1", "ツール (&T)");
inline constexpr char kMenuHelp[] = QT_TRANSLATE_NOOP("TForm1", "ヘルプ (&H)");
inline constexpr char kCmd_Open_System[] = QT_TRANSLATE_NOOP("TForm1", "システム データ (&S)");
inline constexpr char kCmd_Open_Macro[] = QT_TRANSLATE_NOOP("TForm1", "送信 マクロ (&M)");
inline constexpr char kCmd_SaveAs_EditData[] = QT_TRANSLATE_NOOP("TForm1", "編集 データ (&E)");
inline constexpr char kCmd_SaveAs_ASC[] = QT_TRANSLATE_NOOP("TForm1", "受信 オリジナル データ ASC (&A)");
inline constexpr char kCmd_SaveAs_BIN[] = QT_TRANSLATE_NOOP("TForm1", "受信 オリジナル データ BIN (&B)");
inline constexpr char kCmd_SaveAs_SYS[] = QT_TRANSLATE_NOOP("TForm1", "システム データ (&S)");
inline constexpr char kCmd_SaveAs_SR[] = QT_TRANSLATE_NOOP("TForm1", "sigrok セッション (&R)");
inline constexpr char kCmd_SaveAs_BLK[] = QT_TRANSLATE_NOOP("TForm1", "受信 最終ブロック データ (&P)");
inline constexpr char kCmd_SaveAs_TxMac[] = QT_TRANSLATE_NOOP("TForm1", "送信 マクロ (&M)");
inline constexpr char kCmd_File_Run[] = QT_TRANSLATE_NOOP("TForm1", "実行 (&R)");
inline constexpr char kCmd_File_Stop[] = QT_TRANSLATE_NOOP("TForm1", "停止 (&S)");
inline constexpr char kCmd_File_End[] = QT_TRANSLATE_NOOP("TForm1", "終了 (&X)");
inline constexpr char kCmd_Disp_SimpleLog[] = QT_TRANSLATE_NOOP("TForm1", "簡易 ログ (&S)");
inline constexpr char kCmd_Disp_NormLog[] = QT_TRANSLATE_NOOP("TForm1", "通常 ログ (&N)");
inline constexpr char kCmd_Disp_DetailLog[] = QT_TRANSLATE_NOOP("TForm1", "詳細 ログ (&D)");
inline constexpr char kCmd_Disp_ASC[] = QT_TRANSLATE_NOOP("TForm1", "受信 データ ASC (&A)");
inline constexpr char kCmd_Disp_Bus[] = QT_TRANSLATE_NOOP("TForm1", "バス解析 (&B)");
inline constexpr char kCmd_Tool_Option[] = QT_TRANSLATE_NOOP("TForm1", "オプション (&O)");
inline constexpr char kCmd_Tool_Service[] = QT_TRANSLATE_NOOP("TForm1", "サービス モード (&S)");
inline constexpr char kCmd_Help_About[] = QT_TRANSLATE_NOOP("TForm1", "バージョン情報 (&A)");

// File dialogs (the titles have two blanks after their first word).
inline constexpr char kTitle_EditData[] = QT_TRANSLATE_NOOP("TForm1", "保存  編集 データ");
inline constexpr char kTitle_ASC[] = QT_TRANSLATE_NOOP("TForm1", "保存  受信 オリジナル ASC データ");
inline constexpr char kTitle_BIN[] = QT_TRANSLATE_NOOP("TForm1", "保存  受信 オリジナル BIN データ");
inline constexpr char kTitle_SYS[] = QT_TRANSLATE_NOOP("TForm1", "保存  システム データ");
inline constexpr char kTitle_SR[] = QT_TRANSLATE_NOOP("TForm1", "保存  sigrok セッション");
inline constexpr char kTitle_BLK[] = QT_TRANSLATE_NOOP("TForm1", "受信 最終ブロック データ");
inline constexpr char kTitle_TxMac[] = QT_TRANSLATE_NOOP("TForm1", "保存  送信 マクロ");
inline constexpr char kTitle_Open_System[] = QT_TRANSLATE_NOOP("TForm1", "開く  システム データ");
// The macro open has always carried the macro save's title.
inline constexpr char kTitle_Open_Macro[] = QT_TRANSLATE_NOOP("TForm1", "保存  送信 マクロ");
inline constexpr char kFilter_TXT[] = QT_TRANSLATE_NOOP("TForm1", "受信 データ (*.txt)|*.txt|すべてのファイル (*.*)|*.*");
inline constexpr char kFilter_ASC[] = QT_TRANSLATE_NOOP("TForm1", "受信 データ (*.asc)|*.asc|すべてのファイル (*.*)|*.*");
inline constexpr char kFilter_BIN[] = QT_TRANSLATE_NOOP("TForm1", "受信 データ (*.bin)|*.bin|すべてのファイル (*.*)|*.*");
inline constexpr char kFilter_SYS[] = QT_TRANSLATE_NOOP("TForm1", "システム ファイル (*.sys)|*.sys|すべてのファイル (*.*)|*.*");
inline constexpr char kFilter_SR[] = QT_TRANSLATE_NOOP("TForm1", "sigrok セッション (*.sr)|*.sr|すべてのファイル (*.*)|*.*");
// The system data open also offers logic-analyser recordings.
inline constexpr char kFilter_Open_System[] = QT_TRANSLATE_NOOP("TForm1", "システム データ (*.sys *.sr)|*.sys;*.sr|システム ファイル (*.sys)|*.sys|sigrok セッション (*.sr)|*.sr|すべてのファイル (*.*)|*.*");
inline constexpr char kFilter_MAC[] = QT_TRANSLATE_NOOP("TForm1", "システム ファイル (*.mac)|*.mac|すべてのファイル (*.*)|*.*");
inline const QString kExt_TXT = QStringLiteral("txt");
inline const QString kExt_ASC = QStringLiteral("asc");
inline const QString kExt_BIN = QStringLiteral("bin");
inline const QString kExt_SYS = QStringLiteral("sys");
inline const QString kExt_SR = QStringLiteral("sr");
inline const QString kExt_BLK = QStringLiteral("blk");
inline const QString kExt_MAC = QStringLiteral("mac");

// Below the message of an adapter that cannot be opened: why, and what to do about it.
inline constexpr char kUsbNotAttached[] = QT_TRANSLATE_NOOP("TForm1", "アダプタ (%1) が接続されていません。USB ケーブルとアダプタの電源を確かめてください。");
inline constexpr char kUsbAccess[] = QT_TRANSLATE_NOOP("TForm1", "このユーザーはアダプタを開けません。udev ルールを入れてから、アダプタを差し直してください: %1");
inline constexpr char kUsbBusy[] = QT_TRANSLATE_NOOP("TForm1", "ほかのプログラムがアダプタを使っています。そのプログラムを閉じてから、やり直してください。");
inline constexpr char kUsbUnplugged[] = QT_TRANSLATE_NOOP("TForm1", "アダプタが抜かれました。差し直してから、やり直してください。");
inline constexpr char kUsbOther[] = QT_TRANSLATE_NOOP("TForm1", "アダプタを使えません (%1)。");
// The one command that lets the desktop's user open the adapter, with the rule where it is.
inline constexpr char kUdevRuleName[] = "70-pelorix8.rules";
inline const QString kUdevReload = QStringLiteral("sudo udevadm control --reload && sudo udevadm trigger");

// Reading a logic-analyser recording.
inline constexpr char kImportProgress[] = QT_TRANSLATE_NOOP("TForm1", "%1 を読み込んでいます...");
inline constexpr char kImportCancel[] = QT_TRANSLATE_NOOP("TForm1", "中止");

// A capture named on the command line that is not there.
// A file that is not what it should be: %1 the file, %2 the reason (of one or more lines).
inline constexpr char kMsgFaultInFile[] = QT_TRANSLATE_NOOP("TForm1", "%2\nファイル: %1");
inline constexpr char kMsgNoSuchFile[] = QT_TRANSLATE_NOOP("TForm1", "ファイルが見つかりません:\n%1");

// Warnings about captures: %1 the lines of a loaded file with fields that are not numbers, %2 the
// first of them; and a capture without records saved as system data.
inline constexpr char kMsgNonNumberLines[] = QT_TRANSLATE_NOOP(
    "TForm1", "数値でないフィールドを含む行が %1 行ありました (最初は %2 行目)。\rファイルの読み込み規則のとおりに読み込みました。");
inline constexpr char kMsgEmptyCapture[] = QT_TRANSLATE_NOOP(
    "TForm1", "キャプチャにレコードがないため、空のファイルを保存しました。空のファイルはシステム データとして読み込めません。");

} // namespace MainTexts
