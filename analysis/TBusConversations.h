#pragma once
// What the decoder works out once every record has its transaction: which messages are a query and
// its response, and what each address did (the per-device summary, with the names identity queries
// gave). Both are steps of TBusAnalysis::Decode.
#include "analysis/TBusAnalysis.h"

class TQvGpibMon;

namespace BusConversations {

// Marks a message from the controller that one of its listeners answers with the very next message
// as a query, and that message as its response.
void PairQueries(const TQvGpibMon& store, TBusAnalysis::TParts& parts);

// Fills parts.fDevices, by address: every address that talked, listened, was polled, cleared,
// triggered or given control, with its counts and the identity it gave.
void CountDevices(const TQvGpibMon& store, TBusAnalysis::TParts& parts);

} // namespace BusConversations
