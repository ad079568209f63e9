/*
 * Keeps records, their optional times and their marks in step while records are added, dropped or
 * swapped. A record is opened first and bytes then go to the newest one, where a command byte
 * named as the own talk address sets TxEnb; the name tables must therefore be set before the bytes
 * arrive. Removing or exchanging records raises the generation, and the lineage too unless only
 * the oldest were dropped, which tells readers what they may still rely on.
 */
#include "capture/TQvGpibMon_v001.h"

#include "capture/TQvGpibMon_v001_Names.h"

#include <algorithm>
#include <utility>

TQvGpibMon::TQvGpibMon()
{
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20)
            MapDat[b] = QLatin1String(GpibNames::kControl[b]);
        else if (b < 0x7F)
            MapDat[b] = QChar(b);
        else if (b == 0x7F)
            MapDat[b] = QLatin1String(GpibNames::kDelete);
        else
            MapDat[b] = QStringLiteral("[%1]").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        // Every entry gets the placeholder first; the command list and then SetMyAds overwrite
        // those that have a name.
        MapCnt[b] = QLatin1String(GpibNames::kNoCommand);
    }
    for (const GpibNames::TCommandName& command : GpibNames::kCommands)
        MapCnt[command.fByte] = QLatin1String(command.fName);
    // 255 is no address: the listen and talk ranges get their plain names, fMyAdrs stays 0.
    SetMyAds(255);
}

TQvGpibMon::~TQvGpibMon() = default;

void TQvGpibMon::Reset()
{
    fRecords.Clear();
    fTimes.Clear();
    fTimeBase = TTimeBase::None;
    fMarks.ClearAll();
    fFirstNumber = 0;
    ++fGeneration;
    ++fLineage;
}

void TQvGpibMon::DropOldest(qint64 Count)
{
    // A negative count becomes 0 and returns before the generation changes, so readers keep their
    // indexes when nothing is dropped.
    const qint64 count = std::clamp<qint64>(Count, 0, fRecords.Count());
    if (count == 0)
        return;
    fRecords.DropFront(count);
    if (HasTimes())
        fTimes.DropFront(count);
    fMarks.DropFront(count);
    // Dropping 100 records from a store that starts at number 50 makes record 0 number 150, so the
    // records that stay keep their numbers.
    fFirstNumber += count;
    ++fGeneration;
}

qint64 TQvGpibMon::TimeNs(qint64 Index) const
{
    return fTimes.At(Index);
}

void TQvGpibMon::SetLastTimeNs(qint64 Ns, TTimeBase Base)
{
    if (fRecords.Count() == 0 || Base == TTimeBase::None)
        return;
    if (fTimeBase == TTimeBase::None) {
        fTimeBase = Base;
        // Records added before the first time have no slot yet; they get one here, so that SetLast
        // below reaches the newest record's.
        fTimes.Extend(fRecords.Count());
    } else if (Base != fTimeBase) {
        return;
    }
    fTimes.SetLast(Ns);
}

qint64 TQvGpibMon::GetCountJ(qint64 Index) const
{
    if (Index < 0 || Index >= fRecords.Count())
        return 0;
    return fRecords.Length(Index);
}

void TQvGpibMon::SetMyAds(quint8 Adrs)
{
    // Restoring the plain names first wipes the mark of an earlier own address.
    for (int n = 0; n <= GpibNames::kLastAddress; ++n) {
        MapCnt[GpibNames::kListenBase + n] = QString::fromLatin1(GpibNames::kListen).arg(n);
        MapCnt[GpibNames::kTalkBase + n] = QString::fromLatin1(GpibNames::kTalk).arg(n);
    }
    if (Adrs > GpibNames::kLastAddress)
        return;
    MapCnt[GpibNames::kListenBase + Adrs] = QString::fromLatin1(GpibNames::kMyListen).arg(int(Adrs));
    MapCnt[GpibNames::kTalkBase + Adrs] = QString::fromLatin1(GpibNames::kMyTalk).arg(int(Adrs));
    fMyAdrs = Adrs;
}

void TQvGpibMon::AddI(quint8 StaMode)
{
    fRecords.Open(StaMode);
    // Without a slot for each new record, later times would land on the wrong records.
    if (fTimeBase != TTimeBase::None)
        fTimes.Open();
}

namespace {

bool MarksOwnTalk(const QString& commandName)
{
    return commandName.startsWith(QLatin1String(GpibNames::kMyTalkPrefix));
}

} // namespace

void TQvGpibMon::AppendByte(quint8 DatByte, quint8 CntByte)
{
    fRecords.Append(DatByte, CntByte);
    // The name is looked up as the table is now: a later SetMyAds does not change the flag.
    if (fRecords.LastMode() == GpibMode::Command && MarksOwnTalk(MapCnt[DatByte]))
        fRecords.SetLastTxEnb();
}

TQvGpibMon::TByteFlags TQvGpibMon::OwnTalkBytes() const
{
    TByteFlags flags{};
    for (int b = 0; b < 256; ++b)
        flags[b] = MarksOwnTalk(MapCnt[b]);
    return flags;
}

void TQvGpibMon::AppendBytes(std::span<const quint8> dat, std::span<const quint8> cnt)
{
    if (fRecords.LastMode() == GpibMode::Command) {
        // Command bytes go one at a time because each name may set TxEnb; other records need no
        // lookup and are appended in one go.
        for (size_t j = 0; j < dat.size(); ++j)
            AppendByte(dat[j], cnt[j]);
        return;
    }
    fRecords.Append(dat.data(), cnt.data(), static_cast<qint64>(dat.size()));
}

void TQvGpibMon::AppendBytes(std::span<const quint8> dat, std::span<const quint8> cnt, const TByteFlags& ownTalk)
{
    fRecords.Append(dat.data(), cnt.data(), static_cast<qint64>(dat.size()));
    // The flags must match MapCnt as it is now, or TxEnb would differ from what AppendByte sets.
    if (fRecords.LastMode() == GpibMode::Command
        && std::any_of(dat.begin(), dat.end(), [&](quint8 b) { return ownTalk[b]; }))
        fRecords.SetLastTxEnb();
}

void TQvGpibMon::AddRecord(quint8 StaMode, std::span<const quint8> Dat, std::span<const quint8> Cnt)
{
    AddI(StaMode);
    AppendBytes(Dat, Cnt);
}

void TQvGpibMon::TakeNames(const TQvGpibMon& Other)
{
    // Affects only bytes appended from here on; records already held keep their TxEnb.
    MapCnt = Other.MapCnt;
    MapDat = Other.MapDat;
    fMyAdrs = Other.fMyAdrs;
}

void TQvGpibMon::SwapRecords(TQvGpibMon& Other)
{
    std::swap(fRecords, Other.fRecords);
    std::swap(fTimeBase, Other.fTimeBase);
    std::swap(fTimes, Other.fTimes);
    std::swap(fFirstNumber, Other.fFirstNumber);
    std::swap(fMarks, Other.fMarks);
    // The counters are raised, not swapped, so neither store can return to a value its readers
    // have already seen.
    ++fGeneration;
    ++Other.fGeneration;
    ++fLineage;
    ++Other.fLineage;
}

QString TQvGpibMon::AddJ(quint8 DatByte, quint8 CntByte)
{
    // AppendByte makes no such check itself, so an empty store is turned away here.
    if (fRecords.Count() == 0)
        return {};
    AppendByte(DatByte, CntByte);
    return fRecords.LastMode() == GpibMode::Command ? MapCnt[DatByte] : MapDat[DatByte];
}
