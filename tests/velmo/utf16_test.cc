// The UTF-16 decoder: characters of every length, pairs, lone surrogates
// and an odd last byte, the same whatever pieces the text arrives in.

#include "velmo/utf16.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

std::string Decode(const std::string& bytes, bool bigEndian, const std::vector<size_t>& cuts) {
  velmo::Utf16Decoder_T decoder(bigEndian);
  std::string text;
  size_t at = 0;
  std::vector<size_t> ends = cuts;
  ends.push_back(bytes.size());
  for (size_t end : ends) {
    std::vector<char> out(velmo::Utf16Decoder_T::MostOut(end - at));
    const size_t n = decoder.Decode(reinterpret_cast<const unsigned char*>(bytes.data()) + at,
                                    end - at, out.data());
    text.append(out.data(), n);
    at = end;
  }
  char tail[velmo::Utf16Decoder_T::kMostFinish];
  text.append(tail, decoder.Finish(tail));
  return text;
}

// Units in little-endian order.
std::string Units(const std::vector<uint16_t>& units) {
  std::string bytes;
  for (uint16_t unit : units)
    bytes += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

TEST(Utf16Decoder_T, DecodesEveryKindOfUnit) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"one, two and three bytes", Units({'a', 0xE9, 0x20AC, 0xFFFF}),
       "a\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF"},
      {"a pair", Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {"the last pair", Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
      {"a high surrogate alone, then a character", Units({0xD800, 'b'}), r + "b"},
      {"two high surrogates, then a low one", Units({0xD800, 0xD801, 0xDC00}),
       r + "\xF0\x90\x90\x80"},
      {"a low surrogate alone", Units({0xDC00}), r},
      {"a high surrogate at the end", Units({'a', 0xD800}), "a" + r},
      {"an odd last byte", Units({'a'}) + "z", "a" + r},
      {"a high surrogate and an odd last byte", Units({0xD800}) + "z", r + r},
      {"NUL and U+FEFF are characters", Units({0, 0xFEFF}), std::string("\0\xEF\xBB\xBF", 4)},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, Decode(c.bytes, false, {})) << c.name;
    // Big-endian: each unit's bytes the other way round.
    std::string swapped = c.bytes;
    for (size_t i = 0; i + 1 < swapped.size(); i += 2)
      std::swap(swapped[i], swapped[i + 1]);
    EXPECT_EQ(c.text, Decode(swapped, true, {})) << c.name << " (big-endian)";
  }
}

// A text cut into pieces anywhere, between the bytes of a unit and the
// units of a pair included, decodes as the whole text does.
TEST(Utf16Decoder_T, PiecesDecodeAsTheWhole) {
  std::mt19937 random(16);
  const std::vector<uint16_t> kinds = {'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xD800, 0xDC00, 0x0A};
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint16_t> units;
    for (int i = 0; i < 12; ++i)
      units.push_back(kinds[random() % kinds.size()]);
    std::string bytes = Units(units);
    if (random() % 2 == 0)
      bytes += 'z';
    std::vector<size_t> cuts;
    for (size_t at = 1; at < bytes.size(); ++at) {
      if (random() % 3 == 0)
        cuts.push_back(at);
    }
    ASSERT_EQ(Decode(bytes, false, {}), Decode(bytes, false, cuts)) << round;
  }
}

}  // namespace
