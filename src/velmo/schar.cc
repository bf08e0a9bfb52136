#include "velmo/schar.h"

#include <cstring>

#include "velmo/copy_short.h"
#include "velmo/none.h"

namespace velmo {

namespace {

// Storage from `pool` for a text of `length` bytes and its terminator,
// word-padded (see schar.h): whole 8-byte words, the last one zeroed before
// the text is written into it. Texts up to kPoolMax bytes come from the
// pool's slabs, longer ones are blocks of their own; the storage's size
// tells which when it is released.
char* NewText(Pool_T* pool, size_t length) {
  const size_t bytes = (length + 8) & ~size_t{7};
  char* text = static_cast<char*>(bytes <= kPoolMax ? pool->Alloc(bytes) : pool->AllocLarge(bytes));
  memset(text + bytes - 8, 0, 8);
  return text;
}

void FreeText(Pool_T* pool, char* text) {
  // Its storage ends with the word that holds its terminator.
  size_t bytes = 8;
  while (ZeroBytes(Load64(text + bytes - 8)) == 0)
    bytes += 8;
  if (bytes <= kPoolMax)
    pool->Free(text, bytes);
  else
    pool->FreeLarge(text);
}

}  // namespace

sChar::sChar(const char* text) : str(NONE) {
  held.pool = &sharedPool;
  if (text != NONE)
    Store(&sharedPool, text, strlen(text));
}

sChar::sChar(const char* text, size_t length) : str(NONE) {
  Store(&sharedPool, text, length);
}

sChar::sChar(Pool_T* pool, const char* text, size_t length) : str(NONE) {
  Store(pool, text, length);
}

sChar::~sChar() {
  Release();
}

// Copies the `length` bytes of `text` into the object, or into new storage
// of `pool` when they do not fit. REQUIRES: the string holds no text.
void sChar::Store(Pool_T* pool, const char* text, size_t length) {
  assert(str == NONE);
  if (length <= kHeldBytes) {
    // The text and its zero padding in one word.
    const uint64_t word = LoadUpTo8(text, length);
    memcpy(held.text, &word, sizeof word);
    str = held.text;
    return;
  }
  held.pool = pool;
  str = NewText(pool, length);
  CopyShort(str, text, length);
  str[length] = '\0';
}

// Frees a text of storage of its own; the string is then absent, its pool
// that of the shared storage unless it was the longer text's.
void sChar::Release() {
  if (str == NONE)
    return;
  if (Holds())
    held.pool = &sharedPool;
  else
    FreeText(held.pool, str);
  str = NONE;
}

void sChar::Set(const char* text) {
  assert(Holds() || held.pool == &sharedPool);
  Release();
  if (text != NONE)
    Store(held.pool, text, strlen(text));
}

void sChar::Add(const char* text) {
  assert(str == NONE || Holds() || held.pool == &sharedPool);
  if (text == NONE)
    return;
  if (str == NONE) {
    Set(text);
    return;
  }
  const size_t oldLength = Padded().Length();
  const size_t addLength = strlen(text);
  if (oldLength + addLength <= kHeldBytes) {
    // Both fit in the object: the old text is there already.
    memcpy(held.text + oldLength, text, addLength);
    return;
  }
  char* joined = NewText(&sharedPool, oldLength + addLength);
  memcpy(joined, str, oldLength);
  memcpy(joined + oldLength, text, addLength + 1);
  if (!Holds())
    FreeText(held.pool, str);
  held.pool = &sharedPool;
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
