/*
 * Turns Shift-JIS bytes into UTF-8, appended to the caller's string. AppendUtf8 walks the bytes
 * and passes each double-byte pair through CodePointOf to AppendUtf8Of. CodePointOf fills a table
 * that later calls on the same object reuse.
 */
#include "velmo/cp932_text.h"

#include <cassert>

#include "velmo/jis_inf.h"

namespace velmo {

namespace {

// The pairs, numbered densely: the first bytes 0x81-0x9F and 0xE0-0xEF, the
// second bytes 0x40-0xFC.
const size_t kSeconds = 0xFC - 0x40 + 1;
const size_t kPairs = (0x9F - 0x81 + 1 + 0xEF - 0xE0 + 1) * kSeconds;

// The second block of first bytes follows the first without a gap: 0xE0 0x40 gives 31 * 189 =
// 5859, and 0xEF 0xFC the last slot, 8882.
size_t PairIndex(unsigned char first, unsigned char second) {
  const size_t lead = first <= 0x9F ? first - 0x81 : first - 0xE0 + (0x9F - 0x81 + 1);
  return lead * kSeconds + (second - 0x40);
}

const uint32_t kReplacement = 0xFFFD;

}  // namespace

void AppendUtf8Of(uint32_t c, std::string* out) {
  assert(c < 0x110000);
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | c >> 6));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | c >> 12));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | c >> 18));
    out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

uint32_t Cp932Text_T::CodePointOf(unsigned char first, unsigned char second) {
  assert(JisInf_T::IsFirstByte(first) && JisInf_T::IsSecondByte(second));
  // Made at the first pair, so ASCII names alone cost no table or converter.
  if (known.empty()) {
    known.assign(kPairs, 0);
    system.reset(new sys::CodePage932_T());
  }
  // A reference, so the answer is stored in the table; failures are kept as U+FFFD, since 0 would
  // be asked again.
  uint32_t& c = known[PairIndex(first, second)];
  if (c == 0) {
    c = system->Decode(first, second);
    // A code point the system gives that UTF-8 cannot hold is no character.
    if (c == 0 || c >= 0x110000 || (c >= 0xD800 && c < 0xE000))
      c = kReplacement;
  }
  return c;
}

void Cp932Text_T::AppendUtf8(const char* text, size_t length, std::string* utf8) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      utf8->push_back(static_cast<char>(c));
      continue;
    }
    // The length test comes first, so a first byte ending the text reads nothing past it.
    if (i + 1 < length && JisInf_T::IsFirstByte(c) &&
        JisInf_T::IsSecondByte(static_cast<unsigned char>(text[i + 1]))) {
      AppendUtf8Of(CodePointOf(c, static_cast<unsigned char>(text[i + 1])), utf8);
      ++i;
      continue;
    }
    AppendUtf8Of(kReplacement, utf8);
  }
}

}  // namespace velmo
