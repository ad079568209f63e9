/*
 * Wraps the driver's C calls in one object that owns a handle and a fixed buffer for each
 * direction. The constructor names endpoint 1, the opens turn that name into handles, and Write
 * and Read pass the buffers to the driver. The invalid-handle value marks a closed direction,
 * which lets repeated opens and closes return early without a driver call.
 */
#include "link/TQvMpusbapiDll_v001.h"

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstring>

namespace {

const char kEpStem[] = "\\MCHP_EP";
constexpr quint8 kFirstEp = 1;
constexpr quint8 kLastEp = 16;

// %1: the endpoint number asked for.
const char kEpRange[] = QT_TRANSLATE_NOOP("TQvMpusbapiDll", "TQvMpusbapiDll エラー\rエンドポイント番号は 1～16 の範囲で指定してください。\r%1 が指定されてしまいました。");

} // namespace

TQvMpusbapiDll::TQvMpusbapiDll()
    : fpQvEP_Orig(kEpStem), fQvEp{}, fpQvVID_PID(kAdapterVidPid), fhQvEpTx(kMpusbInvalidHandle),
      fhQvEpRx(kMpusbInvalidHandle), fQvDataTx{}, fQvDataRx{}, fpQvDataTx(fQvDataTx),
      fpQvDataRx(fQvDataRx), fQvPointsTx(0), fQvPointsRx(0), fQvWaitTx(kWaitMs), fQvWaitRx(kWaitMs)
{
    // fQvEp starts zeroed, so this gives the opens a name; it relies on fpQvEP_Orig being set by
    // the initialiser list.
    SetEPNoInt(kFirstEp);
}

TQvMpusbapiDll::~TQvMpusbapiDll()
{
    CloseTx();
    CloseRx();
}

TOutcome<TEndpointNumber> TQvMpusbapiDll::SetEPNoInt(quint8 btEPNo)
{
    if (btEPNo < kFirstEp || btEPNo > kLastEp)
        return {TEndpointNumber::OutOfRange, QCoreApplication::translate("TQvMpusbapiDll", kEpRange).arg(QString::number(btEPNo))};
    // The name is read only by the opens, so a handle already open keeps its endpoint; 3 gives
    // "\MCHP_EP3".
    std::snprintf(fQvEp, sizeof fQvEp, "%s%u", fpQvEP_Orig, static_cast<unsigned>(btEPNo));
    return {TEndpointNumber::Set, {}};
}

bool TQvMpusbapiDll::OpenTx()
{
    if (fhQvEpTx != kMpusbInvalidHandle)
        return true;
    // The first argument is the instance number: with several matching adapters attached, the
    // first is taken.
    fhQvEpTx = MPUSBOpen(0, fpQvVID_PID, fQvEp, kMpusbWrite, 0);
    return fhQvEpTx != kMpusbInvalidHandle;
}

bool TQvMpusbapiDll::OpenRx()
{
    if (fhQvEpRx != kMpusbInvalidHandle)
        return true;
    fhQvEpRx = MPUSBOpen(0, fpQvVID_PID, fQvEp, kMpusbRead, 0);
    return fhQvEpRx != kMpusbInvalidHandle;
}

bool TQvMpusbapiDll::Write(quint8 btPoints)
{
    if (btPoints > kBufferSize)
        return false;
    return MPUSBWrite(fhQvEpTx, fpQvDataTx, btPoints, &fQvPointsTx, fQvWaitTx) == kMpusbSuccess;
}

bool TQvMpusbapiDll::Read(quint32 dwPoints, quint32 dwSPTOutms)
{
    // More than the buffer holds would let the driver write past it.
    if (dwPoints > kBufferSize)
        return false;
    const quint32 timeoutMs = dwSPTOutms == 0 ? fQvWaitRx : dwSPTOutms;
    // A driver that fails without filling in the count must not leave the previous one standing.
    fQvPointsRx = 0;
    return MPUSBRead(fhQvEpRx, fpQvDataRx, dwPoints, &fQvPointsRx, timeoutMs) == kMpusbSuccess;
}

bool TQvMpusbapiDll::CloseTx()
{
    if (fhQvEpTx == kMpusbInvalidHandle)
        return true;
    const quint32 result = MPUSBClose(fhQvEpTx);
    // Cleared even when the close failed, so the stale handle is not passed to the driver again.
    fhQvEpTx = kMpusbInvalidHandle;
    return result != 0;
}

bool TQvMpusbapiDll::CloseRx()
{
    if (fhQvEpRx == kMpusbInvalidHandle)
        return true;
    const quint32 result = MPUSBClose(fhQvEpRx);
    fhQvEpRx = kMpusbInvalidHandle;
    // The close result is nonzero for success, not a status to compare with kMpusbSuccess.
    return result != 0;
}

quint32 TQvMpusbapiDll::GetDllVerDwd() const
{
    return MPUSBGetDLLVersion();
}

QString TQvMpusbapiDll::GetDllVerStr() const
{
    const quint32 version = GetDllVerDwd();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version >> 24)
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF)
        .arg(version & 0xFF);
}

quint32 TQvMpusbapiDll::GetDevCount() const
{
    return MPUSBGetDeviceCount(fpQvVID_PID);
}
