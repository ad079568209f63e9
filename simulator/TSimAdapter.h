#pragma once
// The simulated adapter: the firmware's side of the packet protocol behind the driver API, so the
// program runs, and its link is tested, without the USB adapter. The monitor reports the bus
// traffic of a scenario; transmitted texts are collected; faults can be injected at any exchange.
#include "platform/TMpusbApi.h"
#include "simulator/TSimScenario.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <vector>

// One request and what came of it, as the adapter saw it.
struct TSimExchange {
    quint32 fNumber = 0;    // 1 for the first write after construction
    QByteArray fRequest;    // the bytes written (empty when the write failed)
    QByteArray fReply;      // the bytes delivered by the read (empty when none was)
    bool fWritten = false;  // the write succeeded
    bool fAnswered = false; // a read delivered the reply
};

class TSimAdapter : public TMpusbBackend {
public:
    static constexpr int kImageSize = 61;
    using TImage = std::array<quint8, kImageSize>;
    // The device selector and endpoint name the adapter answers to.
    static constexpr const char* kVidPid = "vid_04d8&pid_000c";
    static constexpr const char* kEndpoint = "\\MCHP_EP1";
    // Driver version reported by GetDLLVersion (1.0.0.0).
    static constexpr quint32 kDriverVersion = 0x01000000u;
    // Status of a $12 reply once the scenario has run out or the monitor was switched off: the run
    // ends by itself.
    static constexpr quint8 kEndStatus = 1;
    // Status of a $16 reply to a packet that claims more than 60 data bytes.
    static constexpr quint8 kBadPacketStatus = 0xFF;

    // The adapter with its default EEPROM image, overridden by the scenario's settings.
    explicit TSimAdapter(TSimScenario scenario = {});

    // Time each reply takes, in milliseconds (1 by default). With 0 nothing ever sleeps, and reads
    // that time out fail at once.
    void SetLatencyMs(quint32 latencyMs) { fLatencyMs = latencyMs; }
    quint32 LatencyMs() const { return fLatencyMs; }
    // The millisecond clock that paces the scenario's gaps (a monotonic clock by default).
    void SetClock(std::function<quint64()> clock) { fClock = std::move(clock); }

    // Injects `fault` at exchange `exchange` (the exchange begun by the exchange-th write, from 1).
    // For TSimFault::Status, `status` is the status of that reply.
    void InjectFault(quint32 exchange, TSimFault fault, quint8 status = 0);
    // Unplugs the adapter now.
    void Unplug();
    bool Unplugged() const { return fUnplugged; }

    const TImage& Image() const { return fImage; }
    void SetImage(const TImage& image) { fImage = image; }
    // Keeps the EEPROM image in `path`, as the real adapter keeps it across power cycles: an image
    // stored there replaces the default one (the scenario's settings still apply on top), and every
    // $37 write stores the new image, replacing the file whole. Returns false, with LastError, when a
    // stored file is unreadable. A $37 whose image cannot be stored leaves image and file as they
    // were and gets no reply: its read fails at once with the reason in LastError.
    bool KeepImageIn(const QString& path);
    bool MonitorOn() const { return fMonitorOn; }
    // The texts put on the bus with $16, each reassembled from its packets, in order.
    const std::vector<QByteArray>& Transmitted() const { return fTransmitted; }
    const std::vector<TSimExchange>& Exchanges() const { return fExchanges; }
    // Whether Exchanges() keeps every exchange (the default, which tests read) or only the last one,
    // so that a long or endless run on the simulated adapter does not grow with every exchange.
    void SetKeepExchanges(bool keep) { fKeepExchanges = keep; }
    // Why the last failing call failed.
    const QString& LastError() const { return fLastError; }

    quint32 GetDLLVersion() override;
    quint32 GetDeviceCount(const char* vidPid) override;
    TMpusbHandle Open(quint32 instance, const char* vidPid, const char* endpoint, quint32 direction,
                      quint32 reserved) override;
    quint32 Write(TMpusbHandle handle, const void* data, quint32 length, quint32* sent,
                  quint32 timeoutMs) override;
    quint32 Read(TMpusbHandle handle, void* data, quint32 length, quint32* received,
                 quint32 timeoutMs) override;
    quint32 Close(TMpusbHandle handle) override;

private:
    struct TFault {
        quint32 fExchange;
        TSimFault fFault;
        quint8 fStatus;
    };
    using TPacket = std::array<quint8, 64>;

    quint64 Now() const;
    void Sleep(quint32 ms) const;
    quint32 Fail(const QString& reason, quint32* count);
    const TFault* FaultAt(TSimFault fault) const;
    bool IsOpen(TMpusbHandle handle, quint32 direction) const;
    // The scenario's next step (starting over when it loops), or nullptr when there is none or the
    // monitor is off. It stays valid until the next call.
    const TSimStep* NextStep();
    // When `request` is a $12 and the next step is a fault that is due, injects that fault at this
    // exchange and moves past the step.
    bool ArmStepFault(const char* request, quint32 length);
    // Builds the reply to `request`; false when the adapter gives none.
    bool Answer(const QByteArray& request, TPacket& reply);
    void MonitorReply(bool flush, TPacket& reply);
    void TransmitPacket(const QByteArray& request, TPacket& reply);

    void ApplyScenarioSettings();
    // Replaces the stored file with `image`; false, with LastError, when it cannot.
    bool StoreImage(const TImage& image);

    TSimScenario fScenario;
    TImage fImage{};
    QString fImagePath;
    quint32 fLatencyMs = 1;
    QElapsedTimer fElapsed;
    std::function<quint64()> fClock;

    std::map<TMpusbHandle, quint32> fHandles; // handle -> direction
    TMpusbHandle fNextHandle = 1;
    bool fUnplugged = false;
    std::vector<TFault> fFaults;
    QString fLastError;

    std::vector<TSimExchange> fExchanges;
    bool fKeepExchanges = true;
    quint32 fExchangeCount = 0; // exchanges since construction; the last one's number
    bool fReplyPending = false;
    TPacket fReply{};
    QString fReplyFailure; // why the adapter fails the read of this exchange's reply, if it does

    bool fMonitorOn = false;
    // A $11 switched the monitor off (until the next $10).
    bool fMonitorSwitchedOff = false;
    size_t fNextStep = 0;
    TSimStep fStep; // the step NextStep handed out
    quint64 fLastReplyMs = 0;
    QByteArray fText; // $16 packets of the text being sent
    std::vector<QByteArray> fTransmitted;
};
