#include "driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "command_line.h"
#include "inf.h"
#include "net_csv_inf.h"
#include "output_file.h"
#include "velmo/first_item.h"

namespace {

const int kStatusUsage = 1;
const int kStatusFailure = 2;
const int kStatusBadItems = 3;

// Where the run's messages go; read by the out-of-memory handler.
FILE* messages = stdout;

// Without memory the run cannot go on: say so plainly instead of aborting
// with a trace, and leave the output as it was.
void OutOfMemory() {
  OutputFile_T::RemovePending();
  fputs("out of memory error.\n", messages);
  exit(kStatusFailure);
}

// A closed standard descriptor would be taken by the first file opened,
// and the messages meant for it would land in that file.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
      continue;
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

// What a path of the command line names: "-" is standard input as the
// input, standard output as the output.
bool StatOf(const char* path, int standardFd, struct stat* info) {
  if (strcmp(path, "-") == 0)
    return fstat(standardFd, info) == 0;
  return stat(path, info) == 0;
}

// True when both paths name one regular file (links followed), or one
// path that does not exist yet: converting a file onto itself would replace
// the input with its own conversion.
bool SameFile(const char* inPath, const char* outPath) {
  struct stat in;
  struct stat out;
  bool inExists = StatOf(inPath, STDIN_FILENO, &in);
  bool outExists = StatOf(outPath, STDOUT_FILENO, &out);
  if (inExists && outExists)
    return S_ISREG(in.st_mode) && S_ISREG(out.st_mode) && in.st_dev == out.st_dev &&
           in.st_ino == out.st_ino;
  return !inExists && strcmp(inPath, "-") != 0 && strcmp(inPath, outPath) == 0;
}

enum class Guard { kNoLog, kNetlistLog, kUnreadable };

// Whether the output `path` would replace or write into a regular file
// that reads as a netlist log (as the input is read): its first record
// with a present first item starts with a command word. Such a file is
// never overwritten: the user has swapped the paths, or sent the output
// into the log. Only the start of the file is read, however long its first
// line. A regular file that cannot be read cannot be told from a log.
Guard GuardOf(const char* path, bool utf8) {
  bool regular;
  FILE* file = OpenOutputToRead(path, &regular);
  if (file == nullptr)
    return regular ? Guard::kUnreadable : Guard::kNoLog;
  velmo::FirstItem_T first = velmo::ReadFirstItem(file, utf8);
  fclose(file);
  if (first.kind == velmo::FirstItem_T::kFailed)
    return Guard::kUnreadable;
  return first.kind == velmo::FirstItem_T::kShort &&
                 CommandOf(first.text, first.length) != Command::kNone
             ? Guard::kNetlistLog
             : Guard::kNoLog;
}

int Convert(const CommandLine_T& line) {
  const char* inPath = line.paths[0];
  const char* outPath = line.paths[1];
  if (SameFile(inPath, outPath)) {
    fprintf(messages, "same file error.(file=%s)\n", outPath);
    return kStatusFailure;
  }
  switch (GuardOf(outPath, line.utf8)) {
    case Guard::kNetlistLog:
      fprintf(messages, "netlist log overwrite error.(file=%s)\n", outPath);
      return kStatusFailure;
    case Guard::kUnreadable:
      fprintf(messages, "file open error.(file=%s)\n", outPath);
      return kStatusFailure;
    case Guard::kNoLog:
      break;
  }
  Inf_T inf(RunSettings_T{inPath, outPath, messages, line.utf8, line.maxEntries});
  int status = inf.IsOpen() ? 0 : kStatusFailure;
  inf.Run();
  inf.Close();
  if (inf.ReadFailed()) {
    fprintf(messages, "csvfile read error.(file=%s)\n", inPath);
    status = kStatusFailure;
  }
  if (inf.WriteFailed()) {
    fprintf(messages, "file write error.(file=%s)\n", outPath);
    status = kStatusFailure;
  }
  if (status == 0 && line.strict && inf.ReportCount() > 0)
    status = kStatusBadItems;
  return status;
}

}  // namespace

int TavrinMain(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  IgnoreSignalsOfWrites();
  std::set_new_handler(OutOfMemory);
  CommandLine_T line = ParseCommandLine(argc, argv);
  if (line.action == CommandLine_T::kHelp || line.action == CommandLine_T::kVersion) {
    if (line.action == CommandLine_T::kHelp)
      PrintHelp(stdout);
    else
      PrintVersion(stdout);
    // Help that could not be written is a failed write as any other.
    return fflush(stdout) == 0 && ferror(stdout) == 0 ? 0 : kStatusFailure;
  }
  // When the connection list goes to standard output, nothing else may:
  // also on a refused command line, whose paths are read all the same.
  messages = line.paths.size() == 2 && IsStandardOutput(line.paths[1]) ? stderr : stdout;
  fputs("CSV(netlist log) -> CSV(connect list) converter Ver 1.00\n\n", messages);
  if (line.action == CommandLine_T::kUnknownOption) {
    fprintf(messages, "unknown option error.(option=%s)\n", line.refused.c_str());
    PrintUsage(messages);
    return kStatusUsage;
  }
  if (line.action == CommandLine_T::kBadValue) {
    fprintf(messages, "option value error.(option=%s)\n", line.refused.c_str());
    PrintUsage(messages);
    return kStatusUsage;
  }
  if (line.paths.size() != 2) {
    PrintUsage(messages);
    return kStatusUsage;
  }
  return Convert(line);
}
