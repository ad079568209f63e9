#pragma once
// Hexadecimal digits of many bytes at once, for the writers of the system data file: a journal
// writes the digits of every byte and every time of a run.
#if defined(__SSE2__)
#include <emmintrin.h>

// The two uppercase digits of each of the low eight bytes of `bytes`, high digit first: sixteen
// characters.
inline __m128i HexDigits(__m128i bytes)
{
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
    const __m128i low = _mm_and_si128(bytes, _mm_set1_epi8(0x0F));
    const __m128i values = _mm_unpacklo_epi8(high, low);
    // 'A' comes 8 after '9' + 1.
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(values, _mm_set1_epi8(9)), _mm_set1_epi8('A' - '9' - 1));
    return _mm_add_epi8(_mm_add_epi8(values, _mm_set1_epi8('0')), letters);
}
#endif
