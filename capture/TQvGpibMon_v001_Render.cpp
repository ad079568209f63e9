// The log renderers: the quick, detailed and raw renderings of one record, and the normal log.
#include "capture/TQvGpibMon_v001.h"

#include <algorithm>

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
constexpr QLatin1Char kBlank(' ');

constexpr QStringView kHigh = u"Hi";
constexpr QStringView kLow = u"Lo";

// Detail line: head "* 0xHH " (7), command name (8), blank, data name (7), all padded to 25, then
// the five line states (34) and CR. Names longer than their column are not cut.
constexpr qsizetype kHeadWidth = 7;
constexpr qsizetype kCommandWidth = 8;
constexpr qsizetype kDataWidth = 7;
constexpr qsizetype kNamesWidth = 25;
constexpr qsizetype kLineStatesWidth = GpibLines::kDetailStatesWidth;
// Sent records carry no line states of their own.
constexpr QStringView kSentLineStates = u"ATN=-- IFC=-- REN=-- EOI=-- SRQ=--";
struct TLineState {
    QStringView fLabel;
    quint8 fBit;
};
constexpr TLineState kLineStates[] = {
    {u"ATN=", GpibLine::Atn}, {u" IFC=", GpibLine::Ifc}, {u" REN=", GpibLine::Ren},
    {u" EOI=", GpibLine::Eoi}, {u" SRQ=", GpibLine::Srq},
};

// High when the masked bits divided by the mask give exactly 1. The masks passed in are single
// bits; a zero mask (never passed) is simply low.
bool IsHigh(quint8 data, quint8 ref)
{
    return ref != 0 && static_cast<quint8>((data & ref) / ref) == 1;
}

QChar* Put(QChar* at, QStringView text)
{
    std::copy(text.begin(), text.end(), at);
    return at + text.size();
}

QChar* PutBlanks(QChar* at, qsizetype count)
{
    return std::fill_n(at, std::max<qsizetype>(count, 0), QChar(kBlank));
}

} // namespace

QString TQvGpibMon::CalHL(quint8 Data, quint8 Ref)
{
    return (IsHigh(Data, Ref) ? kHigh : kLow).toString();
}

void GpibLines::AppendQuick(QString& out, const TQvGpibData& rec, TGpibNames names)
{
    if (rec.Dat.empty())
        return;
    // Measured first and copied in place: the normal log runs this over every record of a capture.
    const bool command = rec.Mode == GpibMode::Command;
    const TGpibNameTable& table = command ? names.fCnt : names.fDat;
    const qsizetype start = out.size();
    out.resize(start + QuickLength(rec, names));
    QChar* at = out.data() + start;
    if (command)
        *at++ = QLatin1Char('*');
    for (const quint8 b : rec.Dat) {
        if (command)
            *at++ = kBlank;
        at = Put(at, table[b]);
    }
}

qsizetype GpibLines::QuickLength(const TQvGpibData& rec, TGpibNames names)
{
    if (rec.Dat.empty())
        return 0;
    const bool command = rec.Mode == GpibMode::Command;
    const TGpibNameTable& table = command ? names.fCnt : names.fDat;
    qsizetype length = command ? 1 + static_cast<qsizetype>(rec.Dat.size()) : 0;
    for (const quint8 b : rec.Dat)
        length += table[b].size();
    return length;
}

void GpibLines::AppendDetail(QString& out, quint8 mode, quint8 b, quint8 s, TGpibNames names)
{
    const bool command = mode == GpibMode::Command;
    const QStringView commandName = command ? QStringView(names.fCnt[b]) : QStringView();
    const QStringView dataName = names.fDat[b];
    const qsizetype namesWidth = kHeadWidth + std::max(kCommandWidth, commandName.size()) + 1
                               + std::max(kDataWidth, dataName.size());
    const qsizetype start = out.size();
    // Written in place: a large capture has millions of these lines.
    out.resize(start + std::max(namesWidth, kNamesWidth) + kLineStatesWidth);
    QChar* at = out.data() + start;
    at = Put(at, command ? u"* 0x" : u"  0x");
    *at++ = QChar(kHexDigits[b >> 4]);
    *at++ = QChar(kHexDigits[b & 0x0F]);
    *at++ = kBlank;
    at = Put(at, commandName);
    at = PutBlanks(at, kCommandWidth - commandName.size());
    *at++ = kBlank;
    at = Put(at, dataName);
    at = PutBlanks(at, kDataWidth - dataName.size());
    at = PutBlanks(at, kNamesWidth - namesWidth);
    if (mode == GpibMode::Sent) {
        Put(at, kSentLineStates);
        return;
    }
    for (const TLineState& line : kLineStates) {
        at = Put(at, line.fLabel);
        at = Put(at, IsHigh(s, line.fBit) ? kHigh : kLow);
    }
}

QString TQvGpibMon::PrnLogQuick(qint64 IndexI) const
{
    QString line;
    GpibLines::AppendQuick(line, Data(IndexI), Names());
    return line;
}

QString TQvGpibMon::PrnLogDetail(qint64 IndexI) const
{
    const TQvGpibData rec = Data(IndexI);
    QString text;
    text.reserve(static_cast<qsizetype>(rec.Dat.size()) * (kNamesWidth + kLineStatesWidth + 1));
    for (size_t j = 0; j < rec.Dat.size(); ++j) {
        GpibLines::AppendDetail(text, rec.Mode, rec.Dat[j], rec.Cnt[j], Names());
        text += QLatin1Char('\r');
    }
    return text;
}

QString TQvGpibMon::PrnLogSpecial(qint64 IndexI) const
{
    const TQvGpibData rec = Data(IndexI);
    if (rec.Mode == GpibMode::Command)
        return PrnLogQuick(IndexI);
    return QString::fromLatin1(reinterpret_cast<const char*>(rec.Dat.data()), static_cast<qsizetype>(rec.Dat.size()));
}

void TQvGpibMon::ExeLogSimple()
{
    SL.clear();
    QString pending;
    const qint64 count = GetCountI();
    for (qint64 i = 0; i < count; ++i) {
        const TQvGpibData rec = Data(i);
        GpibLines::AppendQuick(pending, rec, Names());
        const GpibMode::TLineEnd end = GpibMode::NormalLineEnd(rec.Mode, pending.size());
        if (end == GpibMode::TLineEnd::GoesOn)
            continue;
        if (end == GpibMode::TLineEnd::Shown)
            SL.append(pending);
        pending = QString();
    }
}
