// The scan of a line for the bytes that end a plain run of text, sixteen
// bytes at a time: the record reader's one loop over every byte of the
// input. With SSE2 the sixteen bytes are compared at once; elsewhere, or
// built with TAVRIN_PORTABLE, a loop over the reading's byte classes gives
// the stops the split acts on. Both are built where SSE2 is, and a test
// holds them to the same stops.

#ifndef VELMO_STOP_SCAN_H_
#define VELMO_STOP_SCAN_H_

#include <cstdint>

#if defined(__SSE2__) && !defined(TAVRIN_PORTABLE)
#include <emmintrin.h>
#define VELMO_SSE2 1
#else
#define VELMO_SSE2 0
#endif

namespace velmo {

// What the split makes of a byte: part of an item's text, a comma, a
// quote, or a byte to clean first (a control byte, 0x7F, a byte above 0x7F
// in the Shift-JIS reading; the terminator too, which ends the line).
enum ByteClass : uint8_t { kText, kComma, kQuote, kClean };

// The bytes among the 16 at `p` that end a plain run of text, one bit
// each, by `classes` (a ByteClass for each byte value): in `commas` the
// commas; in `others` the quotes and the bytes to clean. REQUIRES: 16
// readable bytes at `p`.
inline void FindStopsByClass(const char* p, const uint8_t* classes, uint32_t* commas,
                             uint32_t* others) {
  *commas = 0;
  *others = 0;
  for (int i = 0; i < 16; ++i) {
    const uint8_t kind = classes[static_cast<unsigned char>(p[i])];
    *commas |= static_cast<uint32_t>(kind == kComma) << i;
    *others |= static_cast<uint32_t>(kind != kText && kind != kComma) << i;
  }
}

// The same stops as FindStopsByClass, and in `others` also the bytes above
// 0x7F of a reading that takes them as text (its caller looks at a stop's
// class): the scan the reader uses.
inline void FindStops(const char* p, const uint8_t* classes, uint32_t* commas, uint32_t* others) {
#if VELMO_SSE2
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // As signed bytes, those above 0x7F are below 0x20 too.
  const __m128i low = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
  const __m128i erase = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F));
  const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
  (void)classes;
  *commas = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(','))));
  *others = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, erase), quote)));
#else
  FindStopsByClass(p, classes, commas, others);
#endif
}

}  // namespace velmo

#endif  // VELMO_STOP_SCAN_H_
