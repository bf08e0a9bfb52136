// An element of a name-ordered list for the list tests: like the engine's
// records, its first field points to the sChar holding its name.

#ifndef TAVRIN_TESTS_VELMO_NAMED_H_
#define TAVRIN_TESTS_VELMO_NAMED_H_

#include "velmo/schar.h"

struct Named {
  velmo::sChar* name;
  explicit Named(const char* text) : name(new velmo::sChar(text)) {}
  ~Named() { delete name; }
  Named(const Named&) = delete;
  Named& operator=(const Named&) = delete;
};

#endif  // TAVRIN_TESTS_VELMO_NAMED_H_
