// Fuzzes the whole program as a user runs it: the driver on a real input
// file and output path in a scratch folder, with options (--strict,
// --utf8, --max-entries) and the state of the output drawn from the first
// byte. After each run the folder must hold
// exactly what the exit status promises: the old output untouched when the
// run was refused, the new one in its place when it finished, and never a
// temporary file.

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "asserts_on.h"
#include "driver.h"

namespace {

const char kOldOutput[] = "#module,OLD\n";
const char kOldNetlistLog[] = "#node,OLD\n";

std::string Folder() {
  static std::string folder;
  if (folder.empty()) {
    char pattern[] = "/tmp/driver_fuzzer.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      perror("mkdtemp");
      abort();
    }
    folder = pattern;
  }
  return folder;
}

std::string Path(const char* name) {
  return Folder() + "/" + name;
}

void Write(const std::string& path, const void* bytes, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr || fwrite(bytes, 1, size, file) != size || fclose(file) != 0)
    abort();
}

bool Read(const std::string& path, std::string* bytes) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr)
    return false;
  bytes->clear();
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes->append(chunk, n);
  fclose(file);
  return true;
}

// The names in the folder other than the input and the messages.
std::vector<std::string> OtherFiles() {
  std::vector<std::string> names;
  DIR* dir = opendir(Folder().c_str());
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "in.csv" && name != "messages.txt")
      names.push_back(name);
  }
  closedir(dir);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const uint8_t flags = data[0];
  const std::string in = Path("in.csv");
  const std::string out = Path("out.csv");
  Write(in, data + 1, size - 1);
  // The output: absent, an earlier connection list, or a netlist log.
  unlink(out.c_str());
  const char* old = nullptr;
  if ((flags & 3) == 1)
    old = kOldOutput;
  else if ((flags & 3) == 2)
    old = kOldNetlistLog;
  if (old != nullptr)
    Write(out, old, strlen(old));

  std::vector<std::string> args = {"tavrin_csv"};
  const bool strict = (flags & 4) != 0;
  if (strict)
    args.push_back("--strict");
  if (flags & 16)
    args.push_back("--utf8");
  // The entry limit: the default, none, one or two.
  const char* const limits[] = {nullptr, "--max-entries=0", "--max-entries=1", "--max-entries=2"};
  if (limits[(flags >> 5) & 3] != nullptr)
    args.push_back(limits[(flags >> 5) & 3]);
  if (flags & 8)
    args.push_back("--");
  args.push_back(in);
  args.push_back(out);
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(&arg[0]);
  argv.push_back(nullptr);

  if (freopen(Path("messages.txt").c_str(), "w", stdout) == nullptr)
    abort();
  // A finished run holds the fatal signals for the rest of its process;
  // this process runs many, and keeps its own mask.
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  int status = TavrinMain(static_cast<int>(args.size()), argv.data());
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  fflush(stdout);

  std::string messages;
  std::string output;
  bool outputExists = Read(out, &output);
  if (!Read(Path("messages.txt"), &messages))
    abort();
  const bool reported = messages.find("CSV File Read Error:") != std::string::npos;
  if (old == kOldNetlistLog) {
    // Refused: the log stays as it was.
    if (status != 2 || output != kOldNetlistLog)
      abort();
  } else if (status == 0 || status == 3) {
    // Finished: the output is in place, and 3 is exactly a strict run with
    // bad items.
    if (!outputExists || (status == 3) != (strict && reported))
      abort();
    if (!output.empty() && output.back() != '\n')
      abort();
  } else {
    abort();
  }
  std::vector<std::string> others = OtherFiles();
  if (others.size() != (outputExists ? 1u : 0u))
    abort();
  return 0;
}
