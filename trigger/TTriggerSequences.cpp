#include "trigger/TTriggerSequences.h"

#include <algorithm>
#include <string_view>

void TTriggerSequences::Add(int condition, const QByteArray& bytes)
{
    fSequences.push_back({condition, bytes.toStdString()});
    fLongest = std::max(fLongest, size_t(bytes.size()));
}

const std::vector<int>& TTriggerSequences::Look(std::span<const quint8> data, bool ends)
{
    fFound.clear();
    const std::string_view record(reinterpret_cast<const char*>(data.data()), data.size());
    const size_t joined = std::min(record.size(), fLongest - 1);
    if (!fTail.empty()) {
        fJoin.assign(fTail);
        fJoin.append(record.substr(0, joined));
    }
    for (const TSequence& sequence : fSequences) {
        // A match that starts in the tail and ends in the record; matches wholly in the tail were
        // told before. Then one wholly in the record.
        const size_t length = sequence.fBytes.size();
        const size_t from = fTail.size() >= length ? fTail.size() - length + 1 : 0;
        const bool found = (!fTail.empty() && std::string_view(fJoin).find(sequence.fBytes, from) != std::string_view::npos)
                           || record.find(sequence.fBytes) != std::string_view::npos;
        if (found)
            fFound.push_back(sequence.fCondition);
    }
    if (ends) {
        fTail.clear();
    } else if (record.size() >= fLongest - 1) {
        fTail.assign(record.substr(record.size() - (fLongest - 1)));
    } else {
        // Keep the tail's last bytes in front of the record's.
        const size_t keep = std::min(fTail.size(), fLongest - 1 - record.size());
        fTail.erase(0, fTail.size() - keep);
        fTail.append(record);
    }
    return fFound;
}
