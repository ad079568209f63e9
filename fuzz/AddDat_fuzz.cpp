// Arbitrary monitor data replies (64 bytes each) taken into the store through the link's AddDat,
// then every renderer and extraction over the records they made.
#include "TFuzzSupport.h"
#include "link/TQvMpusbapiDll_v001.h"
#include "link/TMainLinkHost_v001.h"
#include "link/TMainLink_v001.h"
#include "capture/TSharedCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TSilentUiServices ui;
    if (size < 1)
        return 0;
    // Built once: the name tables of a store cost more than an input.
    static TQvMpusbapiDll usb;
    static TSharedCapture capture;
    static TSilentLinkHost host;
    static TMainLink link(usb, capture, host);
    capture.Write()->Reset();
    // Byte 0: the own address (31 and above only clear the marking).
    capture.Write()->SetMyAds(data[0]);
    ++data;
    --size;
    for (size_t at = 0; at < size; at += TQvMpusbapiDll::kBufferSize) {
        for (int i = 0; i < TQvMpusbapiDll::kBufferSize; ++i)
            usb.SetDataRx(quint8(i), at + i < size ? data[at + i] : 0);
        const qint64 before = capture.Read()->GetCountI();
        link.AddDat();
        // One record per reply, never more bytes than a reply can hold.
        if (capture.Read()->GetCountI() != before + 1 || capture.Read()->GetCountJ(before) > 30)
            __builtin_trap();
    }
    for (qint64 i = 0; i < capture.Read()->GetCountI(); ++i) {
        capture.Read()->PrnLogDetail(i);
        capture.Read()->PrnLogSpecial(i);
    }
    capture.Write()->ExeLogSimple();
    capture.Write()->ExeFormAsc();
    capture.Write()->ExeFormBin();
    capture.Write()->ExeLastBlock();
    capture.Write()->CalcCheckSum();
    return 0;
}
