#include "simulator/TSimAdapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {

// Command codes of the packet protocol.
constexpr quint8 kCmdMonitorOn = 0x10;
constexpr quint8 kCmdMonitorOff = 0x11;
constexpr quint8 kCmdMonitorData = 0x12;
constexpr quint8 kCmdFlush = 0x14;
constexpr quint8 kCmdTransmit = 0x16;
constexpr quint8 kCmdWriteImage = 0x37;
constexpr quint8 kCmdReadImage = 0x38;

// Positions in a 64-byte packet.
constexpr int kPacketSize = 64;
constexpr int kStatusByte = 1;
constexpr int kCountByte = 2;
constexpr int kDataByte = 3;
constexpr int kStateByte = 33;
constexpr int kModeByte = 63;
constexpr int kImageByte = 3;
constexpr int kMaxTransmitBytes = 60;
constexpr quint8 kLastPacketFlag = 0x80;

// Image bytes the scenario may set.
constexpr int kImageMyAddress = 0;
constexpr int kImageTimeout = 4;
constexpr int kImageMonitorAddress = 8;

// What a freshly made adapter keeps in its EEPROM: address 5, 10 ohms, LF and EOI as terminator,
// firmware 1.2, 3 s time-out, controller + listener, monitor address 5.
constexpr TSimAdapter::TImage kDefaultImage = {5, 10, 0x05, 1, 3, 2, 1, 0, 5};

} // namespace

TSimAdapter::TSimAdapter(TSimScenario scenario) : fScenario(std::move(scenario)), fImage(kDefaultImage)
{
    ApplyScenarioSettings();
    for (const TSimFaultAt& fault : fScenario.fFaults)
        InjectFault(fault.fExchange, fault.fFault);
    fElapsed.start();
}

void TSimAdapter::ApplyScenarioSettings()
{
    if (fScenario.fMyAddress) {
        fImage[kImageMyAddress] = *fScenario.fMyAddress;
        fImage[kImageMonitorAddress] = *fScenario.fMyAddress;
    }
    if (fScenario.fTimeoutS)
        fImage[kImageTimeout] = *fScenario.fTimeoutS;
    if (fScenario.fLatencyMs)
        fLatencyMs = *fScenario.fLatencyMs;
}

bool TSimAdapter::KeepImageIn(const QString& path)
{
    fImagePath = path;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        fLastError = QStringLiteral("The simulated adapter's EEPROM file %1 cannot be read: %2")
                         .arg(path, file.errorString());
        return false;
    }
    const QByteArray stored = file.read(kImageSize + 1);
    if (stored.size() != kImageSize) {
        fLastError = QStringLiteral("The simulated adapter's EEPROM file %1 does not hold %2 bytes.")
                         .arg(path)
                         .arg(kImageSize);
        return false;
    }
    std::copy(stored.begin(), stored.end(), fImage.begin());
    ApplyScenarioSettings();
    return true;
}

bool TSimAdapter::StoreImage(const TImage& image)
{
    if (fImagePath.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(fImagePath).absolutePath());
    QSaveFile file(fImagePath);
    // The image sits whole in the file's buffer, so a full disk shows only when it goes out: commit
    // alone would not notice and would put an empty file in place of the stored image.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(image.data()), kImageSize) != kImageSize || !file.flush()
        || !file.commit()) {
        fLastError = QStringLiteral("The simulated adapter's EEPROM file %1 cannot be written: %2")
                         .arg(fImagePath, file.errorString());
        return false;
    }
    return true;
}

void TSimAdapter::InjectFault(quint32 exchange, TSimFault fault, quint8 status)
{
    fFaults.push_back({exchange, fault, status});
}

void TSimAdapter::Unplug()
{
    fUnplugged = true;
    fReplyPending = false;
}

quint64 TSimAdapter::Now() const
{
    return fClock ? fClock() : quint64(fElapsed.elapsed());
}

void TSimAdapter::Sleep(quint32 ms) const
{
    // Without latency the adapter is as fast as it can be: nothing waits, not even a time-out.
    if (fLatencyMs > 0 && ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

quint32 TSimAdapter::Fail(const QString& reason, quint32* count)
{
    fLastError = reason;
    if (count)
        *count = 0;
    return kMpusbFail;
}

const TSimAdapter::TFault* TSimAdapter::FaultAt(TSimFault fault) const
{
    const quint32 exchange = fExchangeCount;
    for (const TFault& f : fFaults) {
        if (f.fExchange == exchange && f.fFault == fault)
            return &f;
    }
    return nullptr;
}

bool TSimAdapter::IsOpen(TMpusbHandle handle, quint32 direction) const
{
    const auto it = fHandles.find(handle);
    return it != fHandles.end() && it->second == direction;
}

quint32 TSimAdapter::GetDLLVersion()
{
    return kDriverVersion;
}

quint32 TSimAdapter::GetDeviceCount(const char* vidPid)
{
    return !fUnplugged && vidPid && qstricmp(vidPid, kVidPid) == 0 ? 1 : 0;
}

TMpusbHandle TSimAdapter::Open(quint32 instance, const char* vidPid, const char* endpoint,
                               quint32 direction, quint32)
{
    if (fUnplugged) {
        fLastError = QStringLiteral("the simulated adapter is unplugged");
        return kMpusbInvalidHandle;
    }
    if (instance != 0 || !vidPid || qstricmp(vidPid, kVidPid) != 0) {
        fLastError = QStringLiteral("no simulated adapter %1 number %2")
                         .arg(QLatin1String(vidPid ? vidPid : "")).arg(instance);
        return kMpusbInvalidHandle;
    }
    if (!endpoint || std::strcmp(endpoint, kEndpoint) != 0 || direction > kMpusbRead) {
        fLastError = QStringLiteral("the simulated adapter has no endpoint %1 for direction %2")
                         .arg(QLatin1String(endpoint ? endpoint : "")).arg(direction);
        return kMpusbInvalidHandle;
    }
    const TMpusbHandle handle = fNextHandle++;
    fHandles[handle] = direction;
    return handle;
}

quint32 TSimAdapter::Close(TMpusbHandle handle)
{
    // A handle opened before the unplug is still released without complaint, as the system's driver
    // and the libusb backend do; failing here would leave the host holding a dead handle.
    if (fHandles.erase(handle) == 0)
        return Fail(QStringLiteral("handle %1 is not open").arg(handle), nullptr);
    return 1;
}

quint32 TSimAdapter::Write(TMpusbHandle handle, const void* data, quint32 length, quint32* sent,
                           quint32 timeoutMs)
{
    if (fUnplugged)
        return Fail(QStringLiteral("the simulated adapter is unplugged"), sent);
    if (!IsOpen(handle, kMpusbWrite))
        return Fail(QStringLiteral("handle %1 is not an open write endpoint").arg(handle), sent);
    if (length > kPacketSize || (length > 0 && !data))
        return Fail(QStringLiteral("a request of %1 bytes does not fit a packet").arg(length), sent);

    if (!fKeepExchanges)
        fExchanges.clear();
    fExchanges.push_back({++fExchangeCount, {}, {}, false, false});
    fReplyPending = false;
    fReplyFailure.clear();
    const bool stepFault = ArmStepFault(static_cast<const char*>(data), length);
    if (FaultAt(TSimFault::Unplug)) {
        Unplug();
        return Fail(QStringLiteral("the simulated adapter was unplugged at exchange %1")
                        .arg(fExchangeCount), sent);
    }
    if (FaultAt(TSimFault::WriteFail))
        return Fail(QStringLiteral("write failure injected at exchange %1").arg(fExchangeCount), sent);
    if (FaultAt(TSimFault::WriteTimeout)) {
        Sleep(timeoutMs);
        return Fail(QStringLiteral("write time-out injected at exchange %1").arg(fExchangeCount), sent);
    }

    TSimExchange& exchange = fExchanges.back();
    exchange.fRequest = QByteArray(static_cast<const char*>(data), qsizetype(length));
    exchange.fWritten = true;
    if (sent)
        *sent = length;
    fReply.fill(0);
    // A fault of the scenario takes the place of the reply: the steps after it stay for later.
    fReplyPending = stepFault || Answer(exchange.fRequest, fReply);
    return kMpusbSuccess;
}

quint32 TSimAdapter::Read(TMpusbHandle handle, void* data, quint32 length, quint32* received,
                          quint32 timeoutMs)
{
    if (fUnplugged)
        return Fail(QStringLiteral("the simulated adapter is unplugged"), received);
    if (!IsOpen(handle, kMpusbRead))
        return Fail(QStringLiteral("handle %1 is not an open read endpoint").arg(handle), received);
    if (FaultAt(TSimFault::UnplugAtRead)) {
        Unplug();
        return Fail(QStringLiteral("the simulated adapter was unplugged at exchange %1")
                        .arg(fExchangeCount), received);
    }
    if (FaultAt(TSimFault::ReadFail) && fReplyPending) {
        fReplyPending = false;
        return Fail(QStringLiteral("read failure injected at exchange %1").arg(fExchangeCount), received);
    }
    if (!fReplyFailure.isEmpty()) {
        fReplyPending = false;
        return Fail(std::exchange(fReplyFailure, {}), received);
    }
    if (!fReplyPending || FaultAt(TSimFault::ReadTimeout)) {
        fReplyPending = false;
        Sleep(timeoutMs);
        return Fail(QStringLiteral("no reply within %1 ms").arg(timeoutMs), received);
    }
    fReplyPending = false;
    Sleep(fLatencyMs);
    const quint32 count = std::min<quint32>(length, kPacketSize);
    if (count > 0 && data)
        std::memcpy(data, fReply.data(), count);
    if (received)
        *received = count;
    fExchanges.back().fReply = QByteArray(reinterpret_cast<const char*>(fReply.data()), qsizetype(count));
    fExchanges.back().fAnswered = true;
    return kMpusbSuccess;
}

bool TSimAdapter::Answer(const QByteArray& request, TPacket& reply)
{
    if (request.isEmpty())
        return false;
    const quint8 command = quint8(request[0]);
    reply[0] = command;
    switch (command) {
    case kCmdReadImage:
        std::copy(fImage.begin(), fImage.end(), reply.begin() + kImageByte);
        return true;
    case kCmdWriteImage:
        // Only a whole image is taken; a short one gets no reply, as the firmware waits for the rest.
        if (request.size() < kPacketSize)
            return false;
        {
            TImage image;
            std::copy(request.begin() + kImageByte, request.end(), image.begin());
            // An image that could not be kept was not written: the old one stays, and the host
            // learns of it from the reply it does not get.
            if (!StoreImage(image)) {
                fReplyFailure = fLastError;
                return false;
            }
            fImage = image;
        }
        return true;
    case kCmdMonitorOn:
        // Each run replays the scenario from its beginning; the first gap counts from here.
        fMonitorOn = true;
        fMonitorSwitchedOff = false;
        fNextStep = 0;
        fLastReplyMs = Now();
        return true;
    case kCmdMonitorOff:
        fMonitorOn = false;
        fMonitorSwitchedOff = true;
        return true;
    case kCmdMonitorData:
    case kCmdFlush:
        MonitorReply(command == kCmdFlush, reply);
        return true;
    case kCmdTransmit:
        if (request.size() < kPacketSize)
            return false;
        TransmitPacket(request, reply);
        return true;
    default:
        return false;
    }
}

const TSimStep* TSimAdapter::NextStep()
{
    if (!fMonitorOn)
        return nullptr;
    if (fNextStep >= fScenario.StepCount() && fScenario.fLoop)
        fNextStep = 0;
    if (fNextStep >= fScenario.StepCount())
        return nullptr;
    fStep = fScenario.Step(fNextStep);
    return &fStep;
}

bool TSimAdapter::ArmStepFault(const char* request, quint32 length)
{
    if (length == 0 || quint8(request[0]) != kCmdMonitorData)
        return false;
    const TSimStep* step = NextStep();
    if (!step || step->fKind != TSimStep::TKind::Fault)
        return false;
    const quint64 now = Now();
    if (now - fLastReplyMs < step->fGapMs)
        return false;
    InjectFault(fExchangeCount, step->fFault);
    ++fNextStep;
    fLastReplyMs = now;
    return true;
}

void TSimAdapter::MonitorReply(bool flush, TPacket& reply)
{
    if (!flush) {
        if (const TFault* fault = FaultAt(TSimFault::Status)) {
            reply[kStatusByte] = fault->fStatus;
            return;
        }
    }
    // With the monitor off (a $11 during the run, the Stop command) the adapter has nothing more to
    // report: its $12 replies carry the end status, so the run ends by itself in every scenario.
    if (!fMonitorOn) {
        if (!flush && fMonitorSwitchedOff)
            reply[kStatusByte] = kEndStatus;
        return;
    }
    const TSimStep* next = NextStep();
    if (!next) {
        if (!flush)
            reply[kStatusByte] = kEndStatus;
        return;
    }
    const TSimStep& step = *next;
    const quint64 now = Now();
    if (now - fLastReplyMs < step.fGapMs)
        return;
    if (step.fKind != TSimStep::TKind::Reply) {
        // A status or a fault belongs to a $12 reply; a flush leaves it for the next one. (A fault
        // that is due was taken when the $12 was written.)
        if (flush || step.fKind == TSimStep::TKind::Fault)
            return;
        reply[kStatusByte] = step.fStatus;
    } else {
        reply[kCountByte] = quint8(step.fDat.size());
        std::copy(step.fDat.begin(), step.fDat.end(), reply.begin() + kDataByte);
        std::copy(step.fCnt.begin(), step.fCnt.end(), reply.begin() + kStateByte);
        reply[kModeByte] = step.fMode;
    }
    ++fNextStep;
    fLastReplyMs = now;
}

void TSimAdapter::TransmitPacket(const QByteArray& request, TPacket& reply)
{
    if (const TFault* fault = FaultAt(TSimFault::Status)) {
        // The adapter could not put the packet on the bus: the text in progress is lost.
        reply[kStatusByte] = fault->fStatus;
        fText.clear();
        return;
    }
    const quint8 control = quint8(request[1]);
    const int count = control & ~kLastPacketFlag;
    if (count > kMaxTransmitBytes) {
        reply[kStatusByte] = kBadPacketStatus;
        fText.clear();
        return;
    }
    fText.append(request.mid(kDataByte, count));
    if (control & kLastPacketFlag) {
        fTransmitted.push_back(fText);
        fText.clear();
    }
}
