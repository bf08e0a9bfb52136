#include "line_buffer.h"

#include <cstring>

#include "velmo/large_alloc.h"

namespace {

const size_t kStartCapacity = 64;

// The text of every buffer that holds no storage yet.
char kEmpty[1] = "";

// The bytes that end a name's plain run: a comma, a quote, the terminator.
struct StopBytes {
  bool at[256];
};

constexpr StopBytes MakeStopBytes() {
  StopBytes stops{};
  stops.at[static_cast<unsigned char>(',')] = true;
  stops.at[static_cast<unsigned char>('"')] = true;
  stops.at[0] = true;
  return stops;
}

constexpr StopBytes kStops = MakeStopBytes();

}  // namespace

size_t PlainLength(const char* name) {
  size_t size = 0;
  while (!kStops.at[static_cast<unsigned char>(name[size])])
    ++size;
  return name[size] == '\0' ? size : SIZE_MAX;
}

bool NeedsQuotes(const char* name) {
  return PlainLength(name) == SIZE_MAX;
}

LineBuffer_T::LineBuffer_T() : text(kEmpty), length(0), capacity(0) {}

LineBuffer_T::LineBuffer_T(LineBuffer_T&& other) noexcept
    : text(other.text), length(other.length), capacity(other.capacity) {
  other.text = kEmpty;
  other.length = 0;
  other.capacity = 0;
}

LineBuffer_T::~LineBuffer_T() {
  if (capacity > 0)
    velmo::LargeFree(text, capacity);
}

void LineBuffer_T::Clear() {
  length = 0;
}

void LineBuffer_T::Grow(size_t more) {
  size_t grown = capacity > 0 ? capacity : kStartCapacity;
  while (length + more + kRoom > grown)
    grown *= 2;
  // A listing's texts reach megabytes: they may take huge pages (the
  // capacity is a power of two, which the large blocks suit).
  char* bigger = static_cast<char*>(velmo::LargeAlloc(grown));
  memcpy(bigger, text, length);
  if (capacity > 0)
    velmo::LargeFree(text, capacity);
  text = bigger;
  capacity = grown;
}

void LineBuffer_T::Add(const char* bytes) {
  Add(bytes, strlen(bytes));
}

void LineBuffer_T::AddEscaped(const char* name) {
  for (const char* p = name; *p != '\0'; ++p) {
    const char* quote = strchr(p, '"');
    if (quote == nullptr) {
      Add(p);
      return;
    }
    Add(p, static_cast<size_t>(quote - p) + 1);
    Add("\"", 1);
    p = quote;
  }
}

void LineBuffer_T::AddField(const char* name) {
  // Measure and look for the two special bytes in one pass.
  size_t size = PlainLength(name);
  if (size != SIZE_MAX) {
    Add(name, size);
    return;
  }
  Add("\"", 1);
  AddEscaped(name);
  Add("\"", 1);
}

void LineBuffer_T::AddField(const char* first, char separator,
                            const char* second) {
  size_t firstSize = PlainLength(first);
  size_t secondSize = firstSize == SIZE_MAX ? SIZE_MAX : PlainLength(second);
  if (secondSize != SIZE_MAX) {
    Add(first, firstSize);
    Add(&separator, 1);
    Add(second, secondSize);
    return;
  }
  Add("\"", 1);
  AddEscaped(first);
  Add(&separator, 1);
  AddEscaped(second);
  Add("\"", 1);
}
