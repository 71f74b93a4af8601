// Scanline filter reversal (scalar, and SSE2 for 3 and 4 bytes per pixel)
// and RGBA expansion.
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
  for (; i < n; ++i)
    dst[i] = uint8_t(src[i] + prev[i]);
}

// Any pixel size; the fallback for 1 and 2 bytes per pixel and non-SSE2 builds.
bool UnfilterScalar(uint8_t filter, const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n, size_t bpp) {
  size_t first = bpp < n ? bpp : n;
  switch (filter) {
  case filterNone:
    if (dst != src) std::memcpy(dst, src, n);
    return true;
  case filterSub:
    for (size_t i = 0; i < first; ++i)
      dst[i] = src[i];
    for (size_t i = bpp; i < n; ++i)
      dst[i] = uint8_t(src[i] + dst[i - bpp]);
    return true;
  case filterUp:
    UnfilterUp(src, prev, dst, n);
    return true;
  case filterAverage:
    for (size_t i = 0; i < first; ++i)
      dst[i] = uint8_t(src[i] + (prev[i] >> 1));
    for (size_t i = bpp; i < n; ++i)
      dst[i] = uint8_t(src[i] + ((unsigned(dst[i - bpp]) + prev[i]) >> 1));
    return true;
  case filterPaeth:
    for (size_t i = 0; i < first; ++i)
      dst[i] = uint8_t(src[i] + prev[i]);
    for (size_t i = bpp; i < n; ++i)
      dst[i] = uint8_t(src[i] + Paeth(dst[i - bpp], prev[i], prev[i - bpp]));
    return true;
  default:
    return false;
  }
}

#if defined(__SSE2__)
// 3 and 4 bytes per pixel: one pixel per step in the low lanes of a register.
// Sub, Average and Paeth depend on the pixel to the left, so the work runs
// across a pixel's channels rather than across pixels.
template <unsigned Bpp> inline __m128i LoadPixel(const uint8_t* p) {
  uint32_t v;
  if constexpr (Bpp == 4) {
    std::memcpy(&v, p, 4);
  } else {
    // Built in a register: a 3-byte copy into a zeroed stack word stalls on
    // store forwarding.
    uint16_t low;
    std::memcpy(&low, p, 2);
    v = uint32_t(low) | uint32_t(p[2]) << 16;
  }
  return _mm_cvtsi32_si128(int(v));
}

template <unsigned Bpp> inline void StorePixel(uint8_t* p, __m128i v) {
  uint32_t x = uint32_t(_mm_cvtsi128_si32(v));
  std::memcpy(p, &x, Bpp);
}

template <unsigned Bpp> void UnfilterSubSse(const uint8_t* src, uint8_t* dst, size_t n) {
  __m128i a = _mm_setzero_si128();
  for (size_t i = 0; i < n; i += Bpp) {
    a = _mm_add_epi8(LoadPixel<Bpp>(src + i), a);
    StorePixel<Bpp>(dst + i, a);
  }
}

template <unsigned Bpp> void UnfilterAverageSse(const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n) {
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

// One Paeth step on 16-bit lanes: x the filtered bytes, b the bytes above;
// a (the result to the left) and c (upper left) carry from step to step.
// Only a comes from the previous step, so everything without it is worked
// out first and the three candidate results are formed before the choice:
// the chain from one pixel to the next stays short.
struct PaethState {
  __m128i a = _mm_setzero_si128();
  __m128i c = _mm_setzero_si128();

  inline __m128i Step(__m128i x, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0xff);
    // p = a + b - c: |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |(a - c) + (b - c)|.
    __m128i e = _mm_sub_epi16(b, c);
    __m128i pa = _mm_max_epi16(e, _mm_sub_epi16(zero, e));
    __m128i rb = _mm_and_si128(_mm_add_epi16(x, b), low);
    __m128i rc = _mm_and_si128(_mm_add_epi16(x, c), low);
    __m128i ce = _mm_sub_epi16(c, e);
    __m128i d = _mm_sub_epi16(a, c);
    __m128i nd = _mm_sub_epi16(c, a);
    __m128i s = _mm_add_epi16(d, e);
    __m128i ns = _mm_sub_epi16(ce, a); // -(d + e)
    __m128i ra = _mm_and_si128(_mm_add_epi16(x, a), low);
    __m128i pb = _mm_max_epi16(d, nd);
    __m128i pc = _mm_max_epi16(s, ns);
    // a when pa <= pb and pa <= pc, else b when pb <= pc, else c.
    __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    __m128i rbc = _mm_xor_si128(rb, _mm_and_si128(_mm_xor_si128(rb, rc), _mm_cmpgt_epi16(pb, pc)));
    a = _mm_xor_si128(ra, _mm_and_si128(_mm_xor_si128(ra, rbc), notA));
    c = b;
    return a;
  }
};

template <unsigned Bpp> inline __m128i LoadWide(const uint8_t* p) {
  return _mm_unpacklo_epi8(LoadPixel<Bpp>(p), _mm_setzero_si128());
}

template <unsigned Bpp> void UnfilterPaethSse(const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n) {
  PaethState state;
  for (size_t i = 0; i < n; i += Bpp) {
    __m128i a = state.Step(LoadWide<Bpp>(src + i), LoadWide<Bpp>(prev + i));
    StorePixel<Bpp>(dst + i, _mm_packus_epi16(a, a));
  }
}

// Two Paeth rows at once: the low half of each register works on pixel k of
// the first row, the high half on pixel k - 1 of the second, whose upper
// neighbours (first-row pixels k - 1 and k - 2) are the results of the two
// steps before. Twice the pixels for the same instructions and chain.
template <unsigned Bpp>
void UnfilterPaethPairSse(const uint8_t* src0, const uint8_t* src1, const uint8_t* prev, uint8_t* dst0, uint8_t* dst1,
                          size_t n) {
  PaethState state;
  // Step 0: first-row pixel 0 only; the second-row half stays zero, which is
  // what its left and upper-left neighbours must be at its first pixel.
  __m128i a = state.Step(LoadWide<Bpp>(src0), LoadWide<Bpp>(prev));
  StorePixel<Bpp>(dst0, _mm_packus_epi16(a, a));
  for (size_t i = Bpp; i < n; i += Bpp) {
    __m128i x = _mm_unpacklo_epi64(LoadWide<Bpp>(src0 + i), LoadWide<Bpp>(src1 + i - Bpp));
    __m128i b = _mm_unpacklo_epi64(LoadWide<Bpp>(prev + i), a);
    a = state.Step(x, b);
    __m128i packed = _mm_packus_epi16(a, a);
    StorePixel<Bpp>(dst0 + i, packed);
    StorePixel<Bpp>(dst1 + i - Bpp, _mm_srli_epi64(packed, 32));
  }
  // Last step: the second row's last pixel only.
  __m128i x = _mm_unpacklo_epi64(_mm_setzero_si128(), LoadWide<Bpp>(src1 + n - Bpp));
  __m128i b = _mm_unpacklo_epi64(_mm_setzero_si128(), a);
  a = state.Step(x, b);
  StorePixel<Bpp>(dst1 + n - Bpp, _mm_srli_epi64(_mm_packus_epi16(a, a), 32));
}

template <unsigned Bpp>
bool UnfilterSse(uint8_t filter, const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t n) {
  switch (filter) {
  case filterSub:
    UnfilterSubSse<Bpp>(src, dst, n);
    return true;
  case filterAverage:
    UnfilterAverageSse<Bpp>(src, prev, dst, n);
    return true;
  case filterPaeth:
    UnfilterPaethSse<Bpp>(src, prev, dst, n);
    return true;
  default:
    return UnfilterScalar(filter, src, prev, dst, n, Bpp);
  }
}
#endif

} // namespace

bool UnfilterRowPair(const uint8_t* src0, const uint8_t* src1, const uint8_t* prev, uint8_t* dst0, uint8_t* dst1,
                     size_t rowBytes, unsigned bpp) {
#if defined(__SSE2__)
  if (src0[0] == filterPaeth && src1[0] == filterPaeth && rowBytes > 0) {
    if (bpp == 4) {
      UnfilterPaethPairSse<4>(src0 + 1, src1 + 1, prev, dst0, dst1, rowBytes);
      return true;
    }
    if (bpp == 3) {
      UnfilterPaethPairSse<3>(src0 + 1, src1 + 1, prev, dst0, dst1, rowBytes);
      return true;
    }
  }
#endif
  return UnfilterRow(src0[0], src0 + 1, prev, dst0, rowBytes, bpp) &&
         UnfilterRow(src1[0], src1 + 1, dst0, dst1, rowBytes, bpp);
}

bool UnfilterRow(uint8_t filter, const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t rowBytes, unsigned bpp) {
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
    for (size_t i = 0; i < pixels; ++i, s += 4, dst += dstStep)
      std::memcpy(dst, s, 4);
    break;
  }
}

} // namespace zel::png
