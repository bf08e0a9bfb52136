// The part of the system interface that is the same on every system (see
// system.h): what an output file does before and after its system half.

#include "velmo/system.h"

#include <cassert>
#include <cstdio>

namespace velmo {
namespace sys {

OutputFile_T::OutputFile_T() : stream(nullptr), ownsStream(false), replacement(nullptr) {}

OutputFile_T::~OutputFile_T() {
  Discard();
}

FILE* OutputFile_T::Stream() const {
  assert(IsOpen());
  return stream;
}

bool OutputFile_T::Open(const char* path) {
  assert(stream == nullptr && replacement == nullptr);
  if (NamesStandardOutput(path)) {
    stream = stdout;
    ownsStream = false;
    return true;
  }
  return OpenPath(path);
}

void OutputFile_T::Discard() {
  if (stream != nullptr && ownsStream)
    fclose(stream);
  else if (stream != nullptr)
    fflush(stream);
  stream = nullptr;
  if (replacement != nullptr)
    ForgetTemporary();
}

}  // namespace sys
}  // namespace velmo
