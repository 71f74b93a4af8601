#include "Engine/assets/image/detail/PngRows.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zel::png {
namespace {

inline uint8_t Paeth(int a, int b, int c) {
  int pa = std::abs(b - c);
  int pb = std::abs(a - c);
  int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

void UnfilterUp(const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi8(s, p));
  }
#endif
  for (; i < n; ++i) dst[i] = uint8_t(src[i] + prev[i]);
}

// Any pixel size; the fallback for 1 and 2 bytes per pixel and non-SSE2 builds.
bool UnfilterScalar(uint8_t filter, const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n, size_t bpp) {
  size_t first = bpp < n ? bpp : n;
  switch (filter) {
  case filterNone:
    if (dst != src) std::memcpy(dst, src, n);
    return true;
  case filterSub:
    for (size_t i = 0; i < first; ++i) dst[i] = src[i];
    for (size_t i = bpp; i < n; ++i) dst[i] = uint8_t(src[i] + dst[i - bpp]);
    return true;
  case filterUp:
    UnfilterUp(src, prev, dst, n);
    return true;
  case filterAverage:
    for (size_t i = 0; i < first; ++i) dst[i] = uint8_t(src[i] + (prev[i] >> 1));
    for (size_t i = bpp; i < n; ++i) dst[i] = uint8_t(src[i] + ((unsigned(dst[i - bpp]) + prev[i]) >> 1));
    return true;
  case filterPaeth:
    for (size_t i = 0; i < first; ++i) dst[i] = uint8_t(src[i] + prev[i]);
    for (size_t i = bpp; i < n; ++i) dst[i] = uint8_t(src[i] + Paeth(dst[i - bpp], prev[i], prev[i - bpp]));
    return true;
  default:
    return false;
  }
}

#if defined(__SSE2__)
// 3 and 4 bytes per pixel: one pixel per step in the low lanes of a register.
// Sub, Average and Paeth depend on the pixel to the left, so the work runs
// across a pixel's channels rather than across pixels.
template <unsigned Bpp>
inline __m128i LoadPixel(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, Bpp);
  return _mm_cvtsi32_si128(int(v));
}

template <unsigned Bpp>
inline void StorePixel(uint8_t* p, __m128i v) {
  uint32_t x = uint32_t(_mm_cvtsi128_si32(v));
  std::memcpy(p, &x, Bpp);
}

template <unsigned Bpp>
void UnfilterSubSse(const uint8_t* src, uint8_t* dst, size_t n) {
  __m128i a = _mm_setzero_si128();
  for (size_t i = 0; i < n; i += Bpp) {
    a = _mm_add_epi8(LoadPixel<Bpp>(src + i), a);
    StorePixel<Bpp>(dst + i, a);
  }
}

template <unsigned Bpp>
void UnfilterAverageSse(const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n) {
  const __m128i one = _mm_set1_epi8(1);
  __m128i a = _mm_setzero_si128();
  for (size_t i = 0; i < n; i += Bpp) {
    __m128i b = LoadPixel<Bpp>(prev + i);
    // avg_epu8 rounds up; take the carried-out low bit back to round down.
    __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
    a = _mm_add_epi8(LoadPixel<Bpp>(src + i), avg);
    StorePixel<Bpp>(dst + i, a);
  }
}

template <unsigned Bpp>
void UnfilterPaethSse(const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_set1_epi16(0xff);
  __m128i a = zero; // left, 16-bit lanes
  __m128i c = zero; // upper left
  for (size_t i = 0; i < n; i += Bpp) {
    __m128i b = _mm_unpacklo_epi8(LoadPixel<Bpp>(prev + i), zero);
    __m128i x = _mm_unpacklo_epi8(LoadPixel<Bpp>(src + i), zero);
    // p = a + b - c: |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |(b - c) + (a - c)|.
    __m128i bc = _mm_sub_epi16(b, c);
    __m128i ac = _mm_sub_epi16(a, c);
    __m128i sum = _mm_add_epi16(bc, ac);
    __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
    __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
    __m128i pc = _mm_max_epi16(sum, _mm_sub_epi16(zero, sum));
    __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    // Ties go to a, then b, then c.
    __m128i useA = _mm_cmpeq_epi16(pa, smallest);
    __m128i useB = _mm_cmpeq_epi16(pb, smallest);
    __m128i pred = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
    pred = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, pred));
    a = _mm_and_si128(_mm_add_epi16(x, pred), low);
    StorePixel<Bpp>(dst + i, _mm_packus_epi16(a, a));
    c = b;
  }
}

template <unsigned Bpp>
bool UnfilterSse(uint8_t filter, const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n) {
  switch (filter) {
  case filterSub: UnfilterSubSse<Bpp>(src, dst, n); return true;
  case filterAverage: UnfilterAverageSse<Bpp>(src, prev, dst, n); return true;
  case filterPaeth: UnfilterPaethSse<Bpp>(src, prev, dst, n); return true;
  default: return UnfilterScalar(filter, src, prev, dst, n, Bpp);
  }
}
#endif

} // namespace

bool UnfilterRow(uint8_t filter, const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t rowBytes,
                 unsigned bpp) {
#if defined(__SSE2__)
  if (bpp == 4) return UnfilterSse<4>(filter, src, prev, dst, rowBytes);
  if (bpp == 3) return UnfilterSse<3>(filter, src, prev, dst, rowBytes);
#endif
  return UnfilterScalar(filter, src, prev, dst, rowBytes, bpp);
}

void ExpandToRgba(const uint8_t* s, uint8_t* dst, size_t pixels, unsigned channels, size_t dstStep) {
  switch (channels) {
  case 1:
    for (size_t i = 0; i < pixels; ++i, dst += dstStep) {
      dst[0] = s[i];
      dst[1] = 0;
      dst[2] = 0;
      dst[3] = 255;
    }
    break;
  case 2:
    for (size_t i = 0; i < pixels; ++i, s += 2, dst += dstStep) {
      dst[0] = s[0];
      dst[1] = 0;
      dst[2] = 0;
      dst[3] = s[1];
    }
    break;
  case 3:
    for (size_t i = 0; i < pixels; ++i, s += 3, dst += dstStep) {
      dst[0] = s[0];
      dst[1] = s[1];
      dst[2] = s[2];
      dst[3] = 255;
    }
    break;
  default:
    if (dstStep == 4) {
      if (dst != s) std::memmove(dst, s, pixels * 4);
      break;
    }
    for (size_t i = 0; i < pixels; ++i, s += 4, dst += dstStep) std::memcpy(dst, s, 4);
    break;
  }
}

} // namespace zel::png
