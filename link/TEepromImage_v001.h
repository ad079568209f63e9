#pragma once
// The adapter's 61-byte EEPROM settings image as named fields, the range rules the Option dialog
// applies to its number boxes, and the $37 request its OK button builds. The Option dialog and the
// CLI's eeprom command share it, so both write exactly the same bytes.
//
// Image layout (image byte k stands at packet byte k + 3 of the $38 reply and the $37 request):
//   0  fMyAdrs      GPIB my address, 0..30
//   1  fRdOhm       FET ON resistance in ohms, 1..255
//   2  terminator   bit 0 fTermLF, bit 1 fTermCRLF, bit 2 fTermEOI (other bits written 0)
//   3  fMajVer      firmware version, major (shown only, written back as read)
//   4  fTOut        GPIB time-out in seconds, 1..30
//   5  fMinVer      firmware version, minor (shown only, written back as read)
//   6  fPortRxMode  default port state: 1 = controller + listener, anything else = all inputs
//   7  error boxes  bit 1 fErrOffWRet, bit 0 fErrOffWoRet (other bits written 0)
//   8  fMonMyAdrs   GPIB monitor my address, 0..255
//   9..60           not shown; always written as 0
#include <QtGlobal>

class TQvMpusbapiDll;

// The four number boxes of the Option dialog that carry a range rule.
enum class TEepromRanged { MyAdrs, RdOhm, TOut, MonMyAdrs };

struct TEepromImage {
    static constexpr int kSize = 61;

    quint8 fMyAdrs = 0;
    quint8 fRdOhm = 0;
    bool fTermLF = false;
    bool fTermCRLF = false;
    bool fTermEOI = false;
    quint8 fMajVer = 0;
    quint8 fTOut = 0;
    quint8 fMinVer = 0;
    bool fPortRxMode = false;
    bool fErrOffWRet = false;
    bool fErrOffWoRet = false;
    quint8 fMonMyAdrs = 0;

    // Reads the fields from packet bytes 3..11 of the channel's receive buffer, as the dialog does
    // right after OpenUSBGetROM.
    static TEepromImage FromReply(const TQvMpusbapiDll& usb);
    // Reads the fields from image bytes 0..8 of `image` (kSize bytes).
    static TEepromImage FromImage(const quint8* image);
    // Writes all kSize image bytes: the fields at 0..8, zeros at 9..60.
    void ToImage(quint8* image) const;
    // Places the $37 request in the channel's transmit buffer exactly as the dialog's OK does:
    // byte 0 $37, byte 1 $00, bytes 3..63 the image (9..60 zero); byte 2 is left untouched.
    void PlaceWriteRequest(TQvMpusbapiDll& usb) const;

    // The range rule of a number box; an entry outside the range goes back to `stored`, the value
    // read from the adapter when the dialog opened (not the last good entry).
    static qint64 MinOf(TEepromRanged field);
    static qint64 MaxOf(TEepromRanged field);
    static bool InRange(TEepromRanged field, qint64 value);
    static qint64 CheckRange(TEepromRanged field, qint64 value, quint8 stored);
};
