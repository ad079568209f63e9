/*
 * Picks journals by index, walking from the oldest and stopping as soon as both the run count and
 * the byte total fit; nothing is deleted here.
 */
#include "journal/TJournalBudget.h"

#include "journal/TJournalFolder.h"

namespace {

bool Removable(const TJournalEntry& entry)
{
    switch (entry.fState) {
    case TJournalState::Finished:
        return true;
    case TJournalState::Interrupted:
        // A run killed before its first record left nothing to offer.
        return entry.fOffered || entry.fRecords == 0;
    case TJournalState::Running:
        return false;
    }
    return false;
}

} // namespace

std::vector<size_t> JournalsToRemove(const std::vector<TJournalEntry>& oldestFirst, const TJournalBudget& budget,
                                     bool runStarting)
{
    qint64 runs = static_cast<qint64>(oldestFirst.size()) + (runStarting ? 1 : 0);
    qint64 bytes = 0;
    for (const TJournalEntry& entry : oldestFirst)
        bytes += entry.fBytes;
    std::vector<size_t> removed;
    for (size_t i = 0; i < oldestFirst.size() && (runs > budget.fMaxRuns || bytes > budget.fMaxBytes); ++i) {
        // A journal that must stay still counts, so a younger one goes instead: fMaxRuns 3, three
        // entries and a run starting give 4, and with entry 0 kept, entry 1 goes.
        if (!Removable(oldestFirst[i]))
            continue;
        removed.push_back(i);
        --runs;
        bytes -= oldestFirst[i].fBytes;
    }
    return removed;
}
