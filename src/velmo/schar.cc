#include "velmo/schar.h"

#include <cstring>

#include "velmo/copy_short.h"
#include "velmo/none.h"

namespace velmo {

namespace {

// Storage for a text of `length` bytes and its terminator, word-padded
// (see schar.h): whole 8-byte words, the last one zeroed before the text
// is written into it. Short texts (most names) come from the pool, longer
// ones from the heap; the storage's size tells which when it is released.
char* NewText(size_t length) {
  const size_t bytes = (length + 8) & ~size_t{7};
  char* text = bytes <= kPoolMax ? static_cast<char*>(PoolAlloc(bytes)) : new char[bytes];
  memset(text + bytes - 8, 0, 8);
  return text;
}

void FreeText(char* text) {
  // Its storage ends with the word that holds its terminator.
  size_t bytes = 8;
  while (ZeroBytes(Load64(text + bytes - 8)) == 0)
    bytes += 8;
  if (bytes <= kPoolMax)
    PoolFree(text, bytes);
  else
    delete[] text;
}

// A new text holding `length` bytes of `text` and a terminator.
char* CopyOf(const char* text, size_t length) {
  char* copy = NewText(length);
  CopyShort(copy, text, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

sChar::sChar(const char* text) : str(NONE) {
  Set(text);
}

sChar::sChar(const char* text, size_t length) : str(CopyOf(text, length)) {}

sChar::~sChar() {
  if (str != NONE)
    FreeText(str);
}

void sChar::Set(const char* text) {
  if (str != NONE)
    FreeText(str);
  str = NONE;
  if (text != NONE)
    str = CopyOf(text, strlen(text));
}

void sChar::Add(const char* text) {
  if (text == NONE)
    return;
  if (str == NONE) {
    Set(text);
    return;
  }
  size_t oldLength = Padded().Length();
  size_t addLength = strlen(text);
  char* joined = NewText(oldLength + addLength);
  memcpy(joined, str, oldLength);
  memcpy(joined + oldLength, text, addLength + 1);
  FreeText(str);
  str = joined;
}

void TrimRight(char* buffer) {
  size_t end = strlen(buffer);
  bool sawLineFeed = false;
  while (end > 0) {
    char c = buffer[end - 1];
    if (c == '\n')
      sawLineFeed = true;
    else if (c != ' ')
      break;
    --end;
  }
  if (sawLineFeed)
    buffer[end++] = '\n';
  buffer[end] = '\0';
}

void TrimLeft(char* buffer) {
  size_t spaces = 0;
  while (buffer[spaces] == ' ')
    ++spaces;
  if (spaces > 0)
    memmove(buffer, buffer + spaces, strlen(buffer + spaces) + 1);
}

const char* CopyBytes(char* destination, const char* source, int32_t count) {
  if (count <= 0)
    return source;
  memcpy(destination, source, static_cast<size_t>(count));
  return source + count;
}

}  // namespace velmo
