/*
 * Decode joins bytes into 16-bit units, Take turns units into characters, and Put writes each
 * character as UTF-8. Up to one odd byte and one high surrogate wait in the object between calls,
 * so a decoder serves a single text whose pieces arrive in order. Finish comes last and flushes
 * what still waits; ReadFrom makes that call itself when the stream gives no more.
 */
#include "velmo/utf16.h"

namespace velmo {

namespace {

const uint32_t kReplacement = 0xFFFD;

bool IsHigh(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

// Writes `character` (not a surrogate) as UTF-8.
char* Utf16Decoder_T::Put(uint32_t character, char* out) {
  if (character < 0x80) {
    *out++ = static_cast<char>(character);
  } else if (character < 0x800) {
    *out++ = static_cast<char>(0xC0 | character >> 6);
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    *out++ = static_cast<char>(0xE0 | character >> 12);
    *out++ = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | character >> 18);
    *out++ = static_cast<char>(0x80 | (character >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  }
  return out;
}

// One unit: a pair's first is kept until the next shows whether it pairs.
char* Utf16Decoder_T::Take(uint32_t unit, char* out) {
  if (highSurrogate != 0) {
    const uint32_t high = highSurrogate;
    highSurrogate = 0;
    // For D83D then DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (IsLow(unit))
      return Put(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
    // The kept unit found no partner, but the current one is still to be handled below, so one
    // call can write two characters.
    out = Put(kReplacement, out);
  }
  if (IsHigh(unit)) {
    highSurrogate = unit;
    return out;
  }
  return Put(IsLow(unit) ? kReplacement : unit, out);
}

size_t Utf16Decoder_T::Decode(const unsigned char* in, size_t count, char* out) {
  char* const start = out;
  size_t at = 0;
  // An empty piece must leave the kept byte waiting.
  if (haveByte && count > 0) {
    haveByte = false;
    const unsigned char second = in[at++];
    out = Take(bigEndian ? uint32_t{byte} << 8 | second : uint32_t{second} << 8 | byte, out);
  }
  // Written as at + 1 < count because count - 1 would wrap around for a count of 0.
  for (; at + 1 < count; at += 2) {
    const uint32_t unit = bigEndian ? uint32_t{in[at]} << 8 | in[at + 1]
                                    : uint32_t{in[at + 1]} << 8 | in[at];
    out = Take(unit, out);
  }
  if (at < count) {
    haveByte = true;
    byte = in[at];
  }
  return static_cast<size_t>(out - start);
}

size_t Utf16Decoder_T::ReadFrom(FILE* stream, unsigned char* raw, size_t rawBytes, char* out) {
  for (;;) {
    const size_t got = fread(raw, 1, rawBytes, stream);
    // fread gives 0 for a read error too; the caller tells the two apart with ferror.
    if (got == 0) {
      if (finished)
        return 0;
      finished = true;
      return Finish(out);
    }
    const size_t written = Decode(raw, got, out);
    if (written > 0)
      return written;
  }
}

size_t Utf16Decoder_T::Finish(char* out) {
  char* const start = out;
  if (highSurrogate != 0) {
    highSurrogate = 0;
    out = Put(kReplacement, out);
  }
  if (haveByte) {
    haveByte = false;
    out = Put(kReplacement, out);
  }
  return static_cast<size_t>(out - start);
}

}  // namespace velmo
