/*
 * Performs single request-and-reply operations with the adapter and turns their failures into
 * message boxes and a false result. A caller fills the transmit buffer, Exchange writes it and
 * reads the answer, and ReplyHolds checks the length before reply bytes are used. OpenUSBGetROM
 * has to come before TxText, because it opens the endpoints and sets the time-out that
 * SendTxPacket waits with.
 */
#include "link/TMainLink_v001.h"

#include "link/TQvMpusbapiDll_v001.h"
#include "link/TEepromImage_v001.h"
#include "link/TMainLinkHost_v001.h"
#include "link/TMainLinkProtocol_v001.h"
#include "link/THostClock.h"
#include "capture/TSharedCapture.h"
#include "platform/TUiServices.h"

using namespace LinkProtocol;

TMainLink::TMainLink(TQvMpusbapiDll& usb, TSharedCapture& capture, TMainLinkHost& host)
    : fUsb(usb), fCapture(capture), fHost(host), fClock(&SystemHostClock())
{
}

TUiServices& TMainLink::Ui()
{
    return fServices ? *fServices : UiServices();
}

QString TMainLink::UsbErrorText(const QString& Text, bool Pc2Usb)
{
    return Tr(Pc2Usb ? kErrPc2Usb : kErrUsb2Pc).arg(Text);
}

void TMainLink::ErrUSB(const QString& Text, bool Pc2Usb)
{
    Ui().ShowMessage(UsbErrorText(Text, Pc2Usb));
}

void TMainLink::ErrGPIB(const QString& Text, quint8 Stat)
{
    // Both places are filled in one pass, so a "%1" inside Text is left alone; a Stat of 10 shows
    // as 0A.
    Ui().ShowMessage(Tr(kErrGpib).arg(QStringLiteral("%1").arg(Stat, 2, 16, QLatin1Char('0')).toUpper(), Text));
}

void TMainLink::ErrOpen(const char* label)
{
    QString text = UsbErrorText(Tr(label), true);
    const QString reason = fOpenFailureReason ? fOpenFailureReason() : QString();
    if (!reason.isEmpty())
        text += QStringLiteral("\r\r") + reason;
    Ui().ShowMessage(text);
}

bool TMainLink::OpenUSB()
{
    if (!fUsb.OpenTx()) {
        ErrOpen(kLabelOpenTx);
        return false;
    }
    // After a failure here, a later OpenUSB finds transmit already open and goes on to try receive
    // again.
    if (!fUsb.OpenRx()) {
        ErrOpen(kLabelOpenRx);
        return false;
    }
    return true;
}

bool TMainLink::CloseUSB()
{
    if (!fUsb.CloseTx()) {
        ErrUSB(Tr(kLabelClose), true);
        return false;
    }
    if (!fUsb.CloseRx()) {
        ErrUSB(Tr(kLabelClose), false);
        return false;
    }
    return true;
}

bool TMainLink::Exchange(quint8 length, const char* label, quint32 timeoutMs)
{
    if (!fUsb.Write(length)) {
        ErrUSB(Tr(label), true);
        return false;
    }
    // Success here does not promise kReplyLen bytes; callers that use the reply check its length
    // themselves.
    if (!fUsb.Read(kReplyLen, timeoutMs)) {
        ErrUSB(Tr(label), false);
        return false;
    }
    return true;
}

bool TMainLink::ReplyHolds(quint32 needed, const char* label)
{
    const quint32 got = fUsb.GetPointsRx();
    if (got >= needed)
        return true;
    Ui().ShowMessage(UsbErrorText(Tr(label), false) + u'\r'
                     + Tr(kErrShort).arg(QString::number(got), QString::number(needed)));
    return false;
}

bool TMainLink::MonitorReplyComplete(const char* label)
{
    // The count is looked at only once the header is known to have arrived.
    const bool header = fUsb.GetPointsRx() >= kRxHeaderLen;
    // A header cut short asks for kRxHeaderLen again, which is sure to fail and so shows the
    // message; a zero count needs the header alone, any other count the full kReplyLen.
    return ReplyHolds(header && fUsb.GetDataRx(kRxCount) != 0 ? kReplyLen : kRxHeaderLen, label);
}

bool TMainLink::OpenUSBGetROM()
{
    if (!OpenUSB())
        return false;
    fUsb.SetDataTx(kReqCmd, kCmdRomRead);
    fUsb.SetDataTx(kReqParam, kRomReadParam);
    // A short reply would hand on an image made partly of an earlier reply's bytes, which the Option
    // dialog could then write back.
    if (!Exchange(kLenCmdParam, kLabelRomRead, kShortTOutMs) || !ReplyHolds(kReplyLen, kLabelRomRead)) {
        CloseUSB();
        return false;
    }
    qvfTOutMs = fUsb.GetDataRx(kRomTOutSec) * kTOutMsPerSec + kTOutExtraMs;
    // An override of 0 still wins, since the optional tells it apart from none being set.
    fCapture.Write()->SetMyAds(fMyAdsOverride.value_or(fUsb.GetDataRx(kRomMonMyAdrs)));
    return true;
}

bool TMainLink::GpibMonStop()
{
    fUsb.SetDataTx(kReqCmd, kCmdMonOff);
    return Exchange(kLenCmd, kLabelMonOff, kShortTOutMs);
}

bool TMainLink::SendTxPacket(quint8 countByte, const char* label)
{
    fUsb.SetDataTx(kTxCount, countByte);
    if (!Exchange(kLenPacket, label, qvfTOutMs) || !ReplyHolds(kTxReplyLen, label))
        return false;
    // Read only after the length check, or an earlier reply's status byte could pass for this one.
    const quint8 status = fUsb.GetDataRx(kTxStatus);
    if (status != 0) {
        ErrGPIB(Tr(label), status);
        return false;
    }
    return true;
}

bool TMainLink::TxText(const QByteArray& data)
{
    fUsb.SetDataTx(kReqCmd, kCmdTx);
    quint8 count = 0;
    for (const char byte : data) {
        // A full packet goes out only when another byte follows, so the final one can carry
        // kTxLastFlag: 130 bytes go as 60, 60 and 10, and exactly 60 as a single last packet.
        if (count == kTxMaxData) {
            if (!SendTxPacket(kTxMaxData, kLabelTxMore))
                return false;
            count = 0;
        }
        fUsb.SetDataTx(kTxData + count, static_cast<quint8>(byte));
        ++count;
    }
    return SendTxPacket(kTxLastFlag + count, kLabelTxLast);
}

bool TMainLink::WriteROM(const TEepromImage& image)
{
    if (!OpenUSB())
        return false;
    image.PlaceWriteRequest(fUsb);
    bool written = fUsb.Write(kLenPacket);
    if (!written) {
        ErrUSB(Tr(kLabelRomWrite), true);
    } else {
        // The dialog's read has always used the channel's default time-out.
        written = fUsb.Read(kReplyLen, 0);
        if (!written)
            ErrUSB(Tr(kLabelRomWrite), false);
    }
    // Runs after a failed write or read too; a close that fails shows its own message but does not
    // change the result.
    CloseUSB();
    return written;
}
