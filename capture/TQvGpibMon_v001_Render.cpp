// The log renderers: the quick, detailed and raw renderings of one record, and the normal log.
#include "capture/TQvGpibMon_v001.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr QLatin1Char kBlank(' ');

// Sent records carry no line states of their own.
const QLatin1String kSentLineStates("ATN=-- IFC=-- REN=-- EOI=-- SRQ=--");
const QLatin1String kHigh("Hi");
const QLatin1String kLow("Lo");

// Detail line columns: head "* 0xHH " (7), command name (8), blank, data name (7), all padded to 25.
constexpr int kCommandWidth = 8;
constexpr int kDataWidth = 7;
constexpr int kNamesWidth = 25;

void AppendPadded(QString& out, QStringView text, qsizetype width)
{
    out += text;
    for (qsizetype n = text.size(); n < width; ++n)
        out += kBlank;
}

void AppendLineState(QString& out, const char* label, quint8 state, quint8 bit)
{
    out += QLatin1String(label);
    out += TQvGpibMon::CalHL(state, bit);
}

} // namespace

QString TQvGpibMon::CalHL(quint8 Data, quint8 Ref)
{
    // The masks passed in are single bits; a zero mask (never passed) is simply low.
    if (Ref == 0)
        return kLow;
    return static_cast<quint8>((Data & Ref) / Ref) == 1 ? QString(kHigh) : QString(kLow);
}

void TQvGpibMon::AppendQuick(QString& out, const TQvGpibData& rec) const
{
    if (rec.Dat.empty())
        return;
    if (rec.Mode == GpibMode::Command) {
        out += QLatin1Char('*');
        for (const quint8 b : rec.Dat) {
            out += kBlank;
            out += MapCnt[b];
        }
        return;
    }
    for (const quint8 b : rec.Dat)
        out += MapDat[b];
}

QString TQvGpibMon::PrnLogQuick(qint64 IndexI) const
{
    QString line;
    AppendQuick(line, Data(IndexI));
    return line;
}

QString TQvGpibMon::PrnLogDetail(qint64 IndexI) const
{
    const TQvGpibData rec = Data(IndexI);
    const bool command = rec.Mode == GpibMode::Command;
    QString text;
    text.reserve(static_cast<qsizetype>(rec.Dat.size()) * 60);
    QString names;
    for (size_t j = 0; j < rec.Dat.size(); ++j) {
        const quint8 b = rec.Dat[j];
        const quint8 s = rec.Cnt[j];
        names.clear();
        names += QLatin1String(command ? "* 0x" : "  0x");
        names += QLatin1Char(kHexDigits[b >> 4]);
        names += QLatin1Char(kHexDigits[b & 0x0F]);
        names += kBlank;
        AppendPadded(names, command ? QStringView(MapCnt[b]) : QStringView(), kCommandWidth);
        names += kBlank;
        AppendPadded(names, MapDat[b], kDataWidth);
        AppendPadded(text, names, kNamesWidth);
        if (rec.Mode == GpibMode::Sent) {
            text += kSentLineStates;
        } else {
            AppendLineState(text, "ATN=", s, GpibLine::Atn);
            AppendLineState(text, " IFC=", s, GpibLine::Ifc);
            AppendLineState(text, " REN=", s, GpibLine::Ren);
            AppendLineState(text, " EOI=", s, GpibLine::Eoi);
            AppendLineState(text, " SRQ=", s, GpibLine::Srq);
        }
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
        AppendQuick(pending, rec);
        switch (rec.Mode) {
        case GpibMode::Command:
        case GpibMode::Sent:
            // Even an empty line: a command always shows as a line of its own.
            SL.append(pending);
            break;
        case GpibMode::ClosingCrLf:
            if (pending.size() >= 2)
                SL.append(pending);
            break;
        case GpibMode::ClosingLf:
        case GpibMode::Closing:
        case GpibMode::Closing2:
            if (!pending.isEmpty())
                SL.append(pending);
            break;
        default:
            continue; // a continuation: the block goes on in the next record
        }
        pending = QString();
    }
}
