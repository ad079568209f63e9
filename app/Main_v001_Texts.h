#pragma once
// Every text the main window shows or writes, in one place.
#include <QString>

namespace MainTexts {

inline const QString kCaption = QStringLiteral("Pelorix8");
inline const QString kStartLine =
    QStringLiteral("メニュー \"ファイル\" > \"実行\" で GPIBモニタ がスタートします。");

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
inline const QString kKey_TxMacro = QStringLiteral("TxMacro");
// Written after the keys above (and only once a mapping was chosen), so they stay as they were.
inline const QString kKey_SigrokChannels = QStringLiteral("fSigrokChannels");
// A settings file that cannot be read is left alone; one that was not read to its end is copied to
// a free name (".bak", ".bak.2", ...) before the close replaces it.
inline const QString kIniBackupExt = QStringLiteral(".bak");
inline const QString kMsgIniUnreadable =
    QStringLiteral("設定ファイルを読み込めないため、既定の設定で起動します。このファイルは終了時にも上書きしません。");
inline const QString kMsgIniKeptHead = QStringLiteral("設定ファイル ");
inline const QString kMsgIniKeptMiddle =
    QStringLiteral(" を最後まで読み込めなかったため、元の内容を\r");
inline const QString kMsgIniKeptTail = QStringLiteral("\rに残してから今回の設定を保存しました。");

// Converter defaults. On Linux the converter is the bare program name, found beside us or on PATH.
inline const QString kDefault_hp2xx_exe = QStringLiteral("hp2xx");
inline const QString kDefault_hp2xx_opt = QStringLiteral("-W 10000 -H 7200 -m png");
constexpr bool kDefault_hp2xx_ChkOExi = true;
inline const QString kDefault_hp2xx_OutFTyp = QStringLiteral(".png");

// Menus and commands: captions with their access keys.
inline const QString kMenuFile = QStringLiteral("ファイル (&F)");
inline const QString kMenuOpen = QStringLiteral("開く (&O)");
inline const QString kMenuSaveAs = QStringLiteral("名前を付けて保存 (&A)");
inline const QString kMenuDisp = QStringLiteral("表示 (&V)");
inline const QString kMenuTool = QStringLiteral("ツール (&T)");
inline const QString kMenuHelp = QStringLiteral("ヘルプ (&H)");
inline const QString kCmd_Open_System = QStringLiteral("システム データ (&S)");
inline const QString kCmd_Open_Macro = QStringLiteral("送信 マクロ (&M)");
inline const QString kCmd_SaveAs_EditData = QStringLiteral("編集 データ (&E)");
inline const QString kCmd_SaveAs_ASC = QStringLiteral("受信 オリジナル データ ASC (&A)");
inline const QString kCmd_SaveAs_BIN = QStringLiteral("受信 オリジナル データ BIN (&B)");
inline const QString kCmd_SaveAs_SYS = QStringLiteral("システム データ (&S)");
inline const QString kCmd_SaveAs_BLK = QStringLiteral("受信 最終ブロック データ (&P)");
inline const QString kCmd_SaveAs_TxMac = QStringLiteral("送信 マクロ (&M)");
inline const QString kCmd_File_Run = QStringLiteral("実行 (&R)");
inline const QString kCmd_File_Stop = QStringLiteral("停止 (&S)");
inline const QString kCmd_File_End = QStringLiteral("終了 (&X)");
inline const QString kCmd_Disp_SimpleLog = QStringLiteral("簡易 ログ (&S)");
inline const QString kCmd_Disp_NormLog = QStringLiteral("通常 ログ (&N)");
inline const QString kCmd_Disp_DetailLog = QStringLiteral("詳細 ログ (&D)");
inline const QString kCmd_Disp_ASC = QStringLiteral("受信 データ ASC (&A)");
inline const QString kCmd_Tool_Option = QStringLiteral("オプション (&O)");
inline const QString kCmd_Tool_Service = QStringLiteral("サービス モード (&S)");
inline const QString kCmd_Help_About = QStringLiteral("バージョン情報 (&A)");

// File dialogs (the titles have two blanks after their first word).
inline const QString kTitle_EditData = QStringLiteral("保存  編集 データ");
inline const QString kTitle_ASC = QStringLiteral("保存  受信 オリジナル ASC データ");
inline const QString kTitle_BIN = QStringLiteral("保存  受信 オリジナル BIN データ");
inline const QString kTitle_SYS = QStringLiteral("保存  システム データ");
inline const QString kTitle_BLK = QStringLiteral("受信 最終ブロック データ");
inline const QString kTitle_TxMac = QStringLiteral("保存  送信 マクロ");
inline const QString kTitle_Open_System = QStringLiteral("開く  システム データ");
// The macro open has always carried the macro save's title.
inline const QString kTitle_Open_Macro = QStringLiteral("保存  送信 マクロ");
inline const QString kFilter_TXT = QStringLiteral("受信 データ (*.txt)|*.txt|すべてのファイル (*.*)|*.*");
inline const QString kFilter_ASC = QStringLiteral("受信 データ (*.asc)|*.asc|すべてのファイル (*.*)|*.*");
inline const QString kFilter_BIN = QStringLiteral("受信 データ (*.bin)|*.bin|すべてのファイル (*.*)|*.*");
inline const QString kFilter_SYS = QStringLiteral("システム ファイル (*.sys)|*.sys|すべてのファイル (*.*)|*.*");
// The system data open also offers logic-analyser recordings.
inline const QString kFilter_Open_System =
    QStringLiteral("システム ファイル (*.sys)|*.sys|sigrok セッション (*.sr)|*.sr|すべてのファイル (*.*)|*.*");
inline const QString kFilter_MAC = QStringLiteral("システム ファイル (*.mac)|*.mac|すべてのファイル (*.*)|*.*");
inline const QString kExt_TXT = QStringLiteral("txt");
inline const QString kExt_ASC = QStringLiteral("asc");
inline const QString kExt_BIN = QStringLiteral("bin");
inline const QString kExt_SYS = QStringLiteral("sys");
inline const QString kExt_BLK = QStringLiteral("blk");
inline const QString kExt_MAC = QStringLiteral("mac");

// Below the message of an adapter that cannot be opened, unless the reason already points there.
inline const QString kUsbAccessDoc = QStringLiteral("docs/usb-access.md");
inline const QString kUsbAccessHint =
    QStringLiteral("アダプタの接続と使用許可 (udev ルールを入れる 1 行のコマンド) は docs/usb-access.md を見てください。");

// Transmit macro file.
inline const QString kMacroHeader = QStringLiteral("*** 送信 マクロ ***");
inline const QChar kMacroMark = QLatin1Char('*');
inline const QString kMsgNotMacro = QStringLiteral("送信マクロ と異なるので読み込みを中止しました");

// Reading a logic-analyser recording.
inline const QString kImportProgress = QStringLiteral("%1 を読み込んでいます...");
inline const QString kImportCancel = QStringLiteral("中止");

// A capture named on the command line that is not there.
inline const QString kMsgNoSuchFile = QStringLiteral("ファイルが見つかりません:\n%1");

} // namespace MainTexts
