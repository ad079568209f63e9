// LoadSys on arbitrary bytes (what a drop on the window opens), then everything that reads the
// store afterwards: the renderers, the extractions and a SaveSys/LoadSys round trip.
#include "TFuzzSupport.h"
#include "capture/TQvGpibMon_v001.h"
#include "platform/TFileError.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TSilentUiServices ui;
    static const QString path = FuzzScratchPath("sys");
    static const QString again = FuzzScratchPath("again.sys");
    WriteScratch(path, data, size);

    // The stores outlive the inputs: building the name tables for each one would take most of the time.
    static TQvGpibMon mon;
    static TQvGpibMon back;
    mon.SetMyAds(size ? data[0] % 32 : 0);
    const TOutcome<TLoadSys> loaded = mon.LoadSys(path);
    if (loaded.Is(TLoadSys::NotAFile))
        __builtin_trap();
    const qint64 count = mon.GetCountI();
    // A file that is taken has at least one line, hence a record; a refused one leaves none.
    if ((count > 0) != loaded.Is(TLoadSys::Loaded))
        __builtin_trap();
    for (qint64 i = 0; i < count; ++i) {
        const TQvGpibData rec = mon.Data(i);
        if (rec.Dat.size() != rec.Cnt.size() || qint64(rec.Dat.size()) != mon.GetCountJ(i))
            __builtin_trap();
        mon.PrnLogQuick(i);
        mon.PrnLogDetail(i);
        mon.PrnLogSpecial(i);
    }
    mon.ExeLogSimple();
    mon.ExeFormAsc();
    mon.ExeFormBin();
    mon.CalcCheckSum();

    // What was loaded must come back unchanged through the program's own file.
    if (count > 0) {
        mon.SaveSys(again);
        back.SetMyAds(mon.MyAdrs());
        if (!back.LoadSys(again) || back.GetCountI() != count)
            __builtin_trap();
        for (qint64 i = 0; i < count; ++i) {
            const TQvGpibData a = mon.Data(i);
            const TQvGpibData b = back.Data(i);
            if (a.Mode != b.Mode || a.TxEnb != b.TxEnb || !std::equal(a.Dat.begin(), a.Dat.end(), b.Dat.begin(), b.Dat.end())
                || !std::equal(a.Cnt.begin(), a.Cnt.end(), b.Cnt.begin(), b.Cnt.end()))
                __builtin_trap();
        }
    }
    return 0;
}
