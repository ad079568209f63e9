#pragma once
// The settings file's messages (TIniReport) in the boxes the user gets.
class TQvIniFile;

// Shows every report `ini` holds, oldest first. A read error answered with Yes to All sets the
// file's SkipON, which silences the load and read errors after it.
void ShowIniReports(TQvIniFile& ini);
