// The reader's scan for stops: the compared form (SSE2, where the build
// has it) and the loop over the byte classes find the same stops.

#include "velmo/stop_scan.h"

#include <random>

#include "gtest/gtest.h"
#include "velmo/csv_inf.h"

namespace {

// On the reader's own classes of both readings, the two differ only in the
// bytes above 0x7F that a reading takes as text: the compared form stops at
// them as well, and the split passes over them by their class.
TEST(StopScan, BothFormsFindTheSameStops) {
  const uint8_t* shiftJis = velmo::SplitClasses(false);
  const uint8_t* utf8 = velmo::SplitClasses(true);
  std::mt19937 random(5);
  const char alphabet[] = {',', '"', 'a', ' ', '\t', '\0', '\x7F', '\x80', '\xFF', '\x82', '\x1F', '~'};
  char block[16];
  for (int round = 0; round < 200000; ++round) {
    for (char& c : block)
      c = round % 2 == 0 ? alphabet[random() % sizeof alphabet] : static_cast<char>(random());
    for (const uint8_t* classes : {shiftJis, utf8}) {
      uint32_t commas, others, classCommas, classOthers;
      velmo::FindStops(block, classes, &commas, &others);
      velmo::FindStopsByClass(block, classes, &classCommas, &classOthers);
      uint32_t highText = 0;
      for (int i = 0; i < 16; ++i) {
        const unsigned char c = static_cast<unsigned char>(block[i]);
        if (c >= 0x80 && classes[c] == velmo::kText)
          highText |= 1u << i;
      }
      ASSERT_EQ(classCommas, commas) << round;
      ASSERT_EQ(classOthers, others & ~(VELMO_SSE2 ? highText : 0u)) << round;
      ASSERT_EQ(0u, classOthers & highText) << round;
    }
  }
}

}  // namespace
