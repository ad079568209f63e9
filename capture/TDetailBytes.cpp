#include "capture/TDetailBytes.h"

#include <cstring>

TDetailBytes::TDetailBytes(const TQvGpibMon& Store, char LineEnd) : fStore(Store)
{
    // Every piece is cut from a line of the shared renderer, so the pieces cannot drift apart from
    // PrnLogDetail. A line is its head and name columns, then the line states of a fixed width.
    const TGpibNames names = Store.Names();
    const auto line = [&](quint8 mode, quint8 b, quint8 s) {
        QString text;
        GpibLines::AppendDetail(text, mode, b, s, names);
        return text.toLatin1();
    };
    constexpr qsizetype statesWidth = GpibLines::kDetailStatesWidth;
    fStatesSize = statesWidth + 1;
    for (const int command : {0, 1}) {
        for (int b = 0; b < 256; ++b) {
            THead& head = fHeads[command][b];
            head.fText = line(command ? GpibMode::Command : GpibMode::ClosingCrLf, quint8(b), 0).chopped(statesWidth);
            std::memcpy(head.fSlot.data(), head.fText.constData(), size_t(std::min(kHeadSlot, head.fText.size())));
        }
    }
    for (const int sent : {0, 1}) {
        for (int s = 0; s <= GpibLines::kShownLines; ++s) {
            QByteArray states = line(sent ? GpibMode::Sent : GpibMode::ClosingCrLf, 0, quint8(s)).right(statesWidth);
            states += LineEnd;
            std::memcpy(fStates[sent][s].data(), states.constData(), size_t(fStatesSize));
        }
    }
}

void TDetailBytes::Append(QByteArray& Out, qint64 IndexI) const
{
    const TQvGpibData rec = fStore.Data(IndexI);
    const auto& heads = fHeads[rec.Mode == GpibMode::Command];
    const auto& states = fStates[rec.Mode == GpibMode::Sent];
    qsizetype length = 0;
    for (const quint8 b : rec.Dat)
        length += heads[b].fText.size() + fStatesSize;
    // Room for the last slot's full size; the surplus is cut off at the end.
    const qsizetype start = Out.size();
    Out.resize(start + length + kStatesSlot);
    char* at = Out.data() + start;
    for (size_t j = 0; j < rec.Dat.size(); ++j) {
        const THead& head = heads[rec.Dat[j]];
        const qsizetype headSize = head.fText.size();
        if (headSize <= kHeadSlot)
            std::memcpy(at, head.fSlot.data(), kHeadSlot);
        else
            std::memcpy(at, head.fText.constData(), size_t(headSize));
        at += headSize;
        std::memcpy(at, states[rec.Cnt[j] & GpibLines::kShownLines].data(), kStatesSlot);
        at += fStatesSize;
    }
    Out.resize(start + length);
}
