// The byte sequences of hex= and text= against a plain search of each message written out whole:
// messages over a small alphabet, so that sequences overlap, repeat and straddle records, cut into
// records of every length from none up, some shorter than the sequences.
#include "trigger/TTriggerSequences.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(TTriggerSequences, ASequenceCountsInTheRecordThatCompletesIt)
{
    const std::vector<std::string> sequences = {"AB", "ABA", "\r\n", "BAAB", "A", "ABABAB"};
    TTriggerSequences matcher;
    for (size_t s = 0; s < sequences.size(); ++s)
        matcher.Add(int(s), QByteArray::fromStdString(sequences[s]));

    std::mt19937 random(8);
    const std::string alphabet = "AB\r\n";
    int told = 0;
    for (int message = 0; message < 400; ++message) {
        std::string whole;
        const int records = 1 + int(random() % 6);
        for (int r = 0; r < records; ++r) {
            std::string record;
            for (size_t n = random() % 6; n > 0; --n)
                record += alphabet[random() % alphabet.size()];
            const size_t before = whole.size();
            whole += record;
            // The plain search: a match whose last byte lies in this record.
            std::vector<int> expected;
            for (size_t s = 0; s < sequences.size(); ++s) {
                const size_t length = sequences[s].size();
                for (size_t end = std::max(before + 1, length); end <= whole.size(); ++end) {
                    if (whole.compare(end - length, length, sequences[s]) == 0) {
                        expected.push_back(int(s));
                        break;
                    }
                }
            }
            const std::span<const quint8> bytes(reinterpret_cast<const quint8*>(record.data()), record.size());
            EXPECT_EQ(matcher.Look(bytes, r + 1 == records), expected)
                << "message " << message << ", record " << r << " of " << records;
            told += int(expected.size());
        }
    }
    EXPECT_GT(told, 400);
}

} // namespace
