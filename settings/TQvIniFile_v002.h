#pragma once
// One section of a line-oriented settings file held in memory as its lines. A section runs from
// "!===== begin <header> =====" to "!===== end <header> ====="; each line between holds a key and
// its value, or one member of a marker series (consecutive lines sharing a marker). The object is
// filled with SetTop/Add/Adds and written with Save, or filled by Load and read with Get/Gets.
//
// Key and marker comparisons ignore letter case; a line's key is its first blank-separated field.
// fDataIndex is one cursor shared by Get and Gets.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <utility>
#include <vector>

// A message the settings file has for the user. The file opens no box itself: it keeps its messages
// in the order its operations raise them, and its owner shows them (TQvIniFile::TakeReports).
struct TIniReport {
    enum class TKind {
        LoadFailed,     // error box with OK; raised only while ErrDlgON and not SkipON
        ReadFailed,     // error box with Yes and Yes to All, which sets SkipON; as LoadFailed
        ProgramFix,     // error box with OK; always raised (a misuse of the class)
        WriteProtected, // plain box with OK; always raised
    };
    TKind fKind;
    QString fText;

    bool operator==(const TIniReport&) const = default;
};

class TQvIniFile {
public:
    TQvIniFile();
    virtual ~TQvIniFile();

    // Discards all lines and stores the begin line for `Header` as line 0.
    void SetTop(const QString& Header);

    // Appending. Before SetTop a line is dropped with the program-fix report.
    void Add(const QString& Text, qint32 Value);
    void Add(const QString& Text, qint64 Value);
    void Add(const QString& Text, qint8 Value);
    void Add(const QString& Text, bool Value);
    void Add(const QString& Text, long double Value);
    void Add(const QString& Text, double Value);
    void Add(const QString& Text, const QString& TextA);
    // Keeps a narrow literal from silently choosing the Boolean form.
    void Add(const QString& Text, const char* TextA) { Add(Text, QString::fromUtf8(TextA)); }

    void Adds(const QString& Marker, long double a1, long double a2, long double a3, long double a4,
              long double a5, long double a6, long double a7, long double a8, long double a9);
    void Adds(const QString& Marker, qint32 intA, long double extA);
    void Adds(const QString& Marker, double d1, double d2);
    void Adds(const QString& Marker, const QString& s1, const QString& s2, const QString& s3,
              const QString& s4, const QString& s5, const QString& s6, const QString& s7,
              const QString& s8);
    void Adds(const QString& Marker, quint16 w1);
    void Adds(const QString& Marker, const QString& s1);
    void Adds(const QString& Marker, const char* s1) { Adds(Marker, QString::fromUtf8(s1)); }
    void Adds(const QString& Marker, long double exVal);
    void Adds(const QString& Marker, bool blVal);

    // Writes the lines and the end line: `OverWrite` replaces the file, otherwise the section is
    // added at the end of the existing file. False for an empty name, a read-only file (with its
    // report) or an object without lines. File-system failures throw TFileError. A line end or a
    // 0x1A in a line would cut the file for its reader; each is written as "?".
    bool Save(const QString& FName, bool OverWrite);
    // Reads the first section `Header` of `FName`: 1 on success, 0 for a missing file, -1 for a file
    // that is empty or not readable as such a section, -2 for an empty name.
    qint32 Load(const QString& FName, const QString& Header);

    // Key lookups: false (with the read error report) when the key is missing or its value does
    // not convert. Number outputs are written whenever the key was found. A text value is what
    // lies between the first and the last double quote of its line (Gets of a text alike).
    bool Get(const QString& Text, qint32& Value);
    bool Get(const QString& Text, quint8& Value);
    bool Get(const QString& Text, qint64& Value);
    bool Get(const QString& Text, qint8& Value);
    bool Get(const QString& Text, bool& Value);
    bool Get(const QString& Text, long double& Value);
    bool Get(const QString& Text, double& Value);
    bool Get(const QString& Text, QString& TextA);
    bool Get(const QString& Text, long double& a1, long double& a2, long double& a3,
             long double& a4, long double& a5, long double& a6, long double& a7, long double& a8,
             long double& a9);

    // Series reads: 1 with the next member, 0 when the series ended, -1 when the marker is not
    // present, -2 when a typed member does not convert, -3 for an empty marker.
    qint32 Gets(const QString& Marker, long double& a1, long double& a2, long double& a3,
                long double& a4, long double& a5, long double& a6, long double& a7,
                long double& a8, long double& a9);
    qint32 Gets(const QString& Marker, qint32& intA, long double& extA);
    qint32 Gets(const QString& Marker, double& d1, double& d2);
    qint32 Gets(const QString& Marker, long double& X, long double& Y);
    qint32 Gets(const QString& Marker, QString& Text);
    qint32 Gets(const QString& Marker, QString& s1, QString& s2, QString& s3, QString& s4,
                QString& s5, QString& s6, QString& s7, QString& s8);
    qint32 Gets(const QString& Marker, quint16& w1);
    qint32 GetsWQ(const QString& Marker, QString& s1);
    qint32 Gets(const QString& Marker, long double& exVal);
    qint32 Gets(const QString& Marker, qint32& itVal);
    qint32 Gets(const QString& Marker, bool& blVal);

    // Stored line `N` (0 is the begin line); out of range: the range report and an empty string.
    QString Get(qint64 N);
    qint64 GetMaxCount() const;
    // How many different first fields beginning with `Text` the lines have; -1 for an empty `Text`.
    qint64 GetMaxCountSeries(const QString& Text) const;
    // Same lines, letter case included.
    bool Comp(const TQvIniFile& CmpIniFile) const;

    qint64 DataCount() const { return fDataCount; }
    qint64 MaxCount() const { return GetMaxCount(); }
    qint64 DataIndex() const { return fDataIndex; }
    bool ErrDlgON() const { return fErrDlgON; }
    void SetErrDlgON(bool value) { fErrDlgON = value; }
    bool SkipON() const { return fSkipON; }
    void SetSkipON(bool value) { fSkipON = value; }

    // The messages raised since the last call, oldest first; the list is emptied. Its owner shows
    // them before the next Load: Yes to All (SkipON) holds for the file as it is loaded now.
    std::vector<TIniReport> TakeReports() { return std::exchange(fReports, {}); }

private:
    void AddLine(const QString& line);
    // Raises the call counter and moves the cursor to the first line whose key is `Text`.
    bool FindKey(const QString& Text);
    // Runs `convert` on the key's line; the read error report on any false result.
    template <typename Convert>
    bool GetLine(const QString& Text, Convert convert);
    // The common series step; the cursor is on the member when the result is 1.
    qint32 SeriesStep(const QString& Marker);
    // The series step, then `convert` on the member; -2 with the read error report when it fails.
    template <typename Convert>
    qint32 GetsLine(const QString& Marker, Convert convert);
    // The read and load error reports, raised only while ErrDlgON and not SkipON.
    void ShowErrDlgGet();
    void ShowErrDlgLoad(const QString& text);
    void Report(TIniReport::TKind kind, const QString& text) { fReports.push_back({kind, text}); }

    qint64 fDataIndex = -1;
    qint64 fDataCount = 0;
    qint64 fDataCountOffset = 0;
    QStringList fData;
    QString fReadingTxt;
    bool fSkipON = false;
    QString fFileName;
    bool fErrDlgON = false;
    std::vector<TIniReport> fReports;
};
