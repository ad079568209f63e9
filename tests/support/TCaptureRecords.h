#pragma once
// Capture records written out as values, to fill a store in one statement and compare its content.
#include "capture/TQvGpibMon_v001.h"

#include <QByteArray>
#include <ostream>
#include <vector>

struct TRecordSpec {
    TRecordSpec(quint8 mode, const QByteArray& dat, const QByteArray& cnt = {}, bool txEnb = false)
        : fMode(mode), fDat(dat), fCnt(cnt), fTxEnb(txEnb)
    {
    }

    quint8 fMode;
    QByteArray fDat;
    QByteArray fCnt; // empty when adding: state 0 for every byte
    bool fTxEnb;

    friend bool operator==(const TRecordSpec& a, const TRecordSpec& b)
    {
        return a.fMode == b.fMode && a.fDat == b.fDat && a.fCnt == b.fCnt && a.fTxEnb == b.fTxEnb;
    }
    friend std::ostream& operator<<(std::ostream& out, const TRecordSpec& r)
    {
        return out << "{mode " << int(r.fMode) << ", dat " << r.fDat.toHex(' ').constData() << ", cnt "
                   << r.fCnt.toHex(' ').constData() << (r.fTxEnb ? ", TxEnb" : "") << "}";
    }
};

// A command record: each byte with ATN and REN asserted, and `extra`.
inline TRecordSpec CommandRecord(const QByteArray& bytes, quint8 extra = 0)
{
    return {GpibMode::Command, bytes, QByteArray(bytes.size(), char(GpibLine::Atn | GpibLine::Ren | extra))};
}

// A message's data record: each byte with REN asserted, the last one with EOI too.
inline TRecordSpec MessageRecord(const QByteArray& bytes)
{
    QByteArray cnt(bytes.size(), char(GpibLine::Ren));
    if (!cnt.isEmpty())
        cnt.back() = char(GpibLine::Ren | GpibLine::Eoi);
    return {GpibMode::Closing, bytes, cnt};
}

inline void AddRecords(TQvGpibMon& store, const std::vector<TRecordSpec>& records)
{
    for (const TRecordSpec& r : records) {
        store.AddI(r.fMode);
        for (qsizetype j = 0; j < r.fDat.size(); ++j)
            store.AddJ(static_cast<quint8>(r.fDat[j]), r.fCnt.isEmpty() ? 0 : static_cast<quint8>(r.fCnt[j]));
    }
}

// Every record with its state bytes spelt out and its TxEnb.
inline std::vector<TRecordSpec> RecordsOf(const TQvGpibMon& store)
{
    std::vector<TRecordSpec> records;
    for (qint64 i = 0; i < store.GetCountI(); ++i) {
        const TQvGpibData rec = store.Data(i);
        records.push_back({rec.Mode,
                           QByteArray(reinterpret_cast<const char*>(rec.Dat.data()), qsizetype(rec.Dat.size())),
                           QByteArray(reinterpret_cast<const char*>(rec.Cnt.data()), qsizetype(rec.Cnt.size())),
                           rec.TxEnb});
    }
    return records;
}
