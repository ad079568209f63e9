#pragma once
// TQvMpusbapiDll: the program's one path to the adapter. It holds the adapter's endpoint 1 in both
// directions and a 64-byte buffer for each; callers build a request byte by byte, Write it, Read
// the reply and pick bytes out of the receive buffer. It knows nothing of what the bytes mean.
#include "platform/TMpusbApi.h"
#include "platform/TOutcome.h"

#include <QString>
#include <QtGlobal>

enum class TEndpointNumber {
    Set,
    OutOfRange, // the message is for a plain box
};

// The adapter's USB ids as the driver selects devices.
inline constexpr char kAdapterVidPid[] = "vid_04d8&pid_000c";

class TQvMpusbapiDll {
public:
    static constexpr int kBufferSize = 64;
    static constexpr quint32 kWaitMs = 500;

    TQvMpusbapiDll();
    // Closes the transmit endpoint, then the receive endpoint, ignoring their results.
    virtual ~TQvMpusbapiDll();
    TQvMpusbapiDll(const TQvMpusbapiDll&) = delete;
    TQvMpusbapiDll& operator=(const TQvMpusbapiDll&) = delete;

    // Names the endpoint "\MCHP_EP<btEPNo>" for the next open (1 to 16); any other number keeps the
    // old name and comes back with the range message.
    TOutcome<TEndpointNumber> SetEPNoInt(quint8 btEPNo);
    const char* GetEPNoPCh() const { return fQvEp; }

    // Index must be below 64.
    void SetDataTx(quint8 Index, quint8 btData)
    {
        Q_ASSERT(Index < kBufferSize);
        fQvDataTx[Index] = btData;
    }
    quint8 GetDataTx(quint8 Index) const
    {
        Q_ASSERT(Index < kBufferSize);
        return fQvDataTx[Index];
    }
    quint8 GetDataRx(quint8 Index) const
    {
        Q_ASSERT(Index < kBufferSize);
        return fQvDataRx[Index];
    }
    void SetDataRx(quint8 Index, quint8 btData)
    {
        Q_ASSERT(Index < kBufferSize);
        fQvDataRx[Index] = btData;
    }

    // An endpoint already open counts as opened; true unless the driver gave the invalid handle.
    bool OpenTx();
    bool OpenRx();
    // Sends the first btPoints bytes of the transmit buffer (at most 64) within 500 ms.
    bool Write(quint8 btPoints);
    // Waits for one reply of at most dwPoints bytes within dwSPTOutms ms (0: 500 ms). A short reply
    // leaves the rest of the receive buffer as it was. More than 64 bytes: false, no driver call.
    bool Read(quint32 dwPoints, quint32 dwSPTOutms);
    // A closed endpoint closes at once with true; otherwise the endpoint ends up closed whatever
    // the driver answered, so a failed close is never retried.
    bool CloseTx();
    bool CloseRx();

    // The byte count the driver reported for the last read (0 after a failed one). A reply shorter
    // than its content needs leaves earlier bytes in the rest of the receive buffer.
    quint32 GetPointsRx() const { return fQvPointsRx; }

    bool IsOpenTx() const { return fhQvEpTx != kMpusbInvalidHandle; }
    bool IsOpenRx() const { return fhQvEpRx != kMpusbInvalidHandle; }

    quint32 GetDllVerDwd() const;
    // The version's four bytes in decimal, most significant first, joined by ".".
    QString GetDllVerStr() const;
    quint32 GetDevCount() const;

private:
    const char* fpQvEP_Orig;
    char fQvEp[128];
    const char* fpQvVID_PID;
    TMpusbHandle fhQvEpTx;
    TMpusbHandle fhQvEpRx;
    quint8 fQvDataTx[kBufferSize];
    quint8 fQvDataRx[kBufferSize];
    quint8* fpQvDataTx;
    quint8* fpQvDataRx;
    quint32 fQvPointsTx;
    quint32 fQvPointsRx;
    quint32 fQvWaitTx;
    quint32 fQvWaitRx;
};
