#pragma once
// The byte sequences of hex= and text= in the data of one message, which may come in several
// records. A sequence counts in the record that completes it, so the message's last bytes (one
// fewer than the longest sequence) are kept between records. Each record's bytes are searched
// where they lie; only the few bytes where the kept tail meets them are copied, into buffers that
// are kept, so that looking allocates nothing once they have grown.
#include <QByteArray>
#include <QtGlobal>
#include <span>
#include <string>
#include <vector>

class TTriggerSequences {
public:
    // Sequence `bytes` of condition `condition`; conditions are added in their order.
    void Add(int condition, const QByteArray& bytes);
    bool IsEmpty() const { return fSequences.empty(); }
    // The message ended (a command record, a line this program sent, a record that ends a block).
    void EndMessage() { fTail.clear(); }
    // `data` are the message's next bytes: the conditions whose sequence ends in them, in the order
    // they were added. `ends`: the message ends with them.
    const std::vector<int>& Look(std::span<const quint8> data, bool ends);

private:
    struct TSequence {
        int fCondition = 0;
        std::string fBytes;
    };

    std::vector<TSequence> fSequences;
    size_t fLongest = 0;
    std::string fTail; // the message's last bytes, fLongest - 1 at most
    std::string fJoin; // the tail and the first bytes of the record
    std::vector<int> fFound;
};
