#pragma once
// Draws capture bytes as a 16-channel logic recording of the bus, the way an analyser on the bus
// would have seen them. Every line is active low (a low level is asserted). Each byte is one
// three-wire handshake of six samples:
//
//   sample  0      1      2      3      4      5
//   data    byte   byte   byte   byte   byte   released
//   DAV     high   low    low    low    high   high      (the byte is taken where DAV falls)
//   NRFD    high   high   low    low    low    low
//   NDAC    low    low    low    high   high   low
//
// and the bus rests with DAV and NRFD high and NDAC low, ready for the next byte. ATN, REN, SRQ and
// IFC come from the byte's state byte and hold between bytes, as a controller holds them; EOI goes
// with its byte. Channel i is bit i of a sample: DIO1-DIO8, EOI, DAV, NRFD, NDAC, IFC, SRQ, ATN, REN.
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <span>
#include <vector>

class TGpibBusDrawer {
public:
    // Takes the samples drawn so far: `bytes` bytes, kUnitSize per sample.
    using TSink = std::function<void(const quint8* data, size_t bytes)>;

    static constexpr int kSamplesPerByte = 6;
    static constexpr unsigned kUnitSize = 2;
    // The channel names, in bit order.
    static QStringList ChannelNames();

    explicit TGpibBusDrawer(TSink sink);

    // The earliest sample the next record's first byte can have DAV fall at.
    quint64 EarliestDav() const { return fNext == 0 ? 0 : fNext + 1; }
    // Draws the bytes `dat` with their state bytes `cnt`, the first byte's DAV falling at `dav`
    // (at least EarliestDav()), the rest one after another; the bus rests until then.
    void DrawRecord(std::span<const quint8> dat, std::span<const quint8> cnt, quint64 dav);
    // Draws the bus at rest for the last sample and hands over everything still held.
    void Finish();
    // Samples drawn so far.
    quint64 Samples() const { return fNext; }

private:
    // Draws `count` samples of `level`.
    void Run(quint16 level, quint64 count);
    void Rest(quint64 count);
    void Flush();

    TSink fSink;
    std::vector<quint16> fBlock;
    size_t fFill = 0; // samples of fBlock drawn and not yet handed over
    quint64 fNext = 0;
    // The state lines ATN, REN, SRQ and IFC as the last byte left them.
    quint8 fHeld = 0;
};
