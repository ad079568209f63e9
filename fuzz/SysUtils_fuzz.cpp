// Every TQvSysUtils field reader on arbitrary text: byte 0 picks the field number, byte 1 the
// delimiter, the rest is the line (CP932).
#include "TFuzzSupport.h"
#include "platform/TAnsiText.h"
#include "settings/TQvSysUtils_v021.h"

// Runs one decoded line through the readers in turn, where most calls are made only to see that
// they return. Just the field count has its result checked: it lies between 0 and the length of
// the text, so an empty text must give 0, and the field after the last must read as empty. Inputs
// under two bytes are dropped, as both selector bytes are needed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TSilentUiServices ui;
    if (size < 2)
        return 0;
    // The byte is taken as signed, so n runs from -39 to 39 and covers zero and negative field
    // numbers: 0xFF gives -1, and 200 is -56, which gives -16.
    const qint32 n = static_cast<qint8>(data[0]) % 40;
    const QChar delimit = QChar(data[1]);
    const QString text = AnsiText::Decode(QByteArrayView(data + 2, size - 2));

    using U = TQvSysUtils;
    U::ChangeChar(text, delimit, QChar(u'#'));
    U::ExtractString(text, n);
    U::ExtractStringA(text, n);
    // A field number beyond 32 bits: for n = 1 it is 1099511627776, whose low 32 bits are all
    // zero.
    U::ExtractStringA(text, qint64(n) << 40);
    U::ExtractString1st(text);
    const qint32 count = U::ExtractStringMaxN(text);
    if (count < 0 || count > text.size())
        __builtin_trap();
    // Past the last field there is nothing.
    if (!U::ExtractString(text, count + 1).isEmpty())
        __builtin_trap();
    U::ExtractString(text, n, delimit);
    U::ExtractStringBetwQuota(text);
    U::ExtractStringWQuota(text, n);

    qint32 i32, flg;
    qint64 i64;
    quint32 u32;
    quint8 u8;
    qint8 i8;
    quint16 u16;
    bool b;
    long double ld;
    double d;
    U::ExtractInteger(text, n, i32, 0);
    U::ExtractInteger(text, n, flg);
    U::ExtractIntegerA(text, n, i32);
    U::ExtractInt64(text, n, i64);
    U::ExtractInt64(text, n, flg);
    U::ExtractCardinalA(text, n, u32);
    U::ExtractByte(text, n, u8);
    U::ExtractByteA(text, n, u8);
    U::ExtractShortintA(text, n, i8);
    U::ExtractWord(text, n, u16);
    U::ExtarctBoolean(text, n, b);
    U::ExtractExtended(text, n, ld);
    U::ExtractExtended(text, n, flg);
    U::ExtractExtendedA(text, n, ld);
    U::ExtractExtendedA(text, qint64(n) << 40, ld);
    U::ExtractReal(text, n, d);
    U::ExtractDouble(text, n, d);
    return 0;
}
