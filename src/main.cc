// tavrin_csv: converts a netlist log into a connection list.
//
//   tavrin_csv in.csv out.csv
//
// Exit status: 0 for a finished run; 1 for a wrong argument count; 2 when a
// file cannot be opened, the two paths name one file, a read or write fails,
// or memory runs out.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "inf.h"

namespace {

const int kStatusUsage = 1;
const int kStatusFailure = 2;

// Without memory the run cannot go on: say so plainly instead of aborting
// with a trace.
void OutOfMemory() {
  fputs("out of memory error.\n", stdout);
  exit(kStatusFailure);
}

// True when both paths name one file: the same text, or two existing paths
// (symbolic links followed) on one device and inode. Converting a file onto
// itself would truncate the input before it is read.
bool SameFile(const char* inPath, const char* outPath) {
  if (strcmp(inPath, outPath) == 0)
    return true;
  struct stat in;
  struct stat out;
  if (stat(inPath, &in) != 0 || stat(outPath, &out) != 0)
    return false;
  return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  printf("CSV(netlist log) -> CSV(connect list) converter Ver 1.00\n\n");
  if (argc != 3) {
    printf("use:tavrin_csv in.csv out.csv\n");
    printf("ex :tavrin_csv tavrin.csv conlist.csv\n");
    return kStatusUsage;
  }
  const char* inPath = argv[1];
  const char* outPath = argv[2];
  if (SameFile(inPath, outPath)) {
    printf("same file error.(file=%s)\n", outPath);
    return kStatusFailure;
  }

  Inf_T* inf = new Inf_T(inPath, outPath);
  bool opened = inf->IsOpen();
  inf->Run();
  inf->Close();
  int status = opened ? 0 : kStatusFailure;
  if (inf->ReadFailed()) {
    printf("csvfile read error.(file=%s)\n", inPath);
    status = kStatusFailure;
  }
  if (inf->WriteFailed()) {
    printf("file write error.(file=%s)\n", outPath);
    status = kStatusFailure;
  }
  delete inf;
  return status;
}
