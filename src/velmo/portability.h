// What the compiler and the target tell of themselves, gathered in one
// place of the system layer, so that no other file tests for a system:
// the byte order of the target.

#ifndef VELMO_PORTABILITY_H_
#define VELMO_PORTABILITY_H_

// VELMO_LITTLE_ENDIAN: 1 when the lowest byte of a word comes first in
// memory, 0 when it does not; undefined when nothing tells.
#if defined(__BYTE_ORDER__)
#define VELMO_LITTLE_ENDIAN (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
#elif defined(_WIN32)
// Every processor Windows runs on keeps words little-endian.
#define VELMO_LITTLE_ENDIAN 1
#endif

#endif  // VELMO_PORTABILITY_H_
