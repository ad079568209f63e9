#pragma once
// How much the run journals may keep, and which of them go when a run starts: the oldest finished
// ones first (and interrupted ones the user was offered, or that hold no record), never a running
// one and never an interrupted one the user has not been offered yet.
#include <QtGlobal>
#include <vector>

struct TJournalEntry;

struct TJournalBudget {
    static constexpr qint64 kDefaultBytes = qint64(2) * 1000 * 1000 * 1000;
    static constexpr int kDefaultRuns = 100;

    qint64 fMaxBytes = kDefaultBytes; // all journals together
    int fMaxRuns = kDefaultRuns;      // journals, the one about to start included
};

// The whole journal settings of the window and the CLI.
struct TJournalSettings {
    bool fOn = true;
    TJournalBudget fBudget;
};

// Indexes into `oldestFirst` of the journals to remove before a new run starts (or, with
// `runStarting` false, while one runs), so that with the new one there are at most fMaxRuns
// journals of at most fMaxBytes together (as far as the journals that must stay allow).
std::vector<size_t> JournalsToRemove(const std::vector<TJournalEntry>& oldestFirst, const TJournalBudget& budget,
                                     bool runStarting = true);
