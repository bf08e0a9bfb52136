// The reader's scan for stops: the compared form (SSE2, where the build
// has it) and the loop over the byte classes find the same stops.

#include "velmo/stop_scan.h"

#include <random>

#include "gtest/gtest.h"

namespace {

// The classes of a reading, as the reader makes them.
struct Classes {
  uint8_t of[256];
  explicit Classes(bool utf8) {
    for (int c = 0; c < 256; ++c) {
      if (c == ',')
        of[c] = velmo::kComma;
      else if (c == '"')
        of[c] = velmo::kQuote;
      else if ((c >= 0x20 && c <= 0x7E) || (utf8 && c >= 0x80))
        of[c] = velmo::kText;
      else
        of[c] = velmo::kClean;
    }
  }
};

// The two differ only in the bytes above 0x7F that a reading takes as
// text: the compared form stops at them as well, and the split passes
// over them by their class.
TEST(StopScan, BothFormsFindTheSameStops) {
  const Classes shiftJis(false);
  const Classes utf8(true);
  std::mt19937 random(5);
  const char alphabet[] = {',', '"', 'a', ' ', '\t', '\0', '\x7F', '\x80', '\xFF', '\x82', '\x1F', '~'};
  char block[16];
  for (int round = 0; round < 200000; ++round) {
    for (char& c : block)
      c = round % 2 == 0 ? alphabet[random() % sizeof alphabet] : static_cast<char>(random());
    for (const Classes* classes : {&shiftJis, &utf8}) {
      uint32_t commas, others, classCommas, classOthers;
      velmo::FindStops(block, classes->of, &commas, &others);
      velmo::FindStopsByClass(block, classes->of, &classCommas, &classOthers);
      uint32_t highText = 0;
      for (int i = 0; i < 16; ++i) {
        const unsigned char c = static_cast<unsigned char>(block[i]);
        if (c >= 0x80 && classes->of[c] == velmo::kText)
          highText |= 1u << i;
      }
      ASSERT_EQ(classCommas, commas) << round;
      ASSERT_EQ(classOthers, others & ~(VELMO_SSE2 ? highText : 0u)) << round;
      ASSERT_EQ(0u, classOthers & highText) << round;
    }
  }
}

}  // namespace
