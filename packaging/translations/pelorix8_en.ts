<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TChannelMapDialog</name>
    <message>
        <source>チャネルの割り当て</source>
        <translation>Channel Mapping</translation>
    </message>
    <message>
        <source>%1 のチャネル名から GPIB の信号線が分かりません。
それぞれの信号線を記録したチャネルを選んでください。</source>
        <translation>The channel names of %1 do not tell the GPIB lines.
Choose the channel that recorded each line.</translation>
    </message>
    <message>
        <source>(なし)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>%1 (省略可)</source>
        <translation>%1 (optional)</translation>
    </message>
    <message>
        <source>チャネルを選んでいない信号線: %1</source>
        <translation>Lines without a channel: %1</translation>
    </message>
    <message>
        <source>チャネル %1 を二つの信号線に選んでいます</source>
        <translation>Channel %1 is chosen for two lines</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>%2
ファイル: %1</source>
        <translation>%2
File: %1</translation>
    </message>
    <message>
        <source>メニュー &quot;ファイル&quot; &gt; &quot;実行&quot; で GPIBモニタ がスタートします。</source>
        <translation>Menu &quot;File&quot; &gt; &quot;Run&quot; starts the GPIB monitor.</translation>
    </message>
    <message>
        <source>ファイル (&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>開く (&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>名前を付けて保存 (&amp;A)</source>
        <translation>Save &amp;As</translation>
    </message>
    <message>
        <source>表示 (&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>ツール (&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>ヘルプ (&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>システム データ (&amp;S)</source>
        <translation>&amp;System Data</translation>
    </message>
    <message>
        <source>sigrok セッション (&amp;R)</source>
        <translation>sigrok Session (&amp;R)</translation>
    </message>
    <message>
        <source>送信 マクロ (&amp;M)</source>
        <translation>Transmit &amp;Macro</translation>
    </message>
    <message>
        <source>編集 データ (&amp;E)</source>
        <translation>&amp;Edited Data</translation>
    </message>
    <message>
        <source>受信 オリジナル データ ASC (&amp;A)</source>
        <translation>Received Original Data &amp;ASC</translation>
    </message>
    <message>
        <source>受信 オリジナル データ BIN (&amp;B)</source>
        <translation>Received Original Data &amp;BIN</translation>
    </message>
    <message>
        <source>受信 最終ブロック データ (&amp;P)</source>
        <translation>Received Last Block Data (&amp;P)</translation>
    </message>
    <message>
        <source>実行 (&amp;R)</source>
        <translation>&amp;Run</translation>
    </message>
    <message>
        <source>停止 (&amp;S)</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>終了 (&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>簡易 ログ (&amp;S)</source>
        <translation>&amp;Simple Log</translation>
    </message>
    <message>
        <source>通常 ログ (&amp;N)</source>
        <translation>&amp;Normal Log</translation>
    </message>
    <message>
        <source>詳細 ログ (&amp;D)</source>
        <translation>&amp;Detailed Log</translation>
    </message>
    <message>
        <source>受信 データ ASC (&amp;A)</source>
        <translation>Received Data &amp;ASC</translation>
    </message>
    <message>
        <source>オプション (&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>サービス モード (&amp;S)</source>
        <translation>&amp;Service Mode</translation>
    </message>
    <message>
        <source>バージョン情報 (&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>保存  編集 データ</source>
        <translation>Save  Edited Data</translation>
    </message>
    <message>
        <source>保存  受信 オリジナル ASC データ</source>
        <translation>Save  Received Original ASC Data</translation>
    </message>
    <message>
        <source>保存  受信 オリジナル BIN データ</source>
        <translation>Save  Received Original BIN Data</translation>
    </message>
    <message>
        <source>保存  システム データ</source>
        <translation>Save  System Data</translation>
    </message>
    <message>
        <source>保存  sigrok セッション</source>
        <translation>Save  sigrok Session</translation>
    </message>
    <message>
        <source>受信 最終ブロック データ</source>
        <translation>Received Last Block Data</translation>
    </message>
    <message>
        <source>保存  送信 マクロ</source>
        <translation>Save  Transmit Macro</translation>
    </message>
    <message>
        <source>開く  システム データ</source>
        <translation>Open  System Data</translation>
    </message>
    <message>
        <source>受信 データ (*.txt)|*.txt|すべてのファイル (*.*)|*.*</source>
        <translation>Received data (*.txt)|*.txt|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>受信 データ (*.asc)|*.asc|すべてのファイル (*.*)|*.*</source>
        <translation>Received data (*.asc)|*.asc|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>受信 データ (*.bin)|*.bin|すべてのファイル (*.*)|*.*</source>
        <translation>Received data (*.bin)|*.bin|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>システム ファイル (*.sys)|*.sys|すべてのファイル (*.*)|*.*</source>
        <translation>System files (*.sys)|*.sys|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>sigrok セッション (*.sr)|*.sr|すべてのファイル (*.*)|*.*</source>
        <translation>sigrok sessions (*.sr)|*.sr|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>システム ファイル (*.mac)|*.mac|すべてのファイル (*.*)|*.*</source>
        <translation>Transmit macros (*.mac)|*.mac|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>送信マクロ と異なるので読み込みを中止しました</source>
        <translation>This is not a transmit macro, so it was not loaded.</translation>
    </message>
    <message>
        <source>設定ファイルを読み込めないため、既定の設定で起動します。このファイルは終了時にも上書きしません。</source>
        <translation>The settings file cannot be read, so the program starts with the default settings. This file is not overwritten when the program ends either.</translation>
    </message>
    <message>
        <source>%1<byte value="xd"/>設定ファイル %2 を最後まで読み込めないため、既定の設定で起動します。元の内容は終了時に別の名前で残します。</source>
        <translation>%1<byte value="xd"/>The settings file %2 cannot be read to its end, so the program starts with the default settings. Its contents are kept under another name when the program ends.</translation>
    </message>
    <message>
        <source>設定ファイル %1 を最後まで読み込めなかったため、元の内容を<byte value="xd"/>%2<byte value="xd"/>に残してから今回の設定を保存しました。</source>
        <translation>The settings file %1 could not be read to its end, so its contents were kept in<byte value="xd"/>%2<byte value="xd"/>before the settings of this session were saved.</translation>
    </message>
    <message>
        <source>システム データ (*.sys *.sr)|*.sys;*.sr|システム ファイル (*.sys)|*.sys|sigrok セッション (*.sr)|*.sr|すべてのファイル (*.*)|*.*</source>
        <translation>Captures (*.sys *.sr)|*.sys;*.sr|System files (*.sys)|*.sys|sigrok sessions (*.sr)|*.sr|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>アダプタ (%1) が接続されていません。USB ケーブルとアダプタの電源を確かめてください。</source>
        <translation>No adapter (%1) is attached. Check the USB cable and the adapter&apos;s power.</translation>
    </message>
    <message>
        <source>このユーザーはアダプタを開けません。udev ルールを入れてから、アダプタを差し直してください: %1</source>
        <translation>This user may not open the adapter. Install the udev rule, then plug the adapter in again: %1</translation>
    </message>
    <message>
        <source>ほかのプログラムがアダプタを使っています。そのプログラムを閉じてから、やり直してください。</source>
        <translation>Another program holds the adapter. Close it and try again.</translation>
    </message>
    <message>
        <source>アダプタが抜かれました。差し直してから、やり直してください。</source>
        <translation>The adapter was unplugged. Plug it in again and try again.</translation>
    </message>
    <message>
        <source>アダプタを使えません (%1)。</source>
        <translation>The adapter cannot be used (%1).</translation>
    </message>
    <message>
        <source>%1 を読み込んでいます...</source>
        <translation>Reading %1...</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>バス解析 (&amp;B)</source>
        <translation>&amp;Bus Analysis</translation>
    </message>
    <message>
        <source>ファイルが見つかりません:
%1</source>
        <translation>File not found:
%1</translation>
    </message>
    <message>
        <source>数値でないフィールドを含む行が %1 行ありました (最初は %2 行目)。<byte value="xd"/>ファイルの読み込み規則のとおりに読み込みました。</source>
        <translation>%1 line(s) had fields that are not numbers (the first is line %2).<byte value="xd"/>They were read as the file format reads them.</translation>
    </message>
    <message>
        <source>キャプチャにレコードがないため、空のファイルを保存しました。空のファイルはシステム データとして読み込めません。</source>
        <translation>The capture has no records, so the saved file is empty. An empty file cannot be opened as system data.</translation>
    </message>
    <message>
        <source>ジャーナルの書き込みが止まりました (%1)。実行はジャーナルなしで続きます。</source>
        <translation>The journal stopped (%1). The run goes on without it.</translation>
    </message>
    <message>
        <source>前回の実行は正常に終了しませんでした。
開始: %1
レコード: %2
%3

このジャーナルを開きますか?</source>
        <translation>The last run did not end normally.
Started: %1
Records: %2
%3

Open its journal?</translation>
    </message>
    <message>
        <source>ほかに中断された実行が %1 件あります。一覧は pelorix8-cli runs で見られます。</source>
        <translation>%1 more runs were interrupted; pelorix8-cli runs lists them.</translation>
    </message>
    <message>
        <source>この実行のレコードは %1 個のファイルに分かれています。開くのは最後のファイル (最も新しいレコード) です。</source>
        <translation>This run's records are in %1 files; the last of them (the newest records) opens.</translation>
    </message>
    <message>
        <source>タイムライン (&amp;L)</source>
        <translation>Time&amp;line</translation>
    </message>
    <message>
        <source>レコード番号 (&amp;R)</source>
        <translation>&amp;Record Numbers</translation>
    </message>
    <message>
        <source>時刻 (&amp;T)</source>
        <translation>&amp;Times</translation>
    </message>
    <message>
        <source>色分け (&amp;C)</source>
        <translation>&amp;Colours</translation>
    </message>
    <message>
        <source>マークの設定/解除 (&amp;M)</source>
        <translation>Set/Clear &amp;Mark</translation>
    </message>
    <message>
        <source>次のマーク (&amp;X)</source>
        <translation>Ne&amp;xt Mark</translation>
    </message>
    <message>
        <source>前のマーク (&amp;E)</source>
        <translation>Pr&amp;evious Mark</translation>
    </message>
    <message>
        <source>マーク一覧 (&amp;I)</source>
        <translation>Mark L&amp;ist</translation>
    </message>
    <message>
        <source>レコード %1</source>
        <translation>Record %1</translation>
    </message>
    <message>
        <source>レコード %1: %2</source>
        <translation>Record %1: %2</translation>
    </message>
    <message>
        <source>前のマークから %1</source>
        <translation>from the mark before %1</translation>
    </message>
    <message>
        <source>レコード %1 - %2</source>
        <translation>Records %1 - %2</translation>
    </message>
    <message>
        <source>レコード %1 - %2: %3</source>
        <translation>Records %1 - %2: %3</translation>
    </message>
    <message>
        <source>ユーザー</source>
        <translation>User</translation>
    </message>
    <message>
        <source>トリガー: %1</source>
        <translation>Trigger: %1</translation>
    </message>
    <message>
        <source>トリガー (&amp;G)</source>
        <translation>Tri&amp;gger</translation>
    </message>
    <message>
        <source>トリガー待機: %1</source>
        <translation>Trigger armed: %1</translation>
    </message>
    <message>
        <source>トリガー成立: レコード %1 (%2)</source>
        <translation>Triggered: record %1 (%2)</translation>
    </message>
    <message>
        <source>最大 %1 レコード</source>
        <translation>at most %1 records</translation>
    </message>
    <message>
        <source>最大 %1</source>
        <translation>at most %1</translation>
    </message>
</context>
<context>
    <name>TMarkListDialog</name>
    <message>
        <source>マーク一覧</source>
        <translation>Marks</translation>
    </message>
    <message>
        <source>マークはありません。Ctrl+M でレコードにマークを付けます。</source>
        <translation>No marks. Ctrl+M marks a record.</translation>
    </message>
    <message>
        <source>マーク %1 件のうち最初の %2 件です。</source>
        <translation>The first %2 of %1 marks.</translation>
    </message>
    <message>
        <source>レコード</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Set by</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Record's line</translation>
    </message>
</context>
<context>
    <name>TTriggerDialog</name>
    <message>
        <source>トリガー</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>条件はカンマで区切り、どれか一つが成り立てば成立します:
srq  ifc  ren-dropped  rqs  warning  talk=5  listen=5/3  hex=0D0A  text=ERR  records=N  time=90s</source>
        <translation>Conditions are separated by commas; any one of them holding is enough:
srq  ifc  ren-dropped  rqs  warning  talk=5  listen=5/3  hex=0D0A  text=ERR  records=N  time=90s</translation>
    </message>
    <message>
        <source>停止する条件 (&amp;S):</source>
        <translation>&amp;Stop on:</translation>
    </message>
    <message>
        <source>停止までのレコード数 (&amp;A):</source>
        <translation>Records &amp;after the trigger:</translation>
    </message>
    <message>
        <source>マークする条件 (&amp;M):</source>
        <translation>&amp;Mark on:</translation>
    </message>
    <message>
        <source>最大レコード数 (&amp;R):</source>
        <translation>Maximum &amp;records:</translation>
    </message>
    <message>
        <source>最大時間 (&amp;T):</source>
        <translation>Maximum &amp;time:</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>none</translation>
    </message>
    <message>
        <source>例: 500ms, 90s, 15m, 2h (空欄: なし)</source>
        <translation>e.g. 500ms, 90s, 15m, 2h (empty: none)</translation>
    </message>
    <message>
        <source>読めない条件: %1</source>
        <translation>Condition not understood: %1</translation>
    </message>
    <message>
        <source>時間は数字に ms, s, m, h を付けて書きます (1 年まで)。</source>
        <translation>A time is a number with ms, s, m or h (at most a year).</translation>
    </message>
    <message>
        <source>メモリに残すレコード数 (&amp;K):</source>
        <translation>Records &amp;kept in memory:</translation>
    </message>
    <message>
        <source>すべて</source>
        <translation>All</translation>
    </message>
    <message>
        <source>これより古いレコードはメモリから消え、ジャーナルにだけ残ります。</source>
        <translation>Older records leave memory and stay only in the journal.</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Service Mode</source>
        <translation>Service Mode</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>CheckSum</source>
        <translation>CheckSum</translation>
    </message>
    <message>
        <source>HPGLデータを他の形式に変換</source>
        <translation>Convert HP-GL data to another format</translation>
    </message>
    <message>
        <source>変換ソフト：</source>
        <translation>Converter:</translation>
    </message>
    <message>
        <source>オプション：</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>変換後のファイルタイプ：</source>
        <translation>Output file type:</translation>
    </message>
    <message>
        <source>ドットも含めてください</source>
        <translation>Include the dot</translation>
    </message>
    <message>
        <source>編集データ</source>
        <translation>Edited data</translation>
    </message>
    <message>
        <source>受信オリジナルデータ</source>
        <translation>Received data</translation>
    </message>
    <message>
        <source>最終受信ブロック</source>
        <translation>Last block</translation>
    </message>
    <message>
        <source>出力先：</source>
        <translation>Save in:</translation>
    </message>
    <message>
        <source>変換したファイルを保存するフォルダを選びます</source>
        <translation>Chooses the folder for the plot files and the converted files</translation>
    </message>
    <message>
        <source>出力先フォルダの選択</source>
        <translation>Folder for the plot and converted files</translation>
    </message>
    <message>
        <source>編集データが無いです</source>
        <translation>There is no edited data.</translation>
    </message>
    <message>
        <source>変換するデータがありません</source>
        <translation>There is no data to convert.</translation>
    </message>
    <message>
        <source>HPGLファイルの生成に失敗しました</source>
        <translation>The HP-GL file could not be made.</translation>
    </message>
    <message>
        <source>%1 が Pelorix8 のフォルダ (%2) にも PATH にも見つかりません</source>
        <translation>%1 is neither in the folder of Pelorix8 (%2) nor on PATH</translation>
    </message>
    <message>
        <source>%1 が Pelorix8 のフォルダ (%2) に見つかりません</source>
        <translation>%1 is not in the folder of Pelorix8 (%2)</translation>
    </message>
    <message>
        <source>%1 でエラー発生</source>
        <translation>Error in %1</translation>
    </message>
    <message>
        <source>(起動できません: %1)</source>
        <translation>(it cannot be started: %1)</translation>
    </message>
    <message>
        <source>(オプションの引用符が閉じていません)</source>
        <translation>(a quote in the options is not closed)</translation>
    </message>
    <message>
        <source>(異常終了しました)</source>
        <translation>(it crashed)</translation>
    </message>
    <message>
        <source>(終了コード %1)</source>
        <translation>(exit code %1)</translation>
    </message>
    <message>
        <source>(変換後のファイル %1 ができていません)</source>
        <translation>(the converted file %1 was not made)</translation>
    </message>
    <message>
        <source>%1 が %2 秒たっても終わらないので止めました</source>
        <translation>%1 was stopped: it had not ended after %2 seconds</translation>
    </message>
    <message>
        <source>正常終了</source>
        <translation>Completed</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>Option</source>
        <translation>Option</translation>
    </message>
    <message>
        <source>PICマイコンの EEPROM の参照と書き換え</source>
        <translation>Read and rewrite the EEPROM of the PIC microcontroller</translation>
    </message>
    <message>
        <source>PICファーム バージョン  メジャー：</source>
        <translation>PIC firmware version  major:</translation>
    </message>
    <message>
        <source>マイナー：</source>
        <translation>minor:</translation>
    </message>
    <message>
        <source>GPIB マイ アドレス：</source>
        <translation>GPIB my address:</translation>
    </message>
    <message>
        <source>(0 ～ 30)</source>
        <translation>(0 to 30)</translation>
    </message>
    <message>
        <source>GPIB 終端コード：</source>
        <translation>GPIB terminator:</translation>
    </message>
    <message>
        <source>GPIB タイムアウト (sec)：</source>
        <translation>GPIB time-out (sec):</translation>
    </message>
    <message>
        <source>(1sec ～ 30sec)</source>
        <translation>(1 to 30 sec)</translation>
    </message>
    <message>
        <source>GPIB デフォルトのポート状態：</source>
        <translation>GPIB default port state:</translation>
    </message>
    <message>
        <source>コントローラー + リスナー</source>
        <translation>Controller + listener</translation>
    </message>
    <message>
        <source>全入力ポート</source>
        <translation>All ports input</translation>
    </message>
    <message>
        <source>エラー ダイアログ OFF：</source>
        <translation>Error dialog OFF:</translation>
    </message>
    <message>
        <source>エラー戻値が有る関数</source>
        <translation>With error return</translation>
    </message>
    <message>
        <source>エラー戻値が無い関数</source>
        <translation>Without error return</translation>
    </message>
    <message>
        <source>GPIB モニタ マイ アドレス：</source>
        <translation>GPIB monitor my address:</translation>
    </message>
    <message>
        <source>FET ON 抵抗 (Ω)：</source>
        <translation>FET ON resistance (Ω):</translation>
    </message>
    <message>
        <source>(1 ～ 255 整数)</source>
        <translation>(integer, 1 to 255)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TMainLink</name>
    <message>
        <source>[ESC]キーを押すと停止します。</source>
        <translation>Hold down the [ESC] key to stop.</translation>
    </message>
    <message>
        <source>USB TX EP オープン</source>
        <translation>USB TX EP open</translation>
    </message>
    <message>
        <source>USB RX EP オープン</source>
        <translation>USB RX EP open</translation>
    </message>
    <message>
        <source>USB TX EP クローズ</source>
        <translation>USB TX EP close</translation>
    </message>
    <message>
        <source>$38 EEPROM 61-byte 読出し</source>
        <translation>$38 EEPROM 61-byte read</translation>
    </message>
    <message>
        <source>$37 EEPROM 61-byte 書込み</source>
        <translation>$37 EEPROM 61-byte write</translation>
    </message>
    <message>
        <source>$10 GPIBモニタON</source>
        <translation>$10 GPIB monitor ON</translation>
    </message>
    <message>
        <source>$12 GPIBモニタ受信</source>
        <translation>$12 GPIB monitor receive</translation>
    </message>
    <message>
        <source>$14 残データ吸上げ</source>
        <translation>$14 draw off the remaining data</translation>
    </message>
    <message>
        <source>$11 GPIBモニタOFF</source>
        <translation>$11 GPIB monitor OFF</translation>
    </message>
    <message>
        <source>$43 GPIB 連続データ送信中 61-byte越え</source>
        <translation>$43 GPIB data transmit, more than 61 bytes</translation>
    </message>
    <message>
        <source>$43 GPIB 連続データ送信中 61-byte以下</source>
        <translation>$43 GPIB data transmit, 61 bytes or fewer</translation>
    </message>
    <message>
        <source>PC→USB 通信エラー<byte value="xd"/>(%1)</source>
        <translation>PC→USB communication error<byte value="xd"/>(%1)</translation>
    </message>
    <message>
        <source>USB→PC 通信エラー<byte value="xd"/>(%1)</source>
        <translation>USB→PC communication error<byte value="xd"/>(%1)</translation>
    </message>
    <message>
        <source>GPIB 通信エラー Err=0x%1<byte value="xd"/>(%2)</source>
        <translation>GPIB communication error Err=0x%1<byte value="xd"/>(%2)</translation>
    </message>
    <message>
        <source>応答が短すぎます (受信 %1 バイト、必要 %2 バイト)</source>
        <translation>The reply is too short (%1 bytes received, %2 bytes needed)</translation>
    </message>
    <message>
        <source>GPIBモニタ 実行中のエラーで停止しました<byte value="xd"/>(%1)</source>
        <translation>The GPIB monitor stopped on an error while running<byte value="xd"/>(%1)</translation>
    </message>
</context>
<context>
    <name>TBusView</name>
    <message>
        <source>レコード</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>時刻</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>間隔</source>
        <translation>Delta</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>トーカ</source>
        <translation>Talker</translation>
    </message>
    <message>
        <source>リスナ</source>
        <translation>Listeners</translation>
    </message>
    <message>
        <source>終端</source>
        <translation>End</translation>
    </message>
    <message>
        <source>長さ</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>応答時間</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warnings</translation>
    </message>
    <message>
        <source>アドレス</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>メーカー</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>機種</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>送信 メッセージ</source>
        <translation>Talked Messages</translation>
    </message>
    <message>
        <source>送信 バイト</source>
        <translation>Talked Bytes</translation>
    </message>
    <message>
        <source>受信 メッセージ</source>
        <translation>Heard Messages</translation>
    </message>
    <message>
        <source>受信 バイト</source>
        <translation>Heard Bytes</translation>
    </message>
    <message>
        <source>シリアル ポール</source>
        <translation>Serial Poll</translation>
    </message>
    <message>
        <source>SRQ</source>
        <translation>SRQ</translation>
    </message>
    <message>
        <source>識別 (*IDN?)</source>
        <translation>Identity (*IDN?)</translation>
    </message>
    <message>
        <source>メッセージ</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>問い合わせ</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>応答</source>
        <translation>Response</translation>
    </message>
    <message>
        <source>パラレル ポール</source>
        <translation>Parallel Poll</translation>
    </message>
    <message>
        <source>ポール設定</source>
        <translation>Poll Config</translation>
    </message>
    <message>
        <source>デバイス クリア</source>
        <translation>Device Clear</translation>
    </message>
    <message>
        <source>トリガ</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <source>ローカル</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>リモート</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>ロックアウト</source>
        <translation>Lockout</translation>
    </message>
    <message>
        <source>制御権 移譲</source>
        <translation>Take Control</translation>
    </message>
    <message>
        <source>IFC</source>
        <translation>IFC</translation>
    </message>
    <message>
        <source>コマンド</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>終端なし</source>
        <translation>not ended</translation>
    </message>
    <message>
        <source>アダプタ</source>
        <translation>by adapter</translation>
    </message>
    <message>
        <source>コントローラ</source>
        <translation>controller</translation>
    </message>
    <message>
        <source>トーク オンリー</source>
        <translation>talk-only</translation>
    </message>
    <message>
        <source>リスナのいないデータ (レコード %1)</source>
        <translation>data with no listener (record %1)</translation>
    </message>
    <message>
        <source>トーカ %2 が送信せずにアドレス解除 (レコード %1)</source>
        <translation>talker %2 addressed and unaddressed without sending (record %1)</translation>
    </message>
    <message>
        <source>EOI も終端文字もなくメッセージが途切れた (レコード %1)</source>
        <translation>message cut without EOI or terminator (record %1)</translation>
    </message>
    <message>
        <source>SRQ が %2 トランザクションの間ポールされない (レコード %1)</source>
        <translation>SRQ held across %2 transactions with no poll (record %1)</translation>
    </message>
    <message>
        <source>SRQ が出ていないのに RQS (レコード %1)</source>
        <translation>RQS while SRQ was not asserted (record %1)</translation>
    </message>
    <message>
        <source>IFC 中のバスにバイト (レコード %1)</source>
        <translation>bytes on the bus during IFC (record %1)</translation>
    </message>
    <message>
        <source>不明なコマンド バイト 0x%2 (レコード %1)</source>
        <translation>unknown command byte 0x%2 (record %1)</translation>
    </message>
    <message>
        <source>機器ごとの集計</source>
        <translation>Per-device summary</translation>
    </message>
    <message>
        <source>%1 トランザクション、警告 %2 件。</source>
        <translation>%1 transactions, %2 warnings. </translation>
    </message>
    <message>
        <source>行をダブルクリック (または Enter) すると、そのレコードを詳細 ログ に表示します。</source>
        <translation>Double-click a row (or press Enter) to show its records in the detailed log.</translation>
    </message>
    <message>
        <source>%1 行が選択されていますが、コピーできるのは %2 行までです。
すべての行は メニュー &quot;ファイル&quot; &gt; &quot;名前を付けて保存&quot; &gt; &quot;編集 データ&quot; で保存できます。</source>
        <translation>%1 rows are selected, but at most %2 rows can be copied.
All rows can be saved with menu &quot;File&quot; &gt; &quot;Save As&quot; &gt; &quot;Edited Data&quot;.</translation>
    </message>
    <message>
        <source>応答した問い合わせ</source>
        <translation>Queries answered</translation>
    </message>
    <message>
        <source>未応答</source>
        <translation>Unanswered</translation>
    </message>
    <message>
        <source>応答時間 最小</source>
        <translation>Reply min</translation>
    </message>
    <message>
        <source>応答時間 中央値</source>
        <translation>Reply median</translation>
    </message>
    <message>
        <source>応答時間 95%</source>
        <translation>Reply 95%</translation>
    </message>
    <message>
        <source>応答時間 最大</source>
        <translation>Reply max</translation>
    </message>
    <message>
        <source>%1 の応答時間 (%2 件)</source>
        <translation>Reply times of %1 (%2)</translation>
    </message>
    <message>
        <source>機器の行を選ぶと応答時間の分布を表示します。</source>
        <translation>Choose a device row to see how its reply times spread.</translation>
    </message>
    <message>
        <source>%1 の応答時間はありません。</source>
        <translation>No reply times for %1.</translation>
    </message>
</context>
<context>
    <name>TQvGpibMon</name>
    <message>
        <source>システム データ と異なるので読み込みを中止しました</source>
        <translation>This is not system data, so it was not loaded.</translation>
    </message>
</context>
<context>
    <name>TQvIniFile</name>
    <message>
        <source>プログラム修正必要 クラス=&quot;TQvIniFile&quot;<byte value="xd"/>Add()関数をコールする前に SetHeader()関数でヘッダの設定が必要</source>
        <translation>The program needs a fix: class=&quot;TQvIniFile&quot;<byte value="xd"/>SetHeader() must set the header before Add() is called</translation>
    </message>
    <message>
        <source>TQvIniFile(): 書き込み禁止</source>
        <translation>TQvIniFile(): write-protected</translation>
    </message>
    <message>
        <source>引数(ファイル名) が指定されていません</source>
        <translation>No file name was given</translation>
    </message>
    <message>
        <source>ファイル (%1) が見つかりません</source>
        <translation>File (%1) not found</translation>
    </message>
    <message>
        <source>ファイル (%1) の中身がありません</source>
        <translation>File (%1) is empty</translation>
    </message>
    <message>
        <source>読めないファイルです</source>
        <translation>This file cannot be read</translation>
    </message>
    <message>
        <source>ヘッダのスペルが一致しません</source>
        <translation>The header does not match</translation>
    </message>
    <message>
        <source>終端記号が無い為読めないファイルです</source>
        <translation>The file has no end mark and cannot be read</translation>
    </message>
    <message>
        <source>ファイル読み込み中、%1行目で失敗しました。<byte value="xd"/>(%2)</source>
        <translation>Reading the file failed at line %1.<byte value="xd"/>(%2)</translation>
    </message>
    <message>
        <source>引数N=%1がfDataの配列数=%2 を超えています<byte value="xd"/>デバッグ必要</source>
        <translation>Argument N=%1 is beyond the fData count=%2<byte value="xd"/>needs debugging</translation>
    </message>
</context>
<context>
    <name>TLogBox</name>
    <message>
        <source>このログは %1 行あり、編集できる大きさ (%2 行まで) を超えているため、編集できません。
コピー、検索、メニュー &quot;ファイル&quot; &gt; &quot;名前を付けて保存&quot; &gt; &quot;編集 データ&quot; での保存はできます。</source>
        <translation>This log has %1 lines, more than can be edited (up to %2 lines), so it cannot be edited.
It can still be copied, searched, and saved with the menu &quot;File&quot; &gt; &quot;Save As&quot; &gt; &quot;Edited Data&quot;.</translation>
    </message>
    <message>
        <source>編集 データ を保存しています...</source>
        <translation>Saving the edited data...</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>検索(&amp;F)...</source>
        <translation>&amp;Find...</translation>
    </message>
</context>
<context>
    <name>TLogFindBar</name>
    <message>
        <source>検索:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>前へ</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>次へ</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>大文字と小文字を区別</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>先頭から続けました</source>
        <translation>Continued from the top</translation>
    </message>
    <message>
        <source>末尾から続けました</source>
        <translation>Continued from the bottom</translation>
    </message>
</context>
<context>
    <name>TLogArea</name>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
</context>
<context>
    <name>TMainStatusBar</name>
    <message>
        <source>レコード数: %1</source>
        <translation>Records: %1</translation>
    </message>
    <message>
        <source>経過時間: %1</source>
        <translation>Elapsed: %1</translation>
    </message>
    <message>
        <source>%1 レコード/秒  %2 バイト/秒</source>
        <translation>%1 records/s  %2 bytes/s</translation>
    </message>
    <message>
        <source>それより前の %1 レコードはジャーナルにあります</source>
        <translation>The %1 records before these are in the journal</translation>
    </message>
    <message>
        <source>それより前の %1 レコードは保持していません</source>
        <translation>The %1 records before these were not kept</translation>
    </message>
    <message>
        <source>ジャーナル: %1 (%2)</source>
        <translation>Journal: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>TQvMpusbapiDll</name>
    <message>
        <source>TQvMpusbapiDll エラー<byte value="xd"/>エンドポイント番号は 1～16 の範囲で指定してください。<byte value="xd"/>%1 が指定されてしまいました。</source>
        <translation>TQvMpusbapiDll error<byte value="xd"/>Give an endpoint number from 1 to 16.<byte value="xd"/>%1 was given.</translation>
    </message>
</context>
<context>
    <name>TSigrokImportMessage</name>
    <message>
        <source>ファイルを開けませんでした</source>
        <translation>The file could not be opened</translation>
    </message>
    <message>
        <source>sigrok のセッション ファイル (.sr) と異なるので読み込みを中止しました</source>
        <translation>This is not a sigrok session file (.sr), so it was not read</translation>
    </message>
    <message>
        <source>ファイルが途中で切れているか壊れているので読み込みを中止しました</source>
        <translation>The file is cut off or damaged, so it was not read</translation>
    </message>
    <message>
        <source>読めたサンプル: %1 / %2</source>
        <translation>Samples read: %1 of %2</translation>
    </message>
    <message>
        <source>ロジック チャネルがないので読み込みを中止しました</source>
        <translation>The recording has no logic channels, so it was not read</translation>
    </message>
    <message>
        <source>ロジック データがないので読み込みを中止しました</source>
        <translation>The recording holds no logic data, so it was not read</translation>
    </message>
    <message>
        <source>サンプル レートが 0 なので読み込みを中止しました</source>
        <translation>The recording&apos;s sample rate is 0, so it was not read</translation>
    </message>
    <message>
        <source>GPIB の信号線に当たるチャネルが見つからないので読み込みを中止しました</source>
        <translation>No channels were found for the GPIB lines, so it was not read</translation>
    </message>
    <message>
        <source>見つからない信号線: %1</source>
        <translation>Lines not found: %1</translation>
    </message>
    <message>
        <source>ファイルのチャネル: %1</source>
        <translation>Channels in the file: %1</translation>
    </message>
    <message>
        <source>(なし)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; という名前のチャネルはありません</source>
        <translation>%1: there is no channel named &apos;%2&apos;</translation>
    </message>
    <message>
        <source>チャネル &apos;%1&apos; が %2 と %3 の両方に割り当てられています</source>
        <translation>Channel &apos;%1&apos; is given to both %2 and %3</translation>
    </message>
    <message>
        <source>%1 に当たるチャネルが &apos;%2&apos; と &apos;%3&apos; の二つあります</source>
        <translation>%1: both &apos;%2&apos; and &apos;%3&apos; look like it</translation>
    </message>
    <message>
        <source>チャネル名を DIO1～DIO8, EOI, DAV, NRFD, NDAC, IFC, SRQ, ATN, REN にするか、チャネルの割り当てを指定してください。</source>
        <translation>Name the channels DIO1-DIO8, EOI, DAV, NRFD, NDAC, IFC, SRQ, ATN, REN, or choose the channel mapping.</translation>
    </message>
    <message>
        <source>sigrok のセッションを読めませんでした</source>
        <translation>The sigrok session could not be read</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>TBusFilterBar</name>
    <message>
        <source>機器:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>種類:</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>すべて</source>
        <translation>All</translation>
    </message>
    <message>
        <source>警告のみ</source>
        <translation>Warnings only</translation>
    </message>
    <message>
        <source>内容:</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>時刻:</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>～</source>
        <translation>to</translation>
    </message>
    <message>
        <source>%1 / %2 行</source>
        <translation>%1 / %2 rows</translation>
    </message>
    <message>
        <source>トーカまたはリスナのアドレス (5、2 次アドレス付きは 5/3)</source>
        <translation>The talker&apos;s or a listener&apos;s address (5, or 5/3 with a secondary address)</translation>
    </message>
    <message>
        <source>表の時刻 (14:03:07.123456 など) または秒 (2.5 など)</source>
        <translation>A time as the table shows it (such as 14:03:07.123456) or seconds (such as 2.5)</translation>
    </message>
    <message>
        <source>アドレスではありません (0-30、または 0-30/0-31)</source>
        <translation>Not an address (0-30, or 0-30/0-31)</translation>
    </message>
    <message>
        <source>時刻ではありません (HH:MM:SS.ffffff、または 2.5 などの秒)</source>
        <translation>Not a time (HH:MM:SS.ffffff, or seconds such as 2.5)</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>バス解析の表 CSV/JSON (&amp;T)</source>
        <translation>Bus Analysis &amp;Table CSV/JSON</translation>
    </message>
    <message>
        <source>次の警告 (&amp;W)</source>
        <translation>Next &amp;Warning</translation>
    </message>
    <message>
        <source>前の警告 (&amp;P)</source>
        <translation>&amp;Previous Warning</translation>
    </message>
    <message>
        <source>バス解析に戻る (&amp;K)</source>
        <translation>Bac&amp;k to the Bus Analysis</translation>
    </message>
    <message>
        <source>保存  バス解析の表</source>
        <translation>Save  Bus Analysis Table</translation>
    </message>
    <message>
        <source>CSV (*.csv)|*.csv|JSON 行 (*.json)|*.json|すべてのファイル (*.*)|*.*</source>
        <translation>CSV (*.csv)|*.csv|JSON lines (*.json)|*.json|All files (*.*)|*.*</translation>
    </message>
</context>
<context>
    <name>TTimelineStrip</name>
    <message>
        <source>コントローラ</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>機器 %1</source>
        <translation>Device %1</translation>
    </message>
    <message>
        <source>レコード %1</source>
        <translation>Record %1</translation>
    </message>
    <message>
        <source>時刻のないキャプチャ: レコード番号で表示</source>
        <translation>Capture without times: drawn over record numbers</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>タイムライン: レコードはありません</source>
        <translation>Timeline: no records</translation>
    </message>
</context>
</TS>
