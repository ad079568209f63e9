#pragma once
// The timeline strip of the main window above the log box and the bus table: built from the
// capture after a load, an import or a run (left empty while a run goes, so it never slows it),
// following the records the view below has in sight, and taking the view to a record clicked.
#include "capture/TSharedCapture.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QTimer;
class TForm1;
class TTimelineStrip;

namespace TimelineWindowTexts {
// Written only when the strip is hidden, so a settings file never touched stays as it was.
inline const QString kKey_Timeline_ON = QStringLiteral("fTimeline_ON");
inline constexpr char kCmd_Disp_Timeline[] = QT_TRANSLATE_NOOP("TForm1", "タイムライン (&L)");
} // namespace TimelineWindowTexts

class TMainTimeline : public QObject {
    Q_OBJECT

public:
    TMainTimeline(TForm1& form, TTimelineStrip& strip, TSharedCapture& capture);
    ~TMainTimeline() override;

    // Builds the strip from the capture as it is now.
    void Rebuild();

private:
    // The records were replaced: built again, or emptied while a run goes.
    void CaptureReplaced();
    // Shades what the view below has in sight.
    void FollowView();
    // Takes the view below to `record`.
    void GoTo(qint64 record);

    TForm1& fForm;
    TTimelineStrip& fStrip;
    TSharedCapture& fCapture;
    std::atomic<quint64> fGeneration;
    QTimer* fFollow;
    std::unique_ptr<TSharedCapture::TListening> fListening;
};
