// Files of the system's temporary folder for unit tests, on every system
// the tests run on: a file holding given bytes, and an empty folder, each
// removed with the object.

#ifndef TAVRIN_TESTS_SCRATCH_FILE_H_
#define TAVRIN_TESTS_SCRATCH_FILE_H_

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

// A new name in the temporary folder, `stem` and a random number.
inline std::string ScratchName(const std::string& stem) {
  static std::mt19937_64 random(std::random_device{}());
  std::error_code error;
  for (;;) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (stem + "." + std::to_string(random()));
    if (!std::filesystem::exists(path, error))
      return path.string();
  }
}

class ScratchFile {
 public:
  explicit ScratchFile(const std::string& bytes) : path_(ScratchName("tavrin_unit")) {
    std::ofstream out(path_, std::ios::binary);
    out << bytes;
  }
  ~ScratchFile() {
    std::error_code error;
    std::filesystem::remove(path_, error);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

class ScratchFolder {
 public:
  ScratchFolder() : path_(ScratchName("tavrin_unit_dir")) { std::filesystem::create_directory(path_); }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

#endif  // TAVRIN_TESTS_SCRATCH_FILE_H_
