#pragma once
// The main window's link operations and monitor run, kept free of widgets so the window and the CLI
// drive the same code. The link works on the window's endpoint channel and capture store (both
// owned by the window and outliving the link) and reaches the window's boxes through TMainLinkHost.
// Message boxes, message pumping, the Escape key and the tick count come from UiServices(), or from
// the services set with SetServices.
//
// Everything runs on one thread at a time, except RequestStop, which may be called from anywhere, a
// signal handler included. The window runs the monitor run on a worker thread (TMainLinkThread).
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <functional>
#include <optional>

class TQvMpusbapiDll;
class TSharedCapture;
class THostClock;
class TMainLinkHost;
class TUiServices;
struct TEepromImage;

class TMainLink {
public:
    TMainLink(TQvMpusbapiDll& usb, TSharedCapture& capture, TMainLinkHost& host);
    TMainLink(const TMainLink&) = delete;
    TMainLink& operator=(const TMainLink&) = delete;

    // Receive time-out of $12 and $16 in ms; set by every successful OpenUSBGetROM.
    quint32 qvfTOutMs = 0;
    // 0-based number of the next macro line to send; 0 at the start of every run.
    qint64 qvfTxIndex = 0;

    // "PC→USB 通信エラー\r(" (Pc2Usb) or "USB→PC 通信エラー\r(", Text, ")".
    void ErrUSB(const QString& Text, bool Pc2Usb);
    // "GPIB 通信エラー Err=0x", Stat in two upper-case hex digits, "\r(", Text, ")".
    void ErrGPIB(const QString& Text, quint8 Stat);

    // Opens the transmit, then the receive endpoint. A failed receive open leaves transmit open.
    bool OpenUSB();
    // Closes transmit, then receive; a failed transmit close leaves the receive endpoint open.
    bool CloseUSB();
    // OpenUSB, then $38: sets qvfTOutMs and the store's own address, leaves both endpoints open and
    // the reply (the EEPROM image at packet bytes 3..63) in the receive buffer. A failed exchange
    // closes both endpoints.
    bool OpenUSBGetROM();
    // The Stop command: $11 on the endpoints as they are.
    bool GpibMonStop();
    // Sends `data` with $16 in packets of at most 60 bytes (one empty packet for no data).
    bool TxText(const QByteArray& data);
    // The Option dialog's OK: OpenUSB, $37 with `image` (image bytes 9..60 as zero), CloseUSB.
    // True only when the write and its reply both succeeded; false at once when OpenUSB failed.
    bool WriteROM(const TEepromImage& image);

    // The Run command: true only when the run ended with a complete closing sequence.
    bool GpibMonRun();
    // Takes the monitor data reply in the receive buffer into the store and the live log.
    void AddDat();
    // Sends macro line qvfTxIndex and records it; qvfTxIndex grows by one whatever the outcome.
    bool MacroTx();
    void BefLoop();
    void AftLoop();

    // Asks the run in progress (or, when none is, the next one) to stop as if Escape were held.
    // The request is used up when a run ends.
    void RequestStop() { fStopRequest.store(true, std::memory_order_relaxed); }
    bool IsRunning() const { return fRunning; }

    // When set, a failed endpoint open adds what this returns (why the driver could not open the
    // adapter, and what to do) below its message, when it returns anything.
    void SetOpenFailureReason(std::function<QString()> reason) { fOpenFailureReason = std::move(reason); }

    // When set, OpenUSBGetROM hands this address to the store instead of the one in the adapter's
    // image (the CLI's --my-address); the adapter's image is left as it is.
    void SetMyAdsOverride(std::optional<quint8> address) { fMyAdsOverride = address; }

    // The run keeps at most about `records` records in memory (KeepLimit::AfterAdd; 0: all of them).
    // Whoever owns the capture trims it to exactly the limit once the run's readers are done.
    void SetKeepLimit(qint64 records) { fKeepLimit = records; }

    // The clock whose time stamps each record of a run (the system's until set; tests set their own).
    // Not owned; it must outlive the link.
    void SetClock(THostClock& clock) { fClock = &clock; }

    // The services the link shows its messages with and asks for the clock, the Escape key and the
    // message pump (not owned; nullptr: UiServices()).
    void SetServices(TUiServices* services) { fServices = services; }

private:
    // Writes `length` bytes of the request, then reads the reply; each failure shows its message.
    using TReply = std::array<quint8, 64>;
    static QString UsbErrorText(const QString& Text, bool Pc2Usb);
    bool Exchange(quint8 length, const char* label, quint32 timeoutMs);
    // Whether the last reply holds the `needed` bytes read from it; a shorter one shows its message
    // (as a failed read of `label`) and counts as a failed exchange.
    bool ReplyHolds(quint32 needed, const char* label);
    // The same for a monitor data reply: its header, and the whole packet when it carries data.
    bool MonitorReplyComplete(const char* label);
    // ErrUSB for an endpoint that did not open, with the reason, if any, below it.
    void ErrOpen(const char* label);
    TReply SnapshotReply() const;
    // Records `reply`, stamped with `timeNs`, the host time it arrived at; true when the adapter was
    // addressed to talk by it (TxEnb), so a macro line is due.
    bool AddReply(const TReply& reply, qint64 timeNs);
    bool SendTxPacket(quint8 countByte, const char* label);
    bool StopWanted();
    // One flush exchange ($14): the adapter hands over what it holds back, which is recorded (and
    // never answered with a macro line). False when the exchange fails or its reply is incomplete.
    bool FlushExchange();
    bool MonitorLoop();
    // Monitor on, then the loop; true when the closing sequence completed.
    bool SwitchOnAndLoop();
    // The finishing steps: endpoints closed, the window out of its running state, the last lines.
    void FinishRun();
    bool ClosingSequence();
    bool DeadlinePassed(quint32 deadline);
    TUiServices& Ui();

    TQvMpusbapiDll& fUsb;
    TSharedCapture& fCapture;
    TMainLinkHost& fHost;
    std::atomic<bool> fStopRequest{false};
    bool fRunning = false;
    std::optional<quint8> fMyAdsOverride;
    qint64 fKeepLimit = 0;
    std::function<QString()> fOpenFailureReason;
    THostClock* fClock;
    TUiServices* fServices = nullptr;
};
