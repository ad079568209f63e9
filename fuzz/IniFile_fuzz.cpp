// TQvIniFile::Load on arbitrary bytes, then every Get and Gets with every key and marker the loaded
// lines hold, and a Save of what was read, which must load again with the same lines. Texts made of
// the input (each loaded line, and the whole input as one text) are saved as key values and as a
// series and must read back as they went out, quotes included.
#include "TFuzzSupport.h"
#include "platform/TAnsiText.h"
#include "settings/TQvIniFile_v002.h"
#include "settings/TQvSysUtils_v021.h"

namespace {

void ReadKey(TQvIniFile& ini, const QString& key)
{
    qint32 i32;
    quint8 u8;
    qint64 i64;
    qint8 i8;
    bool b;
    long double ld;
    double d;
    QString s;
    long double a[9];
    ini.Get(key, i32);
    ini.Get(key, u8);
    ini.Get(key, i64);
    ini.Get(key, i8);
    ini.Get(key, b);
    ini.Get(key, ld);
    ini.Get(key, d);
    ini.Get(key, s);
    ini.Get(key, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
}

// Reads the series `marker` to its end with the overload `kind`; a series is never longer than
// the lines, so a reader that does not end is caught by the bound.
void ReadSeries(TQvIniFile& ini, const QString& marker, int kind)
{
    const qint64 bound = ini.GetMaxCount() + 2;
    for (qint64 n = 0; n < bound; ++n) {
        qint32 r = 0;
        qint32 i32;
        quint16 w;
        bool b;
        long double ld, ld2;
        double d, d2;
        QString s[8];
        long double a[9];
        switch (kind) {
        case 0: r = ini.Gets(marker, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); break;
        case 1: r = ini.Gets(marker, i32, ld); break;
        case 2: r = ini.Gets(marker, d, d2); break;
        case 3: r = ini.Gets(marker, ld, ld2); break;
        case 4: r = ini.Gets(marker, s[0]); break;
        case 5: r = ini.Gets(marker, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]); break;
        case 6: r = ini.Gets(marker, w); break;
        case 7: r = ini.GetsWQ(marker, s[0]); break;
        case 8: r = ini.Gets(marker, ld); break;
        case 9: r = ini.Gets(marker, i32); break;
        default: r = ini.Gets(marker, b); break;
        }
        if (r != 1)
            return;
    }
    __builtin_trap();
}

// What was read and saved again must read back whole: every line, as the code page keeps it. A
// character that cut the file on its way out (a substitute written as the byte that ends the file,
// a line end inside a value) shows here as a shorter or failed read.
void SavedSectionReadsBack(TQvIniFile& saved, const QString& path, const QString& header)
{
    const auto kept = [](const QString& text) { return AnsiText::Decode(AnsiText::Encode(text)); };
    // A header the code page cannot hold comes back as "?" and may then match other lines; the
    // program's own header is plain ASCII.
    if (kept(header) != header || header.contains(u'?'))
        return;
    TQvIniFile back;
    if (back.Load(path, header) != 1 || back.GetMaxCount() != saved.GetMaxCount())
        __builtin_trap();
    for (qint64 n = 0; n < saved.GetMaxCount(); ++n) {
        if (back.Get(n) != kept(saved.Get(n)))
            __builtin_trap();
    }
}

// A text as the file gives it back: what the code page keeps, with a line end or 0x1A written as "?"
// and a lone CR dropped by the reader. Nothing else of it may change, quotes least of all.
QString AsFileKeepsIt(const QString& text)
{
    QString kept = AnsiText::Decode(AnsiText::Encode(text));
    kept.replace(u'\n', u'?').replace(u'\x1a', u'?').remove(u'\r');
    return kept;
}

// Each of `values` saved as a key's text and as a member of a series reads back as it went out.
void TextValuesReadBack(const QStringList& values, const QString& path)
{
    const QString header = QStringLiteral("Pelorix8");
    const QString marker = QStringLiteral("TxMacro");
    const auto key = [](qsizetype n) { return QStringLiteral("k%1").arg(n); };
    TQvIniFile out;
    out.SetTop(header);
    for (qsizetype n = 0; n < values.size(); ++n)
        out.Add(key(n), values[n]);
    for (const QString& value : values)
        out.Adds(marker, value);
    if (!out.Save(path, true))
        __builtin_trap();

    TQvIniFile back;
    if (back.Load(path, header) != 1)
        __builtin_trap();
    for (qsizetype n = 0; n < values.size(); ++n) {
        QString text;
        if (!back.Get(key(n), text) || text != AsFileKeepsIt(values[n]))
            __builtin_trap();
    }
    for (const QString& value : values) {
        QString text;
        if (back.Gets(marker, text) != 1 || text != AsFileKeepsIt(value))
            __builtin_trap();
    }
    QString after;
    if (back.Gets(marker, after) != 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TSilentUiServices ui;
    static const QString path = FuzzScratchPath("ini");
    static const QString copy = FuzzScratchPath("copy.ini");
    WriteScratch(path, data, size);
    const QString whole = AnsiText::Decode(QByteArrayView(data, static_cast<qsizetype>(size)));

    TQvIniFile ini;
    ini.SetErrDlgON(size && (data[0] & 1));
    // The header is whatever the begin line names, so any file with a section is read in full.
    QString header = QStringLiteral("Pelorix8");
    {
        TAnsiTextReader reader(path, true);
        QString first;
        if (reader.ReadLine(first) && !TQvSysUtils::ExtractString(first, 3).isEmpty())
            header = TQvSysUtils::ExtractString(first, 3);
    }
    if (ini.Load(path, header) != 1) {
        TextValuesReadBack({whole}, copy);
        return 0;
    }

    QStringList keys;
    // Every lookup scans the lines: a handful of keys keeps an input cheap enough to run millions.
    for (qint64 n = 0; n < ini.GetMaxCount() && keys.size() < 6; ++n)
        keys << TQvSysUtils::ExtractString1st(ini.Get(n));
    ini.Get(-1);
    ini.Get(ini.GetMaxCount());
    for (const QString& key : keys) {
        ReadKey(ini, key);
        ini.GetMaxCountSeries(key);
        for (int kind = 0; kind <= 10; ++kind)
            ReadSeries(ini, key, kind);
    }
    if (!ini.Save(copy, true))
        __builtin_trap();
    SavedSectionReadsBack(ini, copy, header);

    // A few lines are enough to vary the texts; every lookup scans them all.
    QStringList values{whole};
    for (qint64 n = 0; n < ini.GetMaxCount() && values.size() < 8; ++n)
        values << ini.Get(n);
    TextValuesReadBack(values, copy);
    return 0;
}
