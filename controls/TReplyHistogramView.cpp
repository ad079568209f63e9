/*
 * Draws one device's reply times as a row of bars under a title, each bar as high as its share of
 * the fullest bin. Show and Clear only store the counts and the title and ask for a repaint;
 * paintEvent works out the range of bins and all sizes afresh from them and the widget's current
 * size.
 */
#include "controls/TReplyHistogramView.h"

#include "analysis/TBusText.h"
#include "controls/TReplyStats_Texts.h"

#include <QPainter>
#include <algorithm>
#include <numeric>

using namespace ReplyStatsTexts;

namespace {

constexpr int kMargin = 4;
constexpr QSize kPreferred(260, 120);
const QColor kBar(0x4A, 0x7F, 0xC0);
const QColor kAxis(0x60, 0x60, 0x60);

// A bin's lower edge as the table writes times, without the sign.
QString EdgeText(int bin)
{
    // Bin 0 starts at zero and has no edge of its own, so every later bin starts at the edge
    // numbered one less: bin 3 at Edge(2).
    if (bin <= 0)
        return QStringLiteral("0");
    QString text = BusText::Span(ReplyHistogram::Edge(bin - 1));
    return text.mid(1);
}

} // namespace

TReplyHistogramView::TReplyHistogramView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReplyHistogram"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    Clear();
}

void TReplyHistogramView::Show(const QString& name, const ReplyHistogram::TCounts& counts)
{
    fCounts = counts;
    // The qint64 start value makes the sum 64 bits wide whatever the type of the counts.
    const qint64 total = std::accumulate(counts.begin(), counts.end(), qint64(0));
    fTitle = total > 0 ? Tr(kHistogramTitle).arg(name).arg(total) : Tr(kHistogramNoTimes).arg(name);
    update();
}

void TReplyHistogramView::Clear()
{
    fCounts = {};
    fTitle = Tr(kHistogramHint);
    update();
}

QSize TReplyHistogramView::sizeHint() const
{
    return kPreferred;
}

void TReplyHistogramView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, fTitle);

    const auto used = [this](qint64 count) { return count > 0; };
    const auto first = std::find_if(fCounts.begin(), fCounts.end(), used);
    // With every bin empty the title stands alone. Past this point the highest count is at least
    // 1, so the division by it below holds.
    if (first == fCounts.end())
        return;
    // Counts in bins 2 to 5 only give from 2 and to 6, so four bars share the width. Empty bins
    // between them keep their place.
    const int from = int(first - fCounts.begin());
    const int to = int(fCounts.rend() - std::find_if(fCounts.rbegin(), fCounts.rend(), used)); // one past the last
    const qint64 highest = *std::max_element(fCounts.begin(), fCounts.end());

    const int top = area.top() + metrics.height() + kMargin;
    const int bottom = area.bottom() - metrics.height() - kMargin;
    // Too low a widget has no room between the title and the labels, and gets neither bars nor
    // labels.
    if (bottom <= top)
        return;
    const int bins = to - from;
    const double width = double(area.width()) / bins;
    for (int b = from; b < to; ++b) {
        // Adding 0.5 rounds to the nearest pixel: a count of 1 with a highest of 8 over 60 pixels
        // gives 7.5, drawn as 8.
        const int height = int(double(bottom - top) * double(fCounts[size_t(b)]) / double(highest) + 0.5);
        const int left = area.left() + int((b - from) * width);
        // Both sides are computed from the bin number, so rounding does not add up along the row.
        // One pixel stays free before the next bar, and std::max keeps a very narrow bar one pixel
        // wide.
        const int right = area.left() + int((b - from + 1) * width) - 1;
        painter.fillRect(QRect(QPoint(left, bottom - height), QPoint(std::max(left, right - 1), bottom)), kBar);
    }
    painter.setPen(kAxis);
    painter.drawLine(area.left(), bottom + 1, area.right(), bottom + 1);
    const QRect labels(area.left(), bottom + 2, area.width(), metrics.height());
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignTop, EdgeText(from));
    // The last bar's upper end is the lower edge of the bin after it. The final bin has none after
    // it and gets the infinity sign.
    painter.drawText(labels, Qt::AlignRight | Qt::AlignTop, to <= ReplyHistogram::kEdges ? EdgeText(to) : kUnbounded);
}
