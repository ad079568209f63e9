#pragma once
// TReplyHistogramView: one device's reply times as bars on a logarithmic time scale
// (analysis/TReplyHistogram.h), from its first bin with an answer to its last, with the scale's
// times below. It keeps a copy of the counts it draws.
#include "analysis/TReplyHistogram.h"

#include <QWidget>

class TReplyHistogramView : public QWidget {
    Q_OBJECT

public:
    explicit TReplyHistogramView(QWidget* parent = nullptr);

    // Shows `counts` of the device `name`; with no counts at all it says the device has no times.
    void Show(const QString& name, const ReplyHistogram::TCounts& counts);
    // Shows the hint to choose a device.
    void Clear();

    const ReplyHistogram::TCounts& Counts() const { return fCounts; }
    const QString& Title() const { return fTitle; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReplyHistogram::TCounts fCounts{};
    QString fTitle;
};
