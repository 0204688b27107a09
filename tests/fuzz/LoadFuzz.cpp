// libFuzzer target: the loader alone. Any byte image through LoadSong under
// ASan and UBSan, then the song model's promises checked.
#include "tests/fuzz/CheckedLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xmfuzz::CheckedLoad(data, size);
    return 0;
}
