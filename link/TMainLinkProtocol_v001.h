#pragma once
// The packet protocol spoken with the adapter, as the host sees it: command codes, request and reply
// byte positions, time-outs, and the texts that name each command in the error messages. The
// operations that use them live in TMainLink; nothing here has state.
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

namespace LinkProtocol {

// Command codes (request byte 0) and their parameter bytes (request byte 1).
constexpr quint8 kCmdMonOn = 0x10;
constexpr quint8 kCmdMonOff = 0x11;
constexpr quint8 kCmdMonRx = 0x12;
constexpr quint8 kCmdFlush = 0x14;
constexpr quint8 kFlushParam = 0x01;
constexpr quint8 kCmdTx = 0x16;
constexpr quint8 kCmdRomWrite = 0x37;
constexpr quint8 kCmdRomRead = 0x38;
constexpr quint8 kRomReadParam = 0x00;

// Request lengths.
constexpr quint8 kLenCmd = 1;
constexpr quint8 kLenCmdParam = 2;
constexpr quint8 kLenPacket = 64;

// Every reply is read into the whole receive buffer.
constexpr quint32 kReplyLen = 64;
// Reads of the replies to $10, $11, $14, $37 and $38.
constexpr quint32 kShortTOutMs = 500;
// The receive time-out of $12 and $16: the adapter's own time-out in seconds, plus one second.
constexpr quint32 kTOutMsPerSec = 1000;
constexpr quint32 kTOutExtraMs = 1000;

// Request byte positions.
constexpr quint8 kReqCmd = 0;
constexpr quint8 kReqParam = 1;

// Monitor data reply ($12 and $14).
constexpr quint8 kRxStatus = 1;
constexpr quint8 kRxCount = 2;
constexpr quint8 kRxData = 3;
constexpr quint8 kRxLines = 33;
constexpr quint8 kRxMode = 63;
// Data at 3..32 and line states at 33..62: a packet never holds more than this.
constexpr quint8 kRxMaxCount = 30;
// A monitor data reply holds at least its header (bytes 0..2); one that carries data, the whole
// packet, as its record mode is the last byte.
constexpr quint32 kRxHeaderLen = 3;

// EEPROM image in the $38 reply and the $37 request: image byte k at packet byte k + 3.
constexpr quint8 kRomImage = 3;
constexpr int kRomImageSize = 61;
// Packet bytes of the $38 reply that the link itself uses.
constexpr quint8 kRomTOutSec = 7;
constexpr quint8 kRomMonMyAdrs = 11;

// Transmit packet ($16) and its reply.
constexpr quint8 kTxCount = 1;
constexpr quint8 kTxData = 3;
constexpr quint8 kTxMaxData = 60;
constexpr quint8 kTxLastFlag = 0x80;
constexpr quint8 kTxTail = 63;
constexpr quint8 kTxStatus = 1;
constexpr quint32 kTxReplyLen = kTxStatus + 1;

// Record kind of a line sent by this program.
constexpr quint8 kSentRecordMode = 5;

// Monitor loop pacing: the first flush comes this long after the start, later ones after this
// long without data.
constexpr quint32 kStartQuietMs = 3000;
constexpr quint32 kQuietMs = 500;

// Texts naming each command or endpoint step in the error messages (UTF-8).
inline constexpr char kLabelOpenTx[] = QT_TRANSLATE_NOOP("TMainLink", "USB TX EP オープン");
inline constexpr char kLabelOpenRx[] = QT_TRANSLATE_NOOP("TMainLink", "USB RX EP オープン");
// Both close failures name the transmit endpoint; the direction prefix tells them apart.
inline constexpr char kLabelClose[] = QT_TRANSLATE_NOOP("TMainLink", "USB TX EP クローズ");
inline constexpr char kLabelRomRead[] = QT_TRANSLATE_NOOP("TMainLink", "$38 EEPROM 61-byte 読出し");
inline constexpr char kLabelRomWrite[] = QT_TRANSLATE_NOOP("TMainLink", "$37 EEPROM 61-byte 書込み");
inline constexpr char kLabelMonOn[] = QT_TRANSLATE_NOOP("TMainLink", "$10 GPIBモニタON");
inline constexpr char kLabelMonRx[] = QT_TRANSLATE_NOOP("TMainLink", "$12 GPIBモニタ受信");
inline constexpr char kLabelFlush[] = QT_TRANSLATE_NOOP("TMainLink", "$14 残データ吸上げ");
inline constexpr char kLabelMonOff[] = QT_TRANSLATE_NOOP("TMainLink", "$11 GPIBモニタOFF");
// The transmit command goes out as $16, yet its labels have always said $43.
inline constexpr char kLabelTxMore[] = QT_TRANSLATE_NOOP("TMainLink", "$43 GPIB 連続データ送信中 61-byte越え");
inline constexpr char kLabelTxLast[] = QT_TRANSLATE_NOOP("TMainLink", "$43 GPIB 連続データ送信中 61-byte以下");

// Messages: %1 is the step's text; for a GPIB error %1 is the status in hex and %2 the step.
inline constexpr char kErrPc2Usb[] = QT_TRANSLATE_NOOP("TMainLink", "PC→USB 通信エラー\r(%1)");
inline constexpr char kErrUsb2Pc[] = QT_TRANSLATE_NOOP("TMainLink", "USB→PC 通信エラー\r(%1)");
inline constexpr char kErrGpib[] = QT_TRANSLATE_NOOP("TMainLink", "GPIB 通信エラー Err=0x%1\r(%2)");
// A reply shorter than what is read from it, after the usual USB→PC message: %1 the bytes
// received, %2 the bytes needed.
inline constexpr char kErrShort[] = QT_TRANSLATE_NOOP("TMainLink", "応答が短すぎます (受信 %1 バイト、必要 %2 バイト)");
// Anything else that ends a run (such as running out of memory): %1 the reason.
inline constexpr char kErrRunAborted[] = QT_TRANSLATE_NOOP("TMainLink", "GPIBモニタ 実行中のエラーで停止しました\r(%1)");

// A text above in the window's language (Japanese unless a translation is installed).
inline QString Tr(const char* text)
{
    return QCoreApplication::translate("TMainLink", text);
}

// The first line of a run's live log is the only instruction for stopping it, so it is said in the
// window's language. The lines that mark the run stay the same in every language.
inline constexpr char kLogEscHint[] = QT_TRANSLATE_NOOP("TMainLink", "[ESC]キーを押すと停止します。");
inline constexpr char kLogStart[] = "<< START >>";
inline constexpr char kLogBreak[] = "\r";
inline constexpr char kLogStop[] = "<< Stop >>";

} // namespace LinkProtocol
