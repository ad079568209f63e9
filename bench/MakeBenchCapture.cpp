// Writes the benchmarks' capture as a system data file, for timing the command-line tool on it:
//     MakeBenchCapture RECORDS FILE
#include "bench/TBenchCapture.h"

#include "platform/TFileError.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const long long records = argc == 3 ? std::atoll(argv[1]) : 0;
    if (records <= 0) {
        std::fprintf(stderr, "usage: MakeBenchCapture RECORDS FILE\n");
        return 2;
    }
    TQvGpibMon store;
    FillBenchCapture(store, records);
    try {
        store.SaveSys(QString::fromLocal8Bit(argv[2]));
    } catch (const TFileError& error) {
        std::fprintf(stderr, "MakeBenchCapture: %s\n", qPrintable(error.Text()));
        return 1;
    }
    return 0;
}
