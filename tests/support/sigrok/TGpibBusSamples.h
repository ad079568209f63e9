#pragma once
// Samples of a GPIB bus as a 16-channel logic analyser records them, built byte by byte: the data
// lines and the management lines set up, DAV pulled low, everything released again. Lines are active
// low, so a line asserted reads 0. Channel order as in the shared recordings: DIO1-DIO8 are bits 0-7,
// then EOI, DAV, NRFD, NDAC, IFC, SRQ, ATN, REN.
#include <QStringList>
#include <QtGlobal>
#include <vector>

class TGpibBusSamples {
public:
    // "DIO1" ... "REN" in bit order.
    static QStringList ChannelNames();
    static constexpr int kDavBit = 9;

    // Lines (GpibLine bits) held asserted between bytes, such as REN.
    void Hold(quint8 lines) { fHeld = lines; }
    // `count` samples of a quiet bus.
    void Idle(int count);
    // One handshake: `setup` samples with the byte and `state` (GpibLine bits) on the lines, `low`
    // samples with DAV asserted as well, then `release` quiet samples.
    void Byte(quint8 dat, quint8 state, int setup = 2, int low = 3, int release = 2);
    // The number of the next sample.
    quint64 Next() const { return fTaken + fSamples.size(); }

    const std::vector<quint16>& Samples() const { return fSamples; }
    // Hands over the samples so far (for writing a long recording piece by piece).
    std::vector<quint16> Take();

private:
    quint16 Level(quint8 dat, quint8 state) const;

    std::vector<quint16> fSamples;
    quint64 fTaken = 0;
    quint8 fHeld = 0;
};
