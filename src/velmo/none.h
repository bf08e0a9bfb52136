// The marker of an absent value.
//
// Texts, items, list elements, list links and record pointers that are absent
// hold the all-bits-set value rather than null, so that "absent" stays apart
// from a null pointer and from the empty text. NONE converts to any pointer
// type and compares equal only to that value.

#ifndef VELMO_NONE_H_
#define VELMO_NONE_H_

#include <cstdint>

namespace velmo {

struct None_T {
  template <typename T>
  operator T*() const {  // NOLINT: implicit by design
    return reinterpret_cast<T*>(~static_cast<std::uintptr_t>(0));
  }
};

// The one absent value, used throughout the library and the engine.
constexpr None_T NONE{};

template <typename T>
inline bool operator==(T* p, None_T) {
  return reinterpret_cast<std::uintptr_t>(p) == ~static_cast<std::uintptr_t>(0);
}
template <typename T>
inline bool operator==(None_T, T* p) {
  return p == None_T();
}
template <typename T>
inline bool operator!=(T* p, None_T) {
  return !(p == None_T());
}
template <typename T>
inline bool operator!=(None_T, T* p) {
  return !(p == None_T());
}

}  // namespace velmo

#endif  // VELMO_NONE_H_
