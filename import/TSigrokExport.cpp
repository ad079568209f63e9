/*
 * Plans the timing of the whole capture first, then draws record after record, the drawer's
 * samples passing through the writer.
 */
#include "import/TSigrokExport.h"

#include "import/TGpibBusDrawer.h"
#include "import/TSigrokSessionWriter.h"
#include "platform/TFileError.h"
#include "platform/TFileName.h"
#include "platform/TOutputFile.h"

TSigrokExportPlan ExportSigrokSession(const TQvGpibMon& store, const QString& path)
{
    if (const int problem = TOutputFile::WriteProblem(path))
        throw TFileError(path, FileName::Reason(problem));
    const TSigrokExportPlan plan = PlanSigrokExport(store);
    TOutputFile out(path, TOutputFile::TMode::Replace);
    TSigrokSessionWriter writer(out, TGpibBusDrawer::ChannelNames(), plan.SampleRate());
    TGpibBusDrawer drawer([&writer](const quint8* data, size_t bytes) { writer.Append(data, bytes); });
    for (qint64 i = 0; i < store.GetCountI(); ++i) {
        const TQvGpibData record = store.Data(i);
        drawer.DrawRecord(record.Dat, record.Cnt, plan.Dav(store.TimeNs(i), drawer.EarliestDav()));
    }
    // The order follows the data: the drawer feeds the writer, the writer feeds the file, and
    // Commit is reached only when neither threw.
    drawer.Finish();
    writer.Finish();
    out.Commit();
    return plan;
}
