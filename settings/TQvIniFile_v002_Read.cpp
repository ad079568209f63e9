// Key lookups and series reads on the loaded lines.
#include "settings/TQvIniFile_v002.h"

#include "settings/TQvSysUtils_v021.h"

#include <initializer_list>

using Sys = TQvSysUtils;

namespace {

// A key holds no blank, tab or comma, because ExtractString cuts at all three: "Gain, 5" gives
// "GAIN". The begin and end lines have the key "!=====", and a line of separators alone has an
// empty one. Callers upper-case their own text before they compare.
QString Key(const QString& line)
{
    return Sys::ExtractString(line, 1).toUpper();
}

// A text value runs from the first double quote of its line to the last: the writer puts the value
// between quotes unchanged, so a value that holds quotes itself (a SCPI string argument) comes back
// whole. A line with one quote runs to its end, one without any holds an empty text; a value
// without quotes reads as it always did.
QString QuotedValue(QStringView line)
{
    const qsizetype open = line.indexOf(u'"');
    if (open < 0)
        return {};
    const qsizetype close = line.lastIndexOf(u'"');
    // `NAME "a "b" c"` gives `a "b" c`. ExtractStringWQuota differs: it stops at the second quote
    // of its field.
    return (close == open ? line.sliced(open + 1) : line.sliced(open + 1, close - open - 1)).toString();
}

// Fields first, first + 1, ... of `line` into `values` by ExtractExtended, stopping at the first
// that does not convert.
bool ReadExtendedFields(const QString& line, qint32 first,
                        std::initializer_list<long double*> values)
{
    // On failure the outputs before the bad field keep their new values, the bad one holds 0 and
    // those after it are untouched. With fields "1 x 3" the first output is 1, the second 0 and
    // the third unchanged.
    qint32 n = first;
    for (long double* value : values) {
        if (!Sys::ExtractExtended(line, n++, *value))
            return false;
    }
    return true;
}

} // namespace

bool TQvIniFile::FindKey(const QString& Text)
{
    ++fDataCount;
    const QString key = Text.toUpper();
    for (fDataIndex = 0; fDataIndex < fData.size(); ++fDataIndex) {
        if (Key(fData.at(fDataIndex)) == key)
            return true;
    }
    return false;
}

template <typename Convert>
bool TQvIniFile::GetLine(const QString& Text, Convert convert)
{
    // The && matters: after a miss the cursor is past the last line, and `convert` must not be
    // reached.
    const bool ok = FindKey(Text) && convert(fData.at(fDataIndex));
    if (!ok)
        ShowErrDlgGet();
    return ok;
}

// The trailing 0 is not used as a value; the fourth argument selects the overload that returns
// bool.
bool TQvIniFile::Get(const QString& Text, qint32& Value)
{
    return GetLine(Text, [&](const QString& line) { return Sys::ExtractInteger(line, 2, Value, 0); });
}

bool TQvIniFile::Get(const QString& Text, quint8& Value)
{
    return GetLine(Text, [&](const QString& line) { return Sys::ExtractByteA(line, 2, Value); });
}

bool TQvIniFile::Get(const QString& Text, qint64& Value)
{
    return GetLine(Text, [&](const QString& line) { return Sys::ExtractInt64(line, 2, Value); });
}

// The number is read at 32 bits and then narrowed, so 200 comes back as -56 and still counts as a
// success.
bool TQvIniFile::Get(const QString& Text, qint8& Value)
{
    return GetLine(Text, [&](const QString& line) { return Sys::ExtractShortintA(line, 2, Value); });
}

bool TQvIniFile::Get(const QString& Text, bool& Value)
{
    return GetLine(Text, [&](const QString& line) { return Sys::ExtarctBoolean(line, 2, Value); });
}

bool TQvIniFile::Get(const QString& Text, long double& Value)
{
    return GetLine(Text, [&](const QString& line) { return Sys::ExtractExtended(line, 2, Value); });
}

bool TQvIniFile::Get(const QString& Text, double& Value)
{
    return GetLine(Text, [&](const QString& line) { return Sys::ExtractReal(line, 2, Value); });
}

// Once the key is found this succeeds: a line without quotes gives an empty text and no report.
bool TQvIniFile::Get(const QString& Text, QString& TextA)
{
    return GetLine(Text, [&](const QString& line) {
        TextA = QuotedValue(line);
        return true;
    });
}

bool TQvIniFile::Get(const QString& Text, long double& a1, long double& a2, long double& a3,
                     long double& a4, long double& a5, long double& a6, long double& a7,
                     long double& a8, long double& a9)
{
    return GetLine(Text, [&](const QString& line) {
        return ReadExtendedFields(line, 2, {&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9});
    });
}

qint32 TQvIniFile::SeriesStep(const QString& Marker)
{
    ++fDataCount;
    if (Marker.isEmpty()) {
        fReadingTxt.clear();
        ShowErrDlgGet();
        return -3;
    }
    const QString marker = Marker.toUpper();
    // Asking for another marker abandons the running series and searches from the top.
    if (marker != fReadingTxt) {
        fReadingTxt = marker;
        for (fDataIndex = 0; fDataIndex < fData.size(); ++fDataIndex) {
            if (Key(fData.at(fDataIndex)) == marker)
                return 1;
        }
        // Without this, the next call with the same marker would step on from the end of the list
        // and return 0 instead of -1.
        fReadingTxt.clear();
        return -1;
    }
    ++fDataIndex;
    if (fDataIndex >= fData.size()) {
        fReadingTxt.clear();
        return 0;
    }
    if (Key(fData.at(fDataIndex)) == marker)
        return 1;
    // The line after the series is no read of its own.
    --fDataCount;
    fReadingTxt.clear();
    return 0;
}

template <typename Convert>
qint32 TQvIniFile::GetsLine(const QString& Marker, Convert convert)
{
    const qint32 result = SeriesStep(Marker);
    if (result != 1)
        return result;
    // A failed member ends the series, so the next call with this marker begins again at its first
    // member instead of skipping the bad one.
    if (!convert(fData.at(fDataIndex))) {
        fReadingTxt.clear();
        ShowErrDlgGet();
        return -2;
    }
    return 1;
}

qint32 TQvIniFile::Gets(const QString& Marker, long double& a1, long double& a2, long double& a3,
                        long double& a4, long double& a5, long double& a6, long double& a7,
                        long double& a8, long double& a9)
{
    return GetsLine(Marker, [&](const QString& line) {
        return ReadExtendedFields(line, 2, {&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9});
    });
}

// When the integer does not convert, extA is left as it was.
qint32 TQvIniFile::Gets(const QString& Marker, qint32& intA, long double& extA)
{
    return GetsLine(Marker, [&](const QString& line) {
        return Sys::ExtractInteger(line, 2, intA, 0) && Sys::ExtractExtended(line, 3, extA);
    });
}

qint32 TQvIniFile::Gets(const QString& Marker, double& d1, double& d2)
{
    return GetsLine(Marker, [&](const QString& line) {
        return Sys::ExtractDouble(line, 2, d1) && Sys::ExtractDouble(line, 3, d2);
    });
}

qint32 TQvIniFile::Gets(const QString& Marker, long double& X, long double& Y)
{
    return GetsLine(Marker, [&](const QString& line) { return ReadExtendedFields(line, 2, {&X, &Y}); });
}

qint32 TQvIniFile::Gets(const QString& Marker, QString& Text)
{
    return GetsLine(Marker, [&](const QString& line) {
        Text = QuotedValue(line);
        return true;
    });
}

// Members are cut at commas before the quotes are looked at, so a value must not contain a comma.
// In `M, "a", "b"` the marker is field 1, s1 is a and s2 is b; missing members come back empty
// without an error.
qint32 TQvIniFile::Gets(const QString& Marker, QString& s1, QString& s2, QString& s3,
                        QString& s4, QString& s5, QString& s6, QString& s7, QString& s8)
{
    return GetsLine(Marker, [&](const QString& line) {
        qint32 n = 2;
        for (QString* value : {&s1, &s2, &s3, &s4, &s5, &s6, &s7, &s8})
            *value = Sys::ExtractStringWQuota(line, n++);
        return true;
    });
}

qint32 TQvIniFile::Gets(const QString& Marker, quint16& w1)
{
    return GetsLine(Marker, [&](const QString& line) { return Sys::ExtractWord(line, 2, w1); });
}

// Clearing first means that s1 is empty for every result other than 1; the other text form of Gets
// leaves its output alone then.
qint32 TQvIniFile::GetsWQ(const QString& Marker, QString& s1)
{
    s1.clear();
    return GetsLine(Marker, [&](const QString& line) {
        s1 = Sys::ExtractStringWQuota(line, 2);
        return true;
    });
}

qint32 TQvIniFile::Gets(const QString& Marker, long double& exVal)
{
    return GetsLine(Marker, [&](const QString& line) { return Sys::ExtractExtended(line, 2, exVal); });
}

qint32 TQvIniFile::Gets(const QString& Marker, qint32& itVal)
{
    return GetsLine(Marker, [&](const QString& line) { return Sys::ExtractIntegerA(line, 2, itVal); });
}

// The member must be a number: 0 is false, and a word such as "true" does not convert and gives
// -2.
qint32 TQvIniFile::Gets(const QString& Marker, bool& blVal)
{
    return GetsLine(Marker, [&](const QString& line) { return Sys::ExtarctBoolean(line, 2, blVal); });
}
