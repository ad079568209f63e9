#pragma once
// Identity queries and their answers: "*IDN?" (IEEE 488.2: maker, model, serial number, firmware,
// separated by commas) and the older HP "ID" / "ID?", answered with the model alone.
#include <QByteArray>
#include <QString>
#include <array>

namespace BusIdentity {

enum class TQuery { None, Idn, Id };

// The identity query that `message` ends with: its last command (after the last ";"), with
// terminators and blanks around it ignored, in any case.
TQuery QueryOf(const QByteArray& message);

struct TIdentity {
    QString fMaker;
    QString fModel;
    QString fText; // the whole answer without terminators and trailing blanks
};

// The identity in `answer` to a query of kind `query` (not None). Bytes are shown by their data
// names (`dataNames`, the capture store's MapDat), so odd bytes stay visible and harmless.
TIdentity Parse(TQuery query, const QByteArray& answer, const std::array<QString, 256>& dataNames);

} // namespace BusIdentity
