// Every fuzz target includes this: the targets are there to run the
// code's asserts on every input, so a build that turns them off is refused
// here rather than fuzzing without them. The fuzz build keeps them on
// whatever its type (the TAVRIN_FUZZ branch of the top CMakeLists.txt).

#ifndef TAVRIN_FUZZ_ASSERTS_ON_H_
#define TAVRIN_FUZZ_ASSERTS_ON_H_

#ifdef NDEBUG
#error "the fuzz targets are built with asserts on: NDEBUG must not be defined"
#endif

#endif  // TAVRIN_FUZZ_ASSERTS_ON_H_
