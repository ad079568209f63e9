#include "settings/TQvIniFile_v002.h"

#include "platform/TAnsiText.h"
#include "settings/TQvIniFile_v002_Texts.h"
#include "settings/TQvSysUtils_v021.h"

#include <QFileInfo>
#include <QSet>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

using namespace QvIniFileTexts;

namespace {

// The file exists and we must not write it: its owner-write bit is clear (which holds even for
// root, who could write it anyway), or this user cannot write it.
bool IsReadOnlyFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    return !(info.permissions() & QFileDevice::WriteOwner) || !info.isWritable();
}

// A regular file (or anything that is not a folder) of that name.
bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// The float text of a value: general format, up to 15 significant digits, "." as the decimal point
// so that it reads back on every locale. Qt's formatting is the one the rest of the program uses;
// an extended value beyond the range of a double is written from its own digits instead of "inf".
QString FloatText(long double value)
{
    if (std::fabs(value) <= std::numeric_limits<double>::max())
        return QString::number(static_cast<double>(value), 'g', 15);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// The reader ends a line at LF and the whole file at the byte 0x1A: a value holding either would cut
// the file at the next start and lose every line after it. "?" stands for them, as it does for a
// character the code page cannot hold.
QString FileSafe(const QString& line)
{
    QString safe = line;
    for (QChar& c : safe) {
        if (c == u'\n' || c == u'\x1a')
            c = u'?';
    }
    return safe;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

} // namespace

TQvIniFile::TQvIniFile() = default;

TQvIniFile::~TQvIniFile() = default;

void TQvIniFile::SetTop(const QString& Header)
{
    fData.clear();
    fData.append(kBeginPrefix + Header + kMarkSuffix);
    fDataIndex = 0;
}

void TQvIniFile::AddLine(const QString& line)
{
    if (fData.isEmpty()) {
        Report(TIniReport::TKind::ProgramFix, Tr(kMsgHeaderNotSet));
        return;
    }
    fData.append(line);
    fDataIndex = fData.size() - 1;
}

void TQvIniFile::Add(const QString& Text, qint32 Value)
{
    AddLine(Text + u' ' + QString::number(Value));
}

void TQvIniFile::Add(const QString& Text, qint64 Value)
{
    AddLine(Text + u' ' + QString::number(Value));
}

void TQvIniFile::Add(const QString& Text, qint8 Value)
{
    AddLine(Text + u' ' + QString::number(Value));
}

void TQvIniFile::Add(const QString& Text, bool Value)
{
    AddLine(Text + u' ' + BoolText(Value));
}

void TQvIniFile::Add(const QString& Text, long double Value)
{
    AddLine(Text + u' ' + FloatText(Value));
}

void TQvIniFile::Add(const QString& Text, double Value)
{
    AddLine(Text + u' ' + FloatText(Value));
}

void TQvIniFile::Add(const QString& Text, const QString& TextA)
{
    AddLine(Text + u' ' + Quoted(TextA));
}

void TQvIniFile::Adds(const QString& Marker, long double a1, long double a2, long double a3,
                      long double a4, long double a5, long double a6, long double a7,
                      long double a8, long double a9)
{
    QString line = Marker;
    for (const long double value : {a1, a2, a3, a4, a5, a6, a7, a8, a9})
        line += u' ' + FloatText(value);
    AddLine(line);
}

void TQvIniFile::Adds(const QString& Marker, qint32 intA, long double extA)
{
    AddLine(Marker + u' ' + QString::number(intA) + u' ' + FloatText(extA));
}

void TQvIniFile::Adds(const QString& Marker, double d1, double d2)
{
    AddLine(Marker + u' ' + FloatText(d1) + u' ' + FloatText(d2));
}

void TQvIniFile::Adds(const QString& Marker, const QString& s1, const QString& s2,
                      const QString& s3, const QString& s4, const QString& s5, const QString& s6,
                      const QString& s7, const QString& s8)
{
    QString line = Marker;
    for (const QString* value : {&s1, &s2, &s3, &s4, &s5, &s6, &s7, &s8})
        line += kMemberSeparator + Quoted(*value);
    AddLine(line);
}

void TQvIniFile::Adds(const QString& Marker, quint16 w1)
{
    AddLine(Marker + u' ' + QString::number(w1));
}

void TQvIniFile::Adds(const QString& Marker, const QString& s1)
{
    AddLine(Marker + kMemberSeparator + Quoted(s1));
}

void TQvIniFile::Adds(const QString& Marker, long double exVal)
{
    AddLine(Marker + u' ' + FloatText(exVal));
}

void TQvIniFile::Adds(const QString& Marker, bool blVal)
{
    AddLine(Marker + u' ' + BoolText(blVal));
}

void TQvIniFile::ShowErrDlgGet()
{
    if (fSkipON || !fErrDlgON)
        return;
    Report(TIniReport::TKind::ReadFailed, Tr(kMsgReadFailed).arg(QString::number(fDataCount + fDataCountOffset), fFileName));
}

void TQvIniFile::ShowErrDlgLoad(const QString& text)
{
    if (fSkipON || !fErrDlgON)
        return;
    Report(TIniReport::TKind::LoadFailed, text);
}

bool TQvIniFile::Save(const QString& FName, bool OverWrite)
{
    fDataCount = 0;
    if (FName.isEmpty())
        return false;
    // Without a begin line there is no section to write, nor a header for its end line.
    if (fData.isEmpty())
        return false;
    if (IsReadOnlyFile(FName)) {
        Report(TIniReport::TKind::WriteProtected, Tr(kMsgWriteProtected));
        return false;
    }

    // The section goes out in one write, so a failure while appending leaves no half section
    // behind it as far as the system allows; a replaced file is switched only once complete.
    QString text;
    for (const QString& line : std::as_const(fData)) {
        text += FileSafe(line);
        text += kLineEnd;
    }
    text += kEndPrefix + TQvSysUtils::ExtractString(fData.first(), 3) + kMarkSuffix + kLineEnd;

    TAnsiTextWriter writer(FName, OverWrite ? TAnsiTextWriter::TMode::Replace
                                            : TAnsiTextWriter::TMode::Append);
    writer.Write(text);
    writer.Commit();

    fDataCount = fData.size();
    return true;
}

qint32 TQvIniFile::Load(const QString& FName, const QString& Header)
{
    fFileName = FName;
    fDataCount = 1;
    fSkipON = false;

    if (FName.isEmpty()) {
        ShowErrDlgLoad(Tr(kMsgNoFileName));
        return -2;
    }
    if (!FileExists(FName)) {
        ShowErrDlgLoad(Tr(kMsgNotFound).arg(FName));
        return 0;
    }

    QString line;
    {
        // The first line decides whether this is a settings file at all.
        TAnsiTextReader reader(FName, true);
        if (!reader.ReadLine(line)) {
            ShowErrDlgLoad(Tr(kMsgNoContent).arg(FName));
            return -1;
        }
    }
    if (TQvSysUtils::ExtractString(line, 1) != kMark) {
        ShowErrDlgLoad(Tr(kMsgUnreadable));
        return -1;
    }

    TAnsiTextReader reader(FName, true);
    const QString beginLine = (kBeginPrefix + Header + kMarkSuffix).toUpper();
    qint64 lineNumber = 1;
    for (;;) {
        if (!reader.ReadLine(line)) {
            ShowErrDlgLoad(Tr(kMsgHeaderMismatch));
            return -1;
        }
        if (line.toUpper() == beginLine)
            break;
        ++lineNumber;
    }
    fData.clear();
    fData.append(line);
    fDataCountOffset = lineNumber;

    const QString endLine = (kEndPrefix + Header + kMarkSuffix).toUpper();
    for (;;) {
        if (!reader.ReadLine(line)) {
            ShowErrDlgLoad(Tr(kMsgNoEndMark));
            return -1;
        }
        if (line.toUpper() == endLine)
            break;
        fData.append(line);
    }
    fReadingTxt.clear();
    return 1;
}

QString TQvIniFile::Get(qint64 N)
{
    if (N < 0 || N >= fData.size()) {
        Report(TIniReport::TKind::ProgramFix, Tr(kMsgIndex).arg(QString::number(N), QString::number(fData.size())));
        return {};
    }
    return fData.at(N);
}

qint64 TQvIniFile::GetMaxCount() const
{
    return fData.size();
}

qint64 TQvIniFile::GetMaxCountSeries(const QString& Text) const
{
    if (Text.isEmpty())
        return -1;
    QSet<QString> markers;
    for (const QString& line : fData) {
        const QString first = TQvSysUtils::ExtractStringA(line, 1);
        if (first.startsWith(Text))
            markers.insert(first);
    }
    return markers.size();
}

bool TQvIniFile::Comp(const TQvIniFile& CmpIniFile) const
{
    return fData == CmpIniFile.fData;
}
