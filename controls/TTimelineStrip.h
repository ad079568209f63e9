#pragma once
// TTimelineStrip: the capture over time in a strip above the log box. One lane per device that
// talked (its bursts as bars), lanes for SRQ, ATN, IFC, REN and EOI, flags at chosen records, and a
// band over the records the view below has in sight. The wheel zooms around the pointer, a drag pans,
// a click asks for the record under the pointer.
//
// It draws from a TTimeline, one column of pixels at a time from the timeline's summary of the
// records that column covers, so a redraw costs the same for ten records and for ten million.
#include "analysis/TTimeline.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class TTimelineStrip : public QWidget {
    Q_OBJECT

public:
    explicit TTimelineStrip(QWidget* parent = nullptr);

    // Shows `timeline` whole; null shows nothing.
    void SetTimeline(std::shared_ptr<const TTimeline> timeline);
    const TTimeline* Timeline() const { return fTimeline.get(); }
    // Flags the records `records` (in any order).
    void SetFlags(std::vector<qint64> records);
    // The view below has records [first, last] in sight: they are shaded, and brought into the
    // strip when they were outside it. A negative first takes the band away.
    void ShowRecords(qint64 first, qint64 last);
    // The records shaded; -1 when none are.
    qint64 SeenFirst() const { return fSeenFirst; }
    qint64 SeenLast() const { return fSeenLast; }
    const std::vector<qint64>& Flags() const { return fFlags; }

    // The stretch of the axis on show (see TTimeline), and where on the axis a point of the strip is.
    double ViewStart() const { return fStart; }
    double ViewSpan() const { return fSpan; }
    double PositionAt(int x) const;
    int XOf(double position) const;
    // The lanes from the top: the devices that talked, then the bus lines.
    QStringList LaneNames() const;
    // The area the lanes are drawn in.
    QRect PlotRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user clicked the strip at record `record`.
    void RecordActivated(qint64 record);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TLane {
        QString fName;
        quint32 fTalker = 0; // a device's lane: its bit in TTimeline::TSpan::fTalkers
        quint8 fLine = 0;    // a bus line's lane: its GpibLine bit
    };
    void SetView(double start, double span);
    double MinSpan() const;
    QString AxisText(double position) const;

    std::shared_ptr<const TTimeline> fTimeline;
    std::vector<TLane> fLanes;
    std::vector<qint64> fFlags; // sorted
    double fStart = 0;
    double fSpan = 1;
    qint64 fSeenFirst = -1;
    qint64 fSeenLast = -1;
    // A press of the left button: where, and the view then; a drag once it moved far enough.
    bool fPressed = false;
    bool fDragging = false;
    int fPressX = 0;
    double fPressStart = 0;
};
