/*
 * Finds a device's reply statistics by address and words one of them as a table cell. Text relies
 * on Of for the lookup, and Of on the order of the list given to Set.
 */
#include "controls/TReplyColumns.h"

#include "analysis/TBusText.h"
#include "controls/TReplyStats_Texts.h"

#include <algorithm>

const TBusReplyStats* TReplyColumns::Of(TBusAddress address) const
{
    // A binary search, so fStats must be sorted by ascending address. It stops at the first entry
    // not below the address, which may belong to another device; hence the comparison after it.
    const auto found = std::lower_bound(fStats.begin(), fStats.end(), address,
                                        [](const TBusReplyStats& s, TBusAddress a) { return s.fAddress < a; });
    return found != fStats.end() && found->fAddress == address ? &*found : nullptr;
}

QString TReplyColumns::Heading(TReplyColumn column)
{
    return ReplyStatsTexts::Tr(ReplyStatsTexts::kHeadings[static_cast<size_t>(column)]);
}

QString TReplyColumns::Text(TBusAddress address, TReplyColumn column) const
{
    const TBusReplyStats* s = Of(address);
    if (!s)
        return {};
    qint64 ns = 0;
    switch (column) {
    case TReplyColumn::Answered: return QString::number(s->fAnswered);
    case TReplyColumn::Unanswered: return QString::number(s->fUnanswered);
    case TReplyColumn::Min: ns = s->fMinNs; break;
    case TReplyColumn::Median: ns = s->fMedianNs; break;
    case TReplyColumn::P95: ns = s->fP95Ns; break;
    case TReplyColumn::Max: ns = s->fMaxNs; break;
    }
    // Counts have returned by now. Without a timed reply the times mean nothing, so the cell stays
    // empty instead of showing zero.
    if (s->fTimed == 0)
        return {};
    // A duration, not a step from the row before: no sign in front.
    QString text = BusText::Span(ns);
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    return text;
}
