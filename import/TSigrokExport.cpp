#include "import/TSigrokExport.h"

#include "import/TGpibBusDrawer.h"
#include "import/TSigrokSessionWriter.h"
#include "platform/TFileError.h"
#include "platform/TFileName.h"
#include "platform/TOutputFile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Pieces the finished session is copied in.
constexpr qint64 kCopyPiece = 1024 * 1024;

// libsigrok writes its archive under a name of its own and rewrites it as it goes, so the session
// is made in a temporary folder and then copied whole into the output by its rules.
void CopyInto(const QString& session, const QString& path)
{
    QFile in(session);
    if (!in.open(QIODevice::ReadOnly))
        throw TFileError(path, in.errorString());
    TOutputFile out(path, TOutputFile::TMode::Replace);
    while (!in.atEnd()) {
        const QByteArray piece = in.read(kCopyPiece);
        if (piece.isEmpty() && in.error() != QFileDevice::NoError)
            throw TFileError(path, in.errorString());
        out.Write(piece);
    }
    out.Commit();
}

} // namespace

TSigrokExportPlan ExportSigrokSession(const TQvGpibMon& store, const QString& path)
{
    if (const int problem = TOutputFile::WriteProblem(path))
        throw TFileError(path, FileName::Reason(problem));
    const TSigrokExportPlan plan = PlanSigrokExport(store);
    QTemporaryDir folder;
    if (!folder.isValid())
        throw TFileError(path, folder.errorString());
    const QString session = folder.filePath(QStringLiteral("session.sr"));
    TSigrokSessionWriter writer(session, TGpibBusDrawer::ChannelNames(), plan.SampleRate());
    TGpibBusDrawer drawer([&writer](const quint8* data, size_t bytes) { writer.Append(data, bytes); });
    for (qint64 i = 0; i < store.GetCountI(); ++i) {
        const TQvGpibData record = store.Data(i);
        drawer.DrawRecord(record.Dat, record.Cnt, plan.Dav(store.TimeNs(i), drawer.EarliestDav()));
    }
    drawer.Finish();
    QString error;
    if (!writer.Finish(error))
        throw TFileError(path, error);
    CopyInto(session, path);
    return plan;
}
