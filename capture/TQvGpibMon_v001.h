#pragma once
// The capture store: every burst seen on the GPIB bus during a monitor run (or loaded from a system
// data file) as an ordered list of records, the two name tables every byte is shown through, and the
// two output buffers (`SL`, `BinData`) that the renderers and extractions fill.
//
// Widget-free: the monitor run, the main window, the service dialog and pelorix8-cli all use it.
// Not thread-safe by itself: a store that more than one thread uses lives in a TSharedCapture, which
// hands it out only under its read and write guards.
//
// Writing: `Reset` empties it, `AddI(mode)` opens a record, `AddJ(dat, cnt)` appends one byte and its
// bus-line state byte to the newest record. Reading: `GetCountI`, `GetCountJ(i)` and `Data(i)`,
// which hands back a light view of record i:
//
//     for (qint64 i = 0; i < store.GetCountI(); ++i) {
//         const TQvGpibData rec = store.Data(i);
//         ... rec.Mode, rec.TxEnb, rec.Dat[j], rec.Cnt[j], rec.Dat.size() ...
//     }
//
// A view points into the store: it stays valid until the next AddI, AddJ, Reset, DropOldest or LoadSys.
//
// A long run may keep only its newest records (DropOldest): record 0 of the store is then record
// FirstNumber() of the run, and whoever shows or follows records by their number adds it.
#include "capture/TQvGpibMon_v001_Lines.h"
#include "capture/TQvGpibMon_v001_Records.h"
#include "capture/TQvGpibMon_v001_Times.h"
#include "capture/TRecordMarks.h"
#include "platform/TOutcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <deque>
#include <span>

// Record kinds (`Mode`). Any value not named here is a continuation record: received data whose
// block goes on in the next record.
namespace GpibMode {
constexpr quint8 Command = 1;      // bus commands, named from MapCnt; never received payload
constexpr quint8 Sent = 5;         // one transmit macro line this program put on the bus
constexpr quint8 ClosingCrLf = 10; // ends a block; extraction drops a final CR LF
constexpr quint8 ClosingLf = 11;   // ends a block; extraction drops a final LF
constexpr quint8 Closing = 12;     // ends a block; nothing dropped
constexpr quint8 Closing2 = 2;     // same treatment as Closing

// Received payload: every record but command and sent records.
constexpr bool IsPayload(quint8 mode)
{
    return mode != Command && mode != Sent;
}
// The records that end a received block.
constexpr bool IsClosing(quint8 mode)
{
    return mode == ClosingCrLf || mode == ClosingLf || mode == Closing || mode == Closing2;
}
// A closing record keeps what it ends (a block of received text, a line of the normal log) only
// from this length on; anything shorter is dropped.
constexpr qint64 ShortestClosed(quint8 mode)
{
    return mode == ClosingCrLf ? 2 : 1;
}
// What the normal log makes of the line collected up to and including a record of kind `mode`,
// `length` characters long: a command or sent record shows it even when empty, a closing record
// shows it from ShortestClosed on and drops it otherwise, any other record lets it go on.
enum class TLineEnd { GoesOn, Dropped, Shown };
constexpr TLineEnd NormalLineEnd(quint8 mode, qint64 length)
{
    if (!IsPayload(mode))
        return TLineEnd::Shown;
    if (!IsClosing(mode))
        return TLineEnd::GoesOn;
    return length >= ShortestClosed(mode) ? TLineEnd::Shown : TLineEnd::Dropped;
}
} // namespace GpibMode

// Bits of the bus-line state byte (`Cnt`); the upper three bits mean nothing.
namespace GpibLine {
constexpr quint8 Ifc = 0x01;
constexpr quint8 Ren = 0x02;
constexpr quint8 Atn = 0x04;
constexpr quint8 Eoi = 0x08;
constexpr quint8 Srq = 0x10;
} // namespace GpibLine

// What LoadSys did with a file.
enum class TLoadSys {
    Loaded,        // the records are those of the file
    NotAFile,      // no such file (or a folder): the store is untouched, nothing to tell
    NotSystemData, // it does not begin with "$": the store is left empty (or as it was, when
                   // asked to keep it), the message says so
};

// What a file refused by LoadSys leaves in the store.
enum class TSysRefusal {
    Empties, // the store is emptied first, as the file's reader always did
    Keeps,   // the records stay as they were: a refused file costs the user nothing
};

// LoadSys's outcome, and what the user is warned of in a file that loaded: lines with a field that
// is not a number in the integer field syntax, which the file's reading rule still takes (as the
// digits before the stop, or 0), so that a damaged file never loads without a word.
struct TLoadSysOutcome : TOutcome<TLoadSys> {
    qint64 fNonNumberLines = 0;
    qint64 fFirstNonNumberLine = 0; // 1-based; 0 when there is none
};

class TQvGpibMon {
public:
    // Builds both name tables with no own address marked; no records, MyAdrs() reads 0.
    TQvGpibMon();
    virtual ~TQvGpibMon();
    TQvGpibMon(const TQvGpibMon&) = delete;
    TQvGpibMon& operator=(const TQvGpibMon&) = delete;

    // ---- Records ----------------------------------------------------------------------------
    // Removes all records and their times (and frees their memory). Tables, fMyAdrs, SL and BinData
    // stay.
    void Reset();
    // Number of records.
    qint64 GetCountI() const { return fRecords.Count(); }
    qint64 CountI() const { return GetCountI(); }
    // Number of bytes of record `Index`; 0 for an index outside the records.
    qint64 GetCountJ(qint64 Index) const;
    // View of record `Index` (Mode, TxEnb, Dat, Cnt); an empty view of mode 0 outside the records.
    TQvGpibData Data(qint64 Index) const { return fRecords.At(Index); }
    // Calls `Visit(data, timeNs)` for the records from `From` up to `To` in order, with what Data
    // and TimeNs give: for readers of long stretches (a journal reads every record of a run).
    template <typename TVisit>
    void ForEachRecord(qint64 From, qint64 To, TVisit&& Visit) const
    {
        TQvRecordTimes::TWalk times(fTimes, From);
        fRecords.ForEach(From, To, [&](const TQvGpibData& data) { Visit(data, times.Next()); });
    }

    // Opens a new, empty record of kind `StaMode` with TxEnb false; it becomes the last record.
    void AddI(quint8 StaMode);
    // Appends `DatByte` and its state byte `CntByte` to the last record and returns the byte's name
    // (MapCnt in a command record, MapDat otherwise). A command byte whose name begins with "MTA"
    // (the own talk address) sets the record's TxEnb. Without any record nothing is stored and the
    // result is empty.
    QString AddJ(quint8 DatByte, quint8 CntByte);
    // Opens a record of kind `StaMode` holding `Dat` with the state bytes `Cnt` (as long as `Dat`),
    // as AddI and one AddJ per byte would, without building the names.
    void AddRecord(quint8 StaMode, std::span<const quint8> Dat, std::span<const quint8> Cnt);
    // Exchanges the records and their times with `Other`; tables, own address, SL and BinData stay
    // with their store. A capture read into a fresh store replaces this one only once it is whole.
    void SwapRecords(TQvGpibMon& Other);
    // Changes whenever records are removed or replaced (Reset, SwapRecords, a load, DropOldest);
    // appending keeps it. A reader that indexed the records knows by it whether its index still holds.
    quint64 Generation() const { return fGeneration; }
    // Changes when the records are emptied or replaced, but not when the oldest are dropped: within
    // one lineage a record keeps its number (FirstNumber() + its index), so a reader that follows the
    // records by number goes on across a drop and starts again only on a new lineage.
    quint64 Lineage() const { return fLineage; }
    // The number of record 0: how many records were dropped since the store was emptied or replaced.
    qint64 FirstNumber() const { return fFirstNumber; }
    // Drops the oldest `Count` records (all when more) with their times, freeing whole blocks of
    // memory; a new generation, the same lineage.
    void DropOldest(qint64 Count);
    // The records marked by the user or by a trigger. They go with their records (Reset, a load;
    // SwapRecords takes them along) and are not written to the system data file.
    TRecordMarks& Marks() { return fMarks; }
    const TRecordMarks& Marks() const { return fMarks; }

    // ---- Record times --------------------------------------------------------------------------
    // A record may carry the time of its first byte in nanoseconds (TimeBase says from when). A
    // capture without times has none at all and costs nothing; once a time is set, every record has
    // a slot of about four bytes, and records without a time read kNoTime.
    enum class TTimeBase : quint8 {
        None,       // no times
        UnixEpoch,  // host clock: nanoseconds since 1970-01-01 00:00 UTC (a monitor run)
        Recording,  // nanoseconds since the recording started (a logic-analyser import)
    };
    static constexpr qint64 kNoTime = TQvRecordTimes::kNoTime;
    bool HasTimes() const { return fTimeBase != TTimeBase::None; }
    TTimeBase TimeBase() const { return fTimeBase; }
    // Time of record `Index`; kNoTime outside the records or when it has none.
    qint64 TimeNs(qint64 Index) const;
    // Sets the time of the newest record; the first call fixes the capture's time base (a later
    // call with another base is ignored, as is a call without records).
    void SetLastTimeNs(qint64 Ns, TTimeBase Base);

    // ---- Own bus address ----------------------------------------------------------------------
    // Takes the name tables and own address of `Other`, so records read into this store are marked
    // (TxEnb) as they would be in the other.
    void TakeNames(const TQvGpibMon& Other);
    // Marks `Adrs` (0 to 30) as MLA/MTA in MapCnt and keeps it in fMyAdrs. 31 and above only remove
    // the marking; fMyAdrs keeps its value then.
    void SetMyAds(quint8 Adrs);
    quint8 GetMyAds() const { return fMyAdrs; }
    quint8 MyAdrs() const { return fMyAdrs; }

    // ---- Renderers (read only) ---------------------------------------------------------------
    // All three give the empty string for an index outside the records and for a record without bytes.
    // One line: "*" and " name" per byte for a command record, the data names run together otherwise.
    QString PrnLogQuick(qint64 IndexI) const;
    // One 59-character line per byte (hex, command name, data name, five bus lines), each ended by CR.
    QString PrnLogDetail(qint64 IndexI) const;
    // The raw characters of a data record (byte value = character code); a command record as PrnLogQuick.
    QString PrnLogSpecial(qint64 IndexI) const;
    // "Hi" when the bit(s) `Ref` of the state byte `Data` are set, "Lo" otherwise.
    static QString CalHL(quint8 Data, quint8 Ref);
    // The normal log into SL: quick lines of consecutive records joined until a record ends them.
    void ExeLogSimple();
    // The tables as they are now, for the renderers of single lines (GpibLines).
    TGpibNames Names() const { return {MapCnt, MapDat}; }

    // ---- Extraction and exports ---------------------------------------------------------------
    // Received text into SL, one line per completed block, terminators removed.
    void ExeFormAsc();
    // Every received byte into BinData, block terminators removed.
    void ExeFormBin();
    // As ExeFormAsc, but only the blocks completed after the last command or sent record.
    void ExeLastBlock();
    // Each runs its extraction and writes the file (created or replaced); a file-system failure
    // throws TFileError. Text files carry one byte per character and CR LF per line.
    void SaveFormAsc(const QString& FName);
    void SaveFormBin(const QString& FName);
    void SaveLastBlock(const QString& FName);

    // ---- System data file and checksum --------------------------------------------------------
    // Writes every record as one line "$MM   $DD ...   $CC ...". Failures throw TFileError.
    void SaveSys(const QString& FName);
    // Appends the lines SaveSys writes for records [From, To) to `Out`, so that a file can be
    // written a stretch of records at a time. `MarkPending` carries from one stretch to the next
    // whether the mark of times since a recording's start is still to come: begin with
    // SysMarkPending().
    void AppendSysLines(QString& Out, qint64 From, qint64 To, bool& MarkPending) const;
    // The same lines as bytes (they are all ASCII), for writers that need no code page.
    void AppendSysLines(QByteArray& Out, qint64 From, qint64 To, bool& MarkPending) const;
    bool SysMarkPending() const { return fTimeBase == TTimeBase::Recording; }
    // Replaces the records by those of the file; the outcome says whether it did (TLoadSys) and
    // counts the lines with fields that are not numbers. Only a rejected file carries a message, for
    // the caller to show as an error. Failing to open throws TFileError before the store is touched;
    // failing to read throws, keeping what was read.
    TLoadSysOutcome LoadSys(const QString& FName, TSysRefusal refusal = TSysRefusal::Empties);
    // Sum of the received bytes of the last block (ExeLastBlock; SL keeps its lines), wrapping.
    qint32 CalcCheckSum();

    // ---- Public fields -------------------------------------------------------------------------
    TGpibNameTable MapCnt; // name of every byte value as a bus command
    TGpibNameTable MapDat; // name of every byte value as data
    QStringList SL;        // lines of ExeLogSimple, ExeFormAsc, ExeLastBlock
    QByteArray BinData;    // bytes of ExeFormBin
    quint8 fMyAdrs = 0;

private:
    // Appends without building the name (the loader's path); same TxEnb rule as AddJ.
    void AppendByte(quint8 DatByte, quint8 CntByte);
    // Appends byte pairs to the last record, as that many AppendByte calls would.
    void AppendBytes(std::span<const quint8> dat, std::span<const quint8> cnt);
    // For each byte value, whether its command name is the own talk address (the TxEnb rule).
    using TByteFlags = std::array<bool, 256>;
    TByteFlags OwnTalkBytes() const;
    // The same, with OwnTalkBytes() of the table as it is now: looked up once for a whole file.
    void AppendBytes(std::span<const quint8> dat, std::span<const quint8> cnt, const TByteFlags& ownTalk);
    void ExtractText(bool lastBlockOnly);
    // Adds the record of one line of a system data file, given the bytes of its fields in order.
    void AddSysRecord(std::span<const quint8> fields, const TByteFlags& ownTalk);

    TQvGpibRecords fRecords;
    TTimeBase fTimeBase = TTimeBase::None;
    quint64 fGeneration = 0;
    quint64 fLineage = 0;
    qint64 fFirstNumber = 0;
    TQvRecordTimes fTimes; // one slot per record while fTimeBase is not None
    TRecordMarks fMarks;
};
