/*
 * Draws a capture as horizontal lanes, one for each talker and one for each of five bus lines,
 * with flags on chosen records and a tint over those a view shows. fStart and fSpan hold the
 * stretch on show, in nanoseconds when the timeline has times and in record numbers otherwise.
 * Wheel, drag and ShowRecords change it through SetView, which keeps it within the capture. XOf
 * and PositionAt convert between positions and pixels for painting and for the mouse. A click
 * without a drag emits the record under it.
 */
#include "controls/TTimelineStrip.h"

#include "capture/TQvGpibMon_v001.h"
#include "controls/TTimelineStrip_Texts.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

using namespace TimelineTexts;

namespace {

constexpr int kLabelWidth = 70;
constexpr int kLaneHeight = 10;
constexpr int kLaneGap = 1;
// The lanes' names in a small font, as high as a lane.
constexpr int kLabelPixels = 10;
constexpr int kFlagHeight = 6;
constexpr int kMargin = 2;
// A notch of the wheel shows this share of what was on show.
constexpr double kZoomPerNotch = 0.8;
// Qt reports wheel turns in eighths of a degree, and a usual notch is 15 degrees: 15 * 8 = 120.
constexpr double kNotch = 120;
// The closest zoom: this many records, or a microsecond.
constexpr double kMinRecords = 8;
constexpr double kMinNs = 1000;
constexpr double kNsPerSecond = 1e9;

// A lane for a bus line: its label, and the bit that stands for it in a span's fLines.
struct TLineLane {
    const char* fName;
    quint8 fBit;
};
constexpr std::array<TLineLane, 5> kLineLanes = {{
    {"SRQ", GpibLine::Srq}, {"ATN", GpibLine::Atn}, {"IFC", GpibLine::Ifc}, {"REN", GpibLine::Ren}, {"EOI", GpibLine::Eoi},
}};

const QColor kLineColour(0x80, 0x80, 0x80);
// The fourth value is the alpha: the tint is mostly transparent, so the bars under it stay
// visible.
const QColor kSeenColour(0x30, 0x60, 0xC0, 0x38);
const QColor kFlagColour(0xD0, 0x20, 0x20);
const QColor kLaneBackground(0xF4, 0xF4, 0xF4);

// Devices apart by hue, the same device always the same colour.
QColor DeviceColour(int lane)
{
    // Neighbouring lanes lie 47 degrees of hue apart, and 47 shares no factor with 360, so no two
    // of the 32 lanes get the same hue: lane 8 gives 376, which wraps to 16.
    return QColor::fromHsv((lane * 47) % 360, 170, 190);
}

} // namespace

TTimelineStrip::TTimelineStrip(QWidget* parent) : QWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A drag is followed from the press on, whatever the buttons a move reports.
    setMouseTracking(true);
    // Even without a timeline this sets up the line lanes and the fixed height.
    SetTimeline(nullptr);
}

// Rebuilds the lanes and goes back to showing the whole capture with no records tinted. The flags
// stay as they are; SetFlags alone changes them.
void TTimelineStrip::SetTimeline(std::shared_ptr<const TTimeline> timeline)
{
    fTimeline = std::move(timeline);
    fLanes.clear();
    const quint32 talkers = fTimeline ? fTimeline->Talkers() : 0;
    for (int lane = 0; lane < 32; ++lane) {
        // Bit n of the mask is the talker of lane n, so mask 0x21 gives lanes 0 and 5. Silent
        // addresses get no lane.
        if (talkers & (1u << lane))
            fLanes.push_back({lane == TTimeline::kController ? Tr(kControllerText) : Tr(kDevice).arg(lane), 1u << lane, 0});
    }
    for (const TLineLane& line : kLineLanes)
        fLanes.push_back({QString::fromLatin1(line.fName), 0, line.fBit});
    // -1 stands for no records shown, which paintEvent tests before it draws the tint.
    fSeenFirst = fSeenLast = -1;
    fStart = 0;
    // A capture shorter than the closest zoom still gets that span: 3 records without times are
    // shown on a strip 8 records long.
    fSpan = fTimeline ? std::max(fTimeline->End(), MinSpan()) : 1;
    // sizeHint counts the lanes, so fLanes has to be complete by now. The maximum height is the
    // one fixed last time, which tells whether the strip really changes size.
    const int height = sizeHint().height();
    const bool resized = height != maximumHeight();
    setFixedHeight(height);
    // The widgets beside the strip make room at once, not at the event loop's next turn: drawn
    // before that (a picture as a run ends) the view below would cover the lanes added.
    if (QWidget* parent = parentWidget(); resized && parent && parent->layout())
        parent->layout()->activate();
    update();
}

void TTimelineStrip::SetFlags(std::vector<qint64> records)
{
    // paintEvent finds the flags in sight by binary search and skips those falling on the same
    // pixel as the one before; both need ascending order.
    std::sort(records.begin(), records.end());
    fFlags = std::move(records);
    update();
}

void TTimelineStrip::ShowRecords(qint64 first, qint64 last)
{
    fSeenFirst = first;
    // A last record before the first is taken as the first, so the range holds at least one
    // record.
    fSeenLast = std::max(first, last);
    if (fTimeline && first >= 0 && fTimeline->RecordCount() > 0) {
        const double from = fTimeline->PositionOf(first);
        // Without times record n fills the positions from n to n + 1, so the range ends one past
        // its last record. With times it ends at that record's moment.
        const double to = fTimeline->HasTimes() ? fTimeline->PositionOf(fSeenLast) : double(fSeenLast + 1);
        // What the view shows comes into sight, the zoom kept unless it cannot hold it all.
        if (from < fStart || to > fStart + fSpan) {
            // Centres the range: records from 100 to 120 with a span of 50 give a start of 85,
            // showing 85 to 135.
            const double span = std::max(fSpan, to - from);
            SetView((from + to - span) / 2, span);
        }
    }
    update();
}

double TTimelineStrip::MinSpan() const
{
    return fTimeline && fTimeline->HasTimes() ? kMinNs : kMinRecords;
}

void TTimelineStrip::SetView(double start, double span)
{
    const double end = fTimeline ? std::max(fTimeline->End(), MinSpan()) : 1;
    // The span is settled first because the latest start depends on it: with an end of 100 and a
    // span of 30 the start may go from 0 to 70.
    fSpan = std::clamp(span, MinSpan(), end);
    fStart = std::clamp(start, 0.0, end - fSpan);
    update();
}

QRect TTimelineStrip::PlotRect() const
{
    const int height = int(fLanes.size()) * (kLaneHeight + kLaneGap);
    // The width is at least 1 however narrow the widget, as the conversions and the zoom divide by
    // it.
    return QRect(kLabelWidth, kMargin + kFlagHeight, std::max(1, width() - kLabelWidth - kMargin), height);
}

double TTimelineStrip::PositionAt(int x) const
{
    const QRect plot = PlotRect();
    // The inverse of XOf: with a start of 100 and a span of 50 over 200 pixels, the pixel 40 into
    // the plot is at 110.
    return fStart + double(x - plot.left()) * fSpan / plot.width();
}

int TTimelineStrip::XOf(double position) const
{
    const QRect plot = PlotRect();
    // Rounding down, not towards zero, keeps a position just before the start left of the plot:
    // -0.3 pixels becomes -1, not 0.
    return plot.left() + int(std::floor((position - fStart) * plot.width() / fSpan));
}

QStringList TTimelineStrip::LaneNames() const
{
    QStringList names;
    for (const TLane& lane : fLanes)
        names << lane.fName;
    return names;
}

QSize TTimelineStrip::sizeHint() const
{
    return QSize(400, kMargin + kFlagHeight + int(fLanes.size()) * (kLaneHeight + kLaneGap) + fontMetrics().height() + kMargin);
}

QSize TTimelineStrip::minimumSizeHint() const
{
    return QSize(kLabelWidth * 2, sizeHint().height());
}

QString TTimelineStrip::AxisText(double position) const
{
    if (!fTimeline || !fTimeline->HasTimes())
        return Tr(kRecord).arg(qint64(std::floor(position)));
    // Positions are nanoseconds here, shown to the microsecond: 1234567 becomes 0.001235.
    return Tr(kSeconds).arg(position / kNsPerSecond, 0, 'f', 6);
}

// Paints from back to front: lane backgrounds and labels, bars, the tint, the flags, and the axis
// texts last.
void TTimelineStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect plot = PlotRect();
    const QFontMetrics metrics = fontMetrics();
    QFont labels = font();
    labels.setPixelSize(kLabelPixels);
    painter.setFont(labels);
    painter.setPen(palette().color(QPalette::Text));
    for (size_t l = 0; l < fLanes.size(); ++l) {
        const int y = plot.top() + int(l) * (kLaneHeight + kLaneGap);
        painter.fillRect(QRect(plot.left(), y, plot.width(), kLaneHeight), kLaneBackground);
        painter.drawText(QRect(kMargin, y, kLabelWidth - 2 * kMargin, kLaneHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         fLanes[l].fName);
    }
    painter.setFont(font());
    const QRect axis(plot.left(), plot.bottom() + 1, plot.width(), metrics.height());
    // An empty strip stops here with its message; everything below uses fTimeline without testing
    // it again.
    if (!fTimeline || fTimeline->RecordCount() == 0) {
        painter.drawText(axis, Qt::AlignLeft | Qt::AlignVCenter, Tr(kEmpty));
        return;
    }

    // One column at a time; a lane's bar runs on over the columns that have it.
    std::vector<int> runStart(fLanes.size(), -1);
    // Draws a lane's open bar up to but not including x and closes it. A lane with no open bar is
    // left alone, so it can be called for each column that is off.
    const auto endRun = [&](size_t l, int x) {
        if (runStart[l] < 0)
            return;
        const int y = plot.top() + int(l) * (kLaneHeight + kLaneGap);
        // A talker lane has exactly one bit set, and its position is the lane number that picks
        // the colour: mask 32 gives lane 5.
        const QColor colour = fLanes[l].fTalker ? DeviceColour(std::countr_zero(fLanes[l].fTalker)) : kLineColour;
        painter.fillRect(QRect(runStart[l], y, x - runStart[l], kLaneHeight), colour);
        runStart[l] = -1;
    };
    const double perPixel = fSpan / plot.width();
    for (int x = 0; x < plot.width(); ++x) {
        // Each column covers its own slice of the span, so the timeline is asked once per pixel
        // and not once per record.
        const TTimeline::TRange records = fTimeline->Between(fStart + x * perPixel, fStart + (x + 1) * perPixel);
        const TTimeline::TSpan span = fTimeline->SpanOf(records.fFirst, records.fEnd);
        for (size_t l = 0; l < fLanes.size(); ++l) {
            // A talker lane has no line bit and a line lane no talker bit, so just one half of
            // this test can be true for a lane.
            const bool on = (span.fTalkers & fLanes[l].fTalker) || (span.fLines & fLanes[l].fLine);
            if (on && runStart[l] < 0)
                runStart[l] = plot.left() + x;
            else if (!on)
                endRun(l, plot.left() + x);
        }
    }
    // Bars still open at the right edge end there; right() is the last pixel inside, hence the 1
    // added.
    for (size_t l = 0; l < fLanes.size(); ++l)
        endRun(l, plot.right() + 1);

    // The tint and the flags can reach past the plot's sides, and the clip keeps them off the
    // labels. It spans the full height because the flags stick out above the lanes.
    painter.setClipRect(QRect(plot.left(), 0, plot.width(), height()));
    if (fSeenFirst >= 0) {
        const double to = fTimeline->HasTimes() ? fTimeline->PositionOf(fSeenLast) : double(fSeenLast + 1);
        const int left = XOf(fTimeline->PositionOf(fSeenFirst));
        // At least 2 pixels wide, so that a single record in a long capture can still be seen.
        painter.fillRect(QRect(left, plot.top(), std::max(2, XOf(to) - left), plot.height()), kSeenColour);
    }
    // The flags in sight: those of the records the strip covers.
    const TTimeline::TRange inSight = fTimeline->Between(fStart, fStart + fSpan);
    // Both searches work on record numbers and together pick the flags from fFirst up to but not
    // including fEnd.
    const auto from = std::lower_bound(fFlags.begin(), fFlags.end(), inSight.fFirst);
    const auto to = std::lower_bound(from, fFlags.end(), inSight.fEnd);
    painter.setPen(kFlagColour);
    int lastX = -1;
    for (auto flag = from; flag != to; ++flag) {
        const int x = XOf(fTimeline->PositionOf(*flag));
        // Flags sharing a pixel are drawn once: those at 100, 100 and 103 give two drawings.
        if (x == lastX)
            continue;
        lastX = x;
        painter.drawLine(x, plot.top() - kFlagHeight, x, plot.bottom());
        const QPoint tip[] = {{x, plot.top() - kFlagHeight}, {x + kFlagHeight, plot.top() - kFlagHeight / 2}, {x, plot.top()}};
        painter.setBrush(kFlagColour);
        painter.drawPolygon(tip, 3);
    }
    painter.setClipping(false);

    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(axis, Qt::AlignLeft | Qt::AlignVCenter, AxisText(fStart));
    painter.drawText(axis, Qt::AlignRight | Qt::AlignVCenter, AxisText(fStart + fSpan));
    if (!fTimeline->HasTimes())
        painter.drawText(axis, Qt::AlignHCenter | Qt::AlignVCenter, Tr(kNoTimes));
}

void TTimelineStrip::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (!fTimeline || delta == 0) {
        // An ignored event goes on to the parent, which may scroll with it.
        event->ignore();
        return;
    }
    const int x = int(event->position().x());
    const double at = PositionAt(x);
    // A notch up turns a span of 100 into 80, a notch down into 125; part notches scale in
    // between.
    const double span = fSpan * std::pow(kZoomPerNotch, delta / kNotch);
    const double share = double(x - PlotRect().left()) / PlotRect().width();
    // Keeps the position under the pointer in place: pointing at the middle of 0 to 100, a notch
    // up shows 10 to 90. The span is limited here as SetView will limit it, or the view would
    // slide sideways at the closest and widest zoom.
    SetView(at - share * std::clamp(span, MinSpan(), std::max(fTimeline->End(), MinSpan())), span);
    event->accept();
}

void TTimelineStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    fPressed = true;
    fDragging = false;
    fPressX = int(event->position().x());
    // The drag is measured from this start, so it has to be kept while SetView moves fStart.
    fPressStart = fStart;
}

void TTimelineStrip::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, moves arrive without a button held too, and they must not drag.
    if (!fPressed)
        return;
    const int dx = int(event->position().x()) - fPressX;
    // Until the pointer has gone the platform's drag distance the press may still be a click. Once
    // dragging, coming back near the press goes on moving the view.
    if (!fDragging && std::abs(dx) < QApplication::startDragDistance())
        return;
    fDragging = true;
    // Reckoned from the press and not from the last move, so rounding does not add up. Dragging 50
    // pixels right on a 500 pixel plot with a span of 1000 starts the view 100 earlier.
    SetView(fPressStart - dx * fSpan / PlotRect().width(), fSpan);
}

void TTimelineStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !fPressed)
        return QWidget::mouseReleaseEvent(event);
    fPressed = false;
    const int x = int(event->position().x());
    // The end of a drag picks no record, and neither does a click on the lane labels.
    if (fDragging || !fTimeline || fTimeline->RecordCount() == 0 || x < PlotRect().left())
        return;
    emit RecordActivated(fTimeline->RecordAt(PositionAt(x)));
}
