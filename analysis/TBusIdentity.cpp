/*
 * Recognises identity queries in raw message bytes and splits their answers into maker and model.
 * Both functions trim blanks and line ends first, and the kind that QueryOf returns tells Parse
 * how to read the answer.
 */
#include "analysis/TBusIdentity.h"

#include <QList>

namespace {

constexpr bool IsBlankOrEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArray Trimmed(QByteArray text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsBlankOrEnd(text[from]))
        ++from;
    while (to > from && IsBlankOrEnd(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

QString Named(const QByteArray& bytes, const std::array<QString, 256>& dataNames)
{
    QString text;
    text.reserve(bytes.size());
    // The cast matters where char is signed: byte 0xE9 would otherwise become a negative index.
    for (const char c : bytes)
        text += dataNames[static_cast<quint8>(c)];
    return text;
}

} // namespace

BusIdentity::TQuery BusIdentity::QueryOf(const QByteArray& message)
{
    const QByteArray trimmed = Trimmed(message);
    // With no ";" the index is -1, so the cut starts at 0 and takes the whole message; "*RST;
    // *idn?" gives "*IDN?".
    const QByteArray last = Trimmed(trimmed.mid(trimmed.lastIndexOf(';') + 1)).toUpper();
    if (last == "*IDN?")
        return TQuery::Idn;
    if (last == "ID" || last == "ID?")
        return TQuery::Id;
    return TQuery::None;
}

BusIdentity::TIdentity BusIdentity::Parse(TQuery query, const QByteArray& answer,
                                          const std::array<QString, 256>& dataNames)
{
    const QByteArray text = Trimmed(answer);
    TIdentity identity;
    identity.fText = Named(text, dataNames);
    if (query == TQuery::Id) {
        identity.fModel = identity.fText;
        return identity;
    }
    const QList<QByteArray> fields = text.split(',');
    // value() gives an empty field when the answer has too few commas, so an answer without one
    // leaves the model empty.
    identity.fMaker = Named(Trimmed(fields.value(0)), dataNames);
    identity.fModel = Named(Trimmed(fields.value(1)), dataNames);
    return identity;
}
