#pragma once
// The detailed log as Latin-1 bytes: the lines of PrnLogDetail, each character beyond Latin-1 as
// "?", written straight into a byte buffer. A capture of a million records has tens of millions
// of detail lines (pelorix8-cli show), so each line is put together from two pieces made once:
// its head and name columns, which depend only on the byte and whether the record is a command,
// and its five line states, which depend only on the state byte and whether the record was sent.
#include "capture/TQvGpibMon_v001.h"

#include <QByteArray>
#include <array>

class TDetailBytes {
public:
    // Takes the store's name tables as they are now; the store must outlive this object.
    TDetailBytes(const TQvGpibMon& Store, char LineEnd);

    // Appends the lines of record `IndexI` to `Out`, each ended by the line end given above where
    // PrnLogDetail ends it by CR. Nothing for an index outside the records or a record without bytes.
    void Append(QByteArray& Out, qint64 IndexI) const;

private:
    // Pieces are copied in slots of fixed size, which the compiler turns into a few vector moves;
    // a longer head (a name wider than its column) is copied by its length.
    static constexpr qsizetype kHeadSlot = 32;
    static constexpr qsizetype kStatesSlot = 48;
    struct THead {
        std::array<char, kHeadSlot> fSlot{};
        QByteArray fText;
    };

    const TQvGpibMon& fStore;
    std::array<std::array<THead, 256>, 2> fHeads;                          // [command][byte]
    std::array<std::array<std::array<char, kStatesSlot>, GpibLines::kShownLines + 1>, 2> fStates; // [sent][state]
    qsizetype fStatesSize = 0;                                            // the states and the line end
};
