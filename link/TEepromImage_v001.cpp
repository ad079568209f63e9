/*
 * Converts between the adapter's EEPROM bytes and named settings, and holds the limits for the
 * numeric ones. Reading goes from the channel's receive buffer through FromReply to FromImage;
 * writing goes from the fields through ToImage into the transmit buffer. Both directions share the
 * same byte positions and bit masks, so a layout change made there reaches both. Nothing is sent
 * here: PlaceWriteRequest only fills the buffer. The fields are not range-checked on the way in or
 * out; callers apply CheckRange themselves.
 */
#include "link/TEepromImage_v001.h"

#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMainLinkProtocol_v001.h"

namespace {

enum : int {
    kImgMyAdrs = 0,
    kImgRdOhm = 1,
    kImgTerm = 2,
    kImgMajVer = 3,
    kImgTOut = 4,
    kImgMinVer = 5,
    kImgPort = 6,
    kImgErrOff = 7,
    kImgMonMyAdrs = 8,
    kImgNamedCount = 9,
};

constexpr quint8 kTermLF = 0x01;
constexpr quint8 kTermCRLF = 0x02;
constexpr quint8 kTermEOI = 0x04;
constexpr quint8 kPortRxMode = 1;
constexpr quint8 kErrOffWoRet = 0x01;
constexpr quint8 kErrOffWRet = 0x02;

struct TRange {
    qint64 fMin;
    qint64 fMax;
};

// Single source of the limits, both ends inclusive; MinOf, MaxOf and InRange all read them from
// here, so they cannot disagree.
TRange RangeOf(TEepromRanged field)
{
    switch (field) {
    case TEepromRanged::MyAdrs:
        return {0, 30};
    case TEepromRanged::RdOhm:
        return {1, 255};
    case TEepromRanged::TOut:
        return {1, 30};
    case TEepromRanged::MonMyAdrs:
        return {0, 255};
    }
    // Reached only by a value that is none of the enumerators; it gets the full byte range.
    return {0, 255};
}

} // namespace

TEepromImage TEepromImage::FromImage(const quint8* image)
{
    TEepromImage rom;
    rom.fMyAdrs = image[kImgMyAdrs];
    rom.fRdOhm = image[kImgRdOhm];
    // A nonzero masked bit becomes true: a terminator byte of 0x05 sets fTermLF and fTermEOI and
    // leaves fTermCRLF false.
    rom.fTermLF = image[kImgTerm] & kTermLF;
    rom.fTermCRLF = image[kImgTerm] & kTermCRLF;
    rom.fTermEOI = image[kImgTerm] & kTermEOI;
    rom.fMajVer = image[kImgMajVer];
    rom.fTOut = image[kImgTOut];
    rom.fMinVer = image[kImgMinVer];
    // An equality test, not a mask: a port byte of 3 reads as false, and ToImage then writes it
    // back as 0.
    rom.fPortRxMode = image[kImgPort] == kPortRxMode;
    rom.fErrOffWRet = image[kImgErrOff] & kErrOffWRet;
    rom.fErrOffWoRet = image[kImgErrOff] & kErrOffWoRet;
    rom.fMonMyAdrs = image[kImgMonMyAdrs];
    return rom;
}

TEepromImage TEepromImage::FromReply(const TQvMpusbapiDll& usb)
{
    // Nine bytes are enough, because FromImage looks at no index above kImgMonMyAdrs.
    quint8 image[kImgNamedCount];
    for (int k = 0; k < kImgNamedCount; ++k)
        image[k] = usb.GetDataRx(static_cast<quint8>(LinkProtocol::kRomImage + k));
    return FromImage(image);
}

void TEepromImage::ToImage(quint8* image) const
{
    // Clears the whole image first, so the bytes without a field go out as 0 whatever the caller's
    // buffer held.
    for (int k = 0; k < kSize; ++k)
        image[k] = 0;
    image[kImgMyAdrs] = fMyAdrs;
    image[kImgRdOhm] = fRdOhm;
    image[kImgTerm] = (fTermEOI ? kTermEOI : 0) | (fTermCRLF ? kTermCRLF : 0) | (fTermLF ? kTermLF : 0);
    image[kImgMajVer] = fMajVer;
    image[kImgTOut] = fTOut;
    image[kImgMinVer] = fMinVer;
    image[kImgPort] = fPortRxMode ? kPortRxMode : 0;
    image[kImgErrOff] = (fErrOffWRet ? kErrOffWRet : 0) | (fErrOffWoRet ? kErrOffWoRet : 0);
    image[kImgMonMyAdrs] = fMonMyAdrs;
}

void TEepromImage::PlaceWriteRequest(TQvMpusbapiDll& usb) const
{
    quint8 image[kSize];
    ToImage(image);
    usb.SetDataTx(LinkProtocol::kReqCmd, LinkProtocol::kCmdRomWrite);
    usb.SetDataTx(LinkProtocol::kReqParam, 0);
    for (int k = 0; k < kSize; ++k)
        usb.SetDataTx(static_cast<quint8>(LinkProtocol::kRomImage + k), image[k]);
}

qint64 TEepromImage::MinOf(TEepromRanged field)
{
    return RangeOf(field).fMin;
}

qint64 TEepromImage::MaxOf(TEepromRanged field)
{
    return RangeOf(field).fMax;
}

bool TEepromImage::InRange(TEepromRanged field, qint64 value)
{
    const TRange range = RangeOf(field);
    return value >= range.fMin && value <= range.fMax;
}

// With TOut, 31 and a stored 10 the result is 10, while 30 is accepted as it is. The stored value
// is returned unchecked, even if it lies outside the range itself.
qint64 TEepromImage::CheckRange(TEepromRanged field, qint64 value, quint8 stored)
{
    return InRange(field, value) ? value : stored;
}
