// StreamFile_T: a file written through a C stream, for the system halves
// of FileSystem_T (system_posix.cc, system_windows.cc): a file opened to be
// written directly, standard output, and the writes of a temporary file.

#ifndef VELMO_STREAM_FILE_H_
#define VELMO_STREAM_FILE_H_

#include <cstdio>

#include "velmo/file_system.h"

namespace velmo {
namespace sys {

class StreamFile_T final : public WritableFile_T {
 public:
  // Writes to `file`, which it closes when it `owns` it (standard output is
  // flushed only).
  // REQUIRES: `file` is open for writing.
  StreamFile_T(FILE* file, bool owns) : stream(file), owned(owns) {}
  ~StreamFile_T() override {
    if (stream != nullptr)
      Close();
  }

  bool Write(const char* data, size_t length) override {
    return fwrite(data, 1, length, stream) == length;
  }

  bool Flush() override { return fflush(stream) == 0 && ferror(stream) == 0; }

  bool Close() override {
    bool written = Flush();
    if (owned)
      written = fclose(stream) == 0 && written;
    stream = nullptr;
    return written;
  }

  // The stream, until Close(). REQUIRES: not closed.
  FILE* Stream() const { return stream; }

 private:
  FILE* stream;
  const bool owned;
};

}  // namespace sys
}  // namespace velmo

#endif  // VELMO_STREAM_FILE_H_
