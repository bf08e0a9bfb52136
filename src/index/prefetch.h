// The one way the index layer asks for memory ahead of its use.
//
// A walk of the model in name order follows one pointer after another, and
// in a large model each is a wait on memory: records were made in input
// order, net by net, so neighbours in a list lie far apart. Asking for the
// next records early keeps several loads in flight at once.

#ifndef TAVRIN_INDEX_PREFETCH_H_
#define TAVRIN_INDEX_PREFETCH_H_

// Asks for `record` and the cache line after it: a record, its name text
// and its list node were cut from the pool together and lie side by side.
// A compiler without the builtin, or a build with TAVRIN_PORTABLE, asks
// for nothing: the results are the same, only slower.
inline void PrefetchRecord(const void* record) {
#if (defined(__GNUC__) || defined(__clang__)) && !defined(TAVRIN_PORTABLE)
  __builtin_prefetch(record);
  __builtin_prefetch(static_cast<const char*>(record) + 64);
#else
  (void)record;
#endif
}

#endif  // TAVRIN_INDEX_PREFETCH_H_
