// Text helpers of the run time: trimming blanks, letter case (ASCII letters
// only; code page 437 letters keep their case, as on DOS) and comparison
// without regard to case.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt {

// Blanks are spaces; trim_space() also takes tabs, for settings and
// environment texts typed by people.
std::string trim(std::string_view s);
std::string rtrim(std::string_view s);
std::string ltrim(std::string_view s);
inline std::string_view rtrim_view(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return s.substr(0, e);
}
inline std::string_view trim_view(std::string_view s) {
    s = rtrim_view(s);
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}
std::string_view trim_space(std::string_view s);

inline char upper_char(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char lower_char(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Equal without regard to the case of ASCII letters.
bool iequals(std::string_view a, std::string_view b);

// Where bytes stand in a text, many places at a time. byte_places64: bit k
// set when byte k of the 64 at p is c. pair_places48: bit i set when bytes
// i and i+1 at t are one of the two-byte pairs that `pairs` lists one after
// another, for the places i below size (at most 48); the bytes from size up
// to the next multiple of 16, and one more, are read too.
inline uint64_t byte_places64(const char* p, char c) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi8(c);
    uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        m |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, v)))) << (16 * k);
    }
    return m;
#else
    uint64_t m = 0;
    for (int k = 0; k < 64; ++k) m |= uint64_t(p[k] == c) << k;
    return m;
#endif
}

inline uint64_t pair_places48(const char* t, size_t size, std::string_view pairs) {
    uint64_t places = 0;
#if defined(__SSE2__)
    for (size_t j = 0; j < size; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + j + 1));
        __m128i hit = _mm_setzero_si128();
        for (size_t k = 0; k + 1 < pairs.size(); k += 2)
            hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(pairs[k])),
                                                  _mm_cmpeq_epi8(b, _mm_set1_epi8(pairs[k + 1]))));
        places |= uint64_t(uint32_t(_mm_movemask_epi8(hit))) << j;
    }
    if (size < 64) places &= (uint64_t(1) << size) - 1;
#else
    for (size_t i = 0; i < size; ++i)
        for (size_t k = 0; k + 1 < pairs.size(); k += 2)
            if (t[i] == pairs[k] && t[i + 1] == pairs[k + 1]) places |= uint64_t(1) << i;
#endif
    return places;
}

}  // namespace rt
