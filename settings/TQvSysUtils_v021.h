#pragma once
// Field cutting and number reading for one line of text: the settings file finds keys and values
// with these, and the system data file reader counts and reads the byte fields of its lines.
//
// Blank-separated fields are separated by any run of blanks, tabs and commas; a delimiter-separated
// field ends at every delimiter, so two adjacent delimiters enclose an empty field. Field numbers
// and conversion codes count from 1. A conversion code (`Flg`) is 0 when the whole field converted,
// otherwise the position of the first character not accepted (one past the end when the field ran
// out too early, so 1 for an empty field).
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

class TQvSysUtils {
public:
    TQvSysUtils() = delete;

    // The characters that separate blank-separated fields.
    static constexpr bool IsBlankSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u','; }

    // Copy of `Text` with every `SourceChar` replaced by `DistinationChar`.
    static QString ChangeChar(const QString& Text, QChar SourceChar, QChar DistinationChar);

    // Blank-separated field `N`; empty when `N` < 1 or there are fewer fields.
    static QString ExtractString(QStringView OrigText, qint32 N);
    // Blank-separated field `N`, an `N` below 1 counting as 1.
    static QString ExtractStringA(QStringView Text, qint64 N);
    static QString ExtractString1st(QStringView OrigText);
    // Number of blank-separated fields.
    static qint32 ExtractStringMaxN(QStringView OrigText);
    // Every blank-separated field, in order, as views into `Text`.
    static QList<QStringView> BlankFields(QStringView Text);
    // Delimiter-separated field `N` at `Delimit`, an `N` below 1 counting as 1; empty when there are
    // fewer fields.
    static QString ExtractString(QStringView Text, qint32 N, QChar Delimit);
    // The characters after the first double quote up to the next one (or the end of the text).
    static QString ExtractStringBetwQuota(QStringView Text);
    // Quoted text of comma-separated field `N`.
    static QString ExtractStringWQuota(QStringView Text, qint32 N);

    // The typed field readers. The Boolean forms are true exactly when the field converted; every
    // form writes its output also on failure (integers: the digits taken before the conversion
    // stopped, without the sign). No range check on the narrowed types: '300' as a byte is 44.
    static bool ExtractInteger(QStringView Text, qint32 N, qint32& Value, quint8 Dumy);
    static qint32 ExtractInteger(QStringView OrigText, qint32 N, qint32& Flg);
    static bool ExtractIntegerA(QStringView Text, qint32 N, qint32& Value);
    static bool ExtractInt64(QStringView Text, qint32 N, qint64& Value);
    static qint64 ExtractInt64(QStringView OrigText, qint32 N, qint32& Flg);
    static bool ExtractCardinalA(QStringView Text, qint32 N, quint32& Value);
    static bool ExtractByte(QStringView Text, qint32 N, quint8& Value);
    static bool ExtractByteA(QStringView Text, qint32 N, quint8& Value);
    // ExtractByteA's conversion of one field given as Latin-1 bytes, without a QString: the
    // system data reader converts millions of fields this way.
    static bool ConvertByteLatin1(QByteArrayView Field, quint8& Value);
    static bool ExtractShortintA(QStringView Text, qint32 N, qint8& Value);
    static bool ExtractWord(QStringView Text, qint32 N, quint16& Value);
    static bool ExtarctBoolean(QStringView Text, qint32 N, bool& Value);
    static bool ExtractExtended(QStringView Text, qint32 N, long double& Value);
    static long double ExtractExtended(QStringView OrigText, qint32 N, qint32& Flg);
    static bool ExtractExtendedA(QStringView Text, qint64 N, long double& Value);
    static bool ExtractReal(QStringView Text, qint32 N, double& Value);
    static bool ExtractDouble(QStringView Text, qint32 N, double& Value);
};
