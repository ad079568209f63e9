#pragma once
// Memory that is about to be written whole: its pages are mapped in one request instead of one page
// fault each on the first write. Worth it for the capture store's large blocks, which loading a
// large capture fills at hundreds of megabytes per second.
#include <cstddef>

// A hint only: where the system cannot do it, the pages come on first write as usual.
void PrefaultForWriting(void* memory, std::size_t bytes);
