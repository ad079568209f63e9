// The monitor run: one polling loop on the caller's thread (the window's worker thread, or the
// CLI's main thread), paced by the adapter's replies.
#include "link/TMainLink_v001.h"

#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMainLinkHost_v001.h"
#include "link/TMainLinkProtocol_v001.h"
#include "link/THostClock.h"
#include "capture/TKeepLimit.h"
#include "capture/TSharedCapture.h"
#include "platform/TExceptionText.h"
#include "platform/TUiServices.h"

#include <QScopeGuard>
#include <algorithm>
#include <exception>

using namespace LinkProtocol;

TMainLink::TReply TMainLink::SnapshotReply() const
{
    TReply reply;
    for (int i = 0; i < TQvMpusbapiDll::kBufferSize; ++i)
        reply[i] = fUsb.GetDataRx(static_cast<quint8>(i));
    return reply;
}

void TMainLink::AddDat()
{
    AddReply(SnapshotReply(), fClock->NowNs());
}

bool TMainLink::AddReply(const TReply& reply, qint64 timeNs)
{
    bool addressed = false;
    {
        // One guard for the whole record: readers and listeners only ever see it whole.
        const TSharedCapture::TWrite mon = fCapture.Write();
        mon->AddI(reply[kRxMode]);
        mon->SetLastTimeNs(timeNs, TQvGpibMon::TTimeBase::UnixEpoch);
        // A count above 30 would run past the packet into the line states and the mode byte.
        const int count = std::min(reply[kRxCount], kRxMaxCount);
        for (int i = 0; i < count; ++i)
            mon->AddJ(reply[kRxData + i], reply[kRxLines + i]);
        addressed = mon->Data(mon->GetCountI() - 1).TxEnb;
        KeepLimit::AfterAdd(*mon, fCapture, fKeepLimit);
    }
    KeepLimit::Pace(fCapture, fKeepLimit);
    return addressed;
}

bool TMainLink::MacroTx()
{
    // Lines are looked up by the index's low 32 bits; past the last line the text is empty.
    const qint32 index = static_cast<qint32>(qvfTxIndex);
    ++qvfTxIndex;
    QString line;
    if (index >= 0 && index < fHost.MacroLineCount())
        line = fHost.MacroLine(index);
    QByteArray bytes;
    bytes.reserve(line.size());
    for (const QChar ch : line)
        bytes.append(static_cast<char>(ch.unicode() & 0xFF));
    if (!TxText(bytes))
        return false;
    {
        const TSharedCapture::TWrite mon = fCapture.Write();
        mon->AddI(kSentRecordMode);
        mon->SetLastTimeNs(fClock->NowNs(), TQvGpibMon::TTimeBase::UnixEpoch);
        for (const char byte : bytes)
            mon->AddJ(static_cast<quint8>(byte), 0);
        KeepLimit::AfterAdd(*mon, fCapture, fKeepLimit);
    }
    KeepLimit::Pace(fCapture, fKeepLimit);
    return true;
}

void TMainLink::BefLoop()
{
    fHost.LogSetEnabled(false);
    fHost.LogClear();
    fHost.LogAppend(Tr(kLogEscHint));
    fHost.LogAppend(QString::fromUtf8(kLogStart));
    fHost.LogAppend(QString::fromUtf8(kLogBreak));
    fHost.MacroSetEnabled(false);
    fHost.SetBusyCursor(true);
    fHost.SetRunningCommands(true);
}

void TMainLink::AftLoop()
{
    fHost.LogSetEnabled(true);
    fHost.MacroSetEnabled(true);
    fHost.SetBusyCursor(false);
    fHost.SetRunningCommands(false);
}

bool TMainLink::StopWanted()
{
    return Ui().EscapeHeld() || fStopRequest.load(std::memory_order_relaxed);
}

bool TMainLink::DeadlinePassed(quint32 deadline)
{
    // Compared as a signed distance so the 32-bit tick count may wrap between two passes; a plain
    // unsigned compare would stop flushing for 49 days once the deadline lies just below the wrap.
    return static_cast<qint32>(Ui().TickCount() - deadline) > 0;
}

bool TMainLink::FlushExchange()
{
    fUsb.SetDataTx(kReqCmd, kCmdFlush);
    fUsb.SetDataTx(kReqParam, kFlushParam);
    if (!Exchange(kLenCmdParam, kLabelFlush, kShortTOutMs) || !MonitorReplyComplete(kLabelFlush))
        return false;
    // Data drawn off by a flush never answer with a macro line.
    if (fUsb.GetDataRx(kRxCount) != 0)
        AddDat();
    return true;
}

bool TMainLink::ClosingSequence()
{
    if (!FlushExchange())
        return false;
    fUsb.SetDataTx(kReqCmd, kCmdMonOff);
    return Exchange(kLenCmd, kLabelMonOff, kShortTOutMs);
}

bool TMainLink::MonitorLoop()
{
    quint32 deadline = Ui().TickCount() + kStartQuietMs;
    for (;;) {
        if (StopWanted())
            return ClosingSequence();
        if (DeadlinePassed(deadline)) {
            if (!FlushExchange())
                return false;
            deadline = Ui().TickCount() + kQuietMs;
            continue;
        }
        fUsb.SetDataTx(kReqCmd, kCmdMonRx);
        // A reply shorter than its header says would be taken with the rest of an earlier reply's
        // bytes: the same burst recorded twice, or a record made of two.
        if (!Exchange(kLenCmd, kLabelMonRx, qvfTOutMs) || !MonitorReplyComplete(kLabelMonRx))
            return false;
        const qint64 arrived = fClock->NowNs();
        if (fUsb.GetDataRx(kRxStatus) != 0)
            return ClosingSequence();
        // The Stop command may make its own exchange here (on a worker thread, the Stop commands given
        // since the last pass); the data taken are those of this reply as it arrived.
        const TReply reply = SnapshotReply();
        Ui().ProcessMessages();
        if (reply[kRxCount] == 0)
            continue;
        if (AddReply(reply, arrived) && !MacroTx())
            return false;
        deadline = Ui().TickCount() + kQuietMs;
    }
}

bool TMainLink::SwitchOnAndLoop()
{
    fUsb.SetDataTx(kReqCmd, kCmdMonOn);
    if (!Exchange(kLenCmd, kLabelMonOn, kShortTOutMs))
        return false;
    fCapture.Write()->Reset();
    qvfTxIndex = 0;
    return MonitorLoop();
}

void TMainLink::FinishRun()
{
    CloseUSB();
    AftLoop();
    fHost.LogAppend(QString::fromUtf8(kLogBreak));
    fHost.LogAppend(QString::fromUtf8(kLogStop));
}

bool TMainLink::GpibMonRun()
{
    if (!OpenUSBGetROM())
        return false;
    fRunning = true;
    // However the run ends, even by a failing finishing step, the link is idle again afterwards, so
    // the window can close.
    const auto idle = qScopeGuard([this] {
        fRunning = false;
        fStopRequest.store(false, std::memory_order_relaxed);
    });
    // The host hears of every record the run adds, whole, in order.
    const auto listening = fCapture.Listen([this](const TCaptureChange& change) { fHost.LogRecords(fCapture, change); });
    bool complete = false;
    try {
        BefLoop();
        complete = SwitchOnAndLoop();
    } catch (const std::exception& error) {
        // Something other than an exchange failed (running out of memory, say): the finishing
        // steps follow as after a failed exchange, and the capture keeps what it took so far.
        Ui().ShowSystemError(Tr(kErrRunAborted).arg(ExceptionText(error)));
    } catch (...) {
        FinishRun();
        throw;
    }
    FinishRun();
    return complete;
}
