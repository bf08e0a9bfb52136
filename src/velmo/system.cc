// The part of the system interface that is the same on every system (see
// system.h): the free functions that ask the running system's files.

#include "velmo/system.h"

namespace velmo {
namespace sys {

FileId_T IdOfPath(const char* path) {
  return FileSystem_T::Default()->IdOfPath(path);
}

FileId_T IdOfStandardInput() {
  return FileSystem_T::Default()->IdOfStandardInput();
}

FileId_T IdOfStandardOutput() {
  return FileSystem_T::Default()->IdOfStandardOutput();
}

bool NamesStandardOutput(const char* path) {
  return FileSystem_T::Default()->NamesStandardOutput(path);
}

FILE* OpenToRead(const char* path) {
  return FileSystem_T::Default()->OpenToRead(path);
}

FILE* OpenOutputToRead(const char* path, bool* regular) {
  return FileSystem_T::Default()->OpenOutputToRead(path, regular);
}

}  // namespace sys
}  // namespace velmo
