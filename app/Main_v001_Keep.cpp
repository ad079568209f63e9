// The window's keep limit: a run keeps only about its last fKeepRecords records in memory (the
// setting fKeep_Records, none by default), journals them all into segments, and ends with exactly
// the last fKeepRecords, which the views, find, the bus analysis and saving then work on.
#include "app/Main_v001.h"

#include "capture/TKeepLimit.h"
#include "journal/TRunJournal.h"
#include "link/TMainLink_v001.h"
#include "settings/TQvIniFile_v002.h"

namespace {

// Written after the journal's keys, and only when set.
const QString kKey_Keep_Records = QStringLiteral("fKeep_Records");

} // namespace

void TForm1::BeginKeep()
{
    Link().SetKeepLimit(fKeepRecords);
    // The journal starts with the run's first record, on this thread: until it holds the records
    // itself, nothing may be dropped before it has them.
    fKeepHold.reset();
    if (fKeepRecords > 0 && fJournal.fOn)
        fKeepHold = fCapture->Hold(0);
}

TJournalSegments TForm1::KeepSegments() const
{
    TJournalSegments segments;
    if (fKeepRecords > 0) {
        segments.fRecords = fKeepRecords;
        segments.fBytes = TJournalSegments::kDefaultBytes;
        segments.fBudget = fJournal.fBudget;
    }
    return segments;
}

void TForm1::KeepJournalStarted()
{
    fKeepHold.reset();
}

void TForm1::FinishKeep()
{
    fKeepHold.reset();
    // The journal is finished: the capture keeps exactly the limit.
    KeepLimit::Trim(*fCapture, fKeepRecords);
}

void TForm1::ReadKeepSettings(TQvIniFile& ini)
{
    qint64 records = 0;
    if (ini.Get(kKey_Keep_Records, records) && records > 0)
        fKeepRecords = records;
}

void TForm1::WriteKeepSettings(TQvIniFile& ini) const
{
    if (fKeepRecords > 0)
        ini.Add(kKey_Keep_Records, fKeepRecords);
}
