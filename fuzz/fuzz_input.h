// The fuzz targets hand their bytes to code that reads a named file. One
// memory file serves every input: it is refilled for each run and read back
// through its /proc path, which opens a fresh stream at offset 0.

#ifndef TAVRIN_FUZZ_FUZZ_INPUT_H_
#define TAVRIN_FUZZ_FUZZ_INPUT_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

class FuzzInput {
 public:
  FuzzInput() : fd(memfd_create("fuzz_input", 0)) {
    if (fd < 0) {
      perror("memfd_create");
      abort();
    }
    snprintf(pathText, sizeof pathText, "/proc/self/fd/%d", fd);
  }

  // Replaces the file's contents by `size` bytes at `data`.
  void Fill(const uint8_t* data, size_t size) {
    if (ftruncate(fd, 0) != 0) {
      perror("ftruncate");
      abort();
    }
    size_t done = 0;
    while (done < size) {
      ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) {
        perror("pwrite");
        abort();
      }
      done += static_cast<size_t>(n);
    }
  }

  const char* path() const { return pathText; }

 private:
  int fd;
  char pathText[64];
};

// Sends standard output to /dev/null: the reader prints a report for every
// bad item, and libFuzzer's own messages go to standard error.
inline void SilenceStdout() {
  if (freopen("/dev/null", "w", stdout) == nullptr) {
    perror("freopen");
    abort();
  }
}

// The path of a file that holds `size` bytes at `data`: the target's one
// memory file, refilled. The first call also silences standard output.
inline const char* InputFile(const uint8_t* data, size_t size) {
  static FuzzInput* input = nullptr;
  if (input == nullptr) {
    SilenceStdout();
    input = new FuzzInput();
  }
  input->Fill(data, size);
  return input->path();
}

#endif  // TAVRIN_FUZZ_FUZZ_INPUT_H_
