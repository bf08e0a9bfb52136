#include "driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "command_line.h"
#include "inf.h"
#include "net_csv_inf.h"
#include "velmo/first_item.h"
#include "velmo/output_file.h"
#include "velmo/printf.h"
#include "velmo/system.h"

namespace {

const int kStatusUsage = 1;
const int kStatusFailure = 2;
const int kStatusBadItems = 3;

// Where the run's messages go; read by the out-of-memory handler.
FILE* messages = stdout;

// Without memory the run cannot go on: say so plainly instead of aborting
// with a trace, and leave the output as it was.
void OutOfMemory() {
  velmo::sys::OutputFile_T::RemovePending();
  const char kMessage[] = "out of memory error.\n";
  velmo::sys::WriteMessage(messages, kMessage, sizeof kMessage - 1);
  exit(kStatusFailure);
}

using velmo::sys::FileId_T;
using velmo::sys::FileSystem_T;

// The file a path of the command line names: "-" is standard input as the
// input, standard output as the output.
FileId_T IdOf(FileSystem_T* files, const char* path, bool input) {
  if (strcmp(path, "-") == 0)
    return input ? files->IdOfStandardInput() : files->IdOfStandardOutput();
  return files->IdOfPath(path);
}

// Why a run is refused before anything is opened, if it is: the paths name
// one file, a file cannot be checked (a regular output that cannot be
// read, or a pair of files the system cannot tell apart), or the output is
// a netlist log.
enum class Refusal { kNone, kSameFile, kUnchecked, kNetlistLog };

// kSameFile when both paths name one regular file (links followed), one
// file that opening by a path may block on (a FIFO: the output's open
// would wait for the input's, which comes after it), or one path that does
// not exist yet: converting a file onto itself would replace the input
// with its own conversion, or never begin. kUnchecked when both are
// regular files, neither empty, and the system cannot tell one of them (a
// standard handle it does not identify): such a pair is refused as a file
// the guard cannot check is.
Refusal SameFile(FileSystem_T* files, const char* inPath, const char* outPath) {
  const FileId_T in = IdOf(files, inPath, true);
  const FileId_T out = IdOf(files, outPath, false);
  if (in.exists && out.exists) {
    if (in.regular && out.regular && (!in.known || !out.known))
      return in.empty || out.empty ? Refusal::kNone : Refusal::kUnchecked;
    const bool kindChecked = (in.regular && out.regular) || (in.mayBlock && out.mayBlock);
    return kindChecked && velmo::sys::SameFile(in, out) ? Refusal::kSameFile : Refusal::kNone;
  }
  return !in.exists && strcmp(inPath, "-") != 0 && strcmp(inPath, outPath) == 0
             ? Refusal::kSameFile
             : Refusal::kNone;
}

// True when the connection list written to `path` goes to the file
// standard output is open on: a spelling of standard output, or a path of
// that same file. The run's messages then go to standard error.
bool IsStandardOutput(FileSystem_T* files, const char* path) {
  return files->NamesStandardOutput(path) ||
         velmo::sys::SameFile(files->IdOfPath(path), files->IdOfStandardOutput());
}

// Whether the output `path` would replace or write into a regular file
// that reads as a netlist log (as the input is read): its first record
// with a present first item starts with a command word. Such a file is
// never overwritten: the user has swapped the paths, or sent the output
// into the log. Only the start of the file is read, however long its first
// line. A regular file that cannot be read cannot be told from a log.
Refusal GuardOf(FileSystem_T* files, const char* path, bool utf8) {
  bool regular;
  FILE* file = files->OpenOutputToRead(path, &regular);
  if (file == nullptr)
    return regular ? Refusal::kUnchecked : Refusal::kNone;
  velmo::FirstItem_T first = velmo::ReadFirstItem(file, utf8);
  fclose(file);
  if (first.kind == velmo::FirstItem_T::kFailed)
    return Refusal::kUnchecked;
  return first.kind == velmo::FirstItem_T::kShort &&
                 CommandOf(first.text, first.length) != Command::kNone
             ? Refusal::kNetlistLog
             : Refusal::kNone;
}

// Whether the two logs of a comparison are one pipe or FIFO (by any
// spelling, "-" included): the later would read nothing, the earlier having
// read it all, and the change list would call every pin removed.
bool OnePipe(FileSystem_T* files, const char* oldPath, const char* inPath) {
  const FileId_T old = IdOf(files, oldPath, true);
  const FileId_T in = IdOf(files, inPath, true);
  return old.mayBlock && in.mayBlock && velmo::sys::SameFile(old, in);
}

// Refuses the run before anything is opened: the output names the input
// (or the earlier revision's log of a comparison), or they cannot be told
// apart, or the output is (or cannot be told from) a netlist log, or a
// comparison's two logs are one pipe. False when refused, the message
// said.
bool MayConvert(const CommandLine_T& line, FileSystem_T* files, velmo::Printf_T* say) {
  const char* inPath = line.paths[0];
  const char* outPath = line.paths[1];
  if (line.compare != nullptr && OnePipe(files, line.compare, inPath)) {
    say->Printf("same file error.(file=%s)", inPath);
    return false;
  }
  Refusal refusal = SameFile(files, inPath, outPath);
  if (refusal == Refusal::kNone && line.compare != nullptr)
    refusal = SameFile(files, line.compare, outPath);
  if (refusal == Refusal::kNone)
    refusal = GuardOf(files, outPath, line.readUtf8);
  switch (refusal) {
    case Refusal::kSameFile:
      say->Printf("same file error.(file=%s)", outPath);
      return false;
    case Refusal::kUnchecked:
      say->Printf("file open error.(file=%s)", outPath);
      return false;
    case Refusal::kNetlistLog:
      say->Printf("netlist log overwrite error.(file=%s)", outPath);
      return false;
    case Refusal::kNone:
      break;
  }
  return true;
}

void WarnOfNoRecord(const char* path, velmo::Printf_T* say) {
  say->Printf("CSV File Read Warning:no netlist record read (is this a netlist log?)  FILE=%s",
              path);
}

// The warnings that end a run whose logs were read whole: of a log that
// held no netlist record, or (in a conversion) no request. A comparison
// warns of each log in turn, never of one without a request (its output is
// the change list), and then gives its result.
void WarnAtTheEnd(const CommandLine_T& line, Inf_T* inf, velmo::Printf_T* say) {
  const char* inPath = line.paths[0];
  if (inf->ReadFailed())
    return;
  if (line.compare == nullptr) {
    if (!inf->ReadNetlistRecord())
      WarnOfNoRecord(inPath, say);
    else if (!inf->ReadRequest())
      say->Printf("CSV File Read Warning:no #list or #all_list record, nothing written  FILE=%s",
                  inPath);
    return;
  }
  if (!inf->Earlier()->ReadNetlistRecord())
    WarnOfNoRecord(line.compare, say);
  if (!inf->ReadNetlistRecord())
    WarnOfNoRecord(inPath, say);
  const ChangeCounts_T& changes = inf->Changes();
  say->Printf("changes: %lld renamed, %lld moved, %lld added, %lld removed",
              static_cast<long long>(changes.renamed), static_cast<long long>(changes.moved),
              static_cast<long long>(changes.added), static_cast<long long>(changes.removed));
}

// The end of a run that read its input: every message is written (the
// failures of reading and writing, then the warnings of a run that found
// nothing to convert, and a comparison's result) and flushed before the one
// check that decides whether the output is put in place and what the exit
// status is. Only a failure to put it in place is told after the warnings.
int Finish(const CommandLine_T& line, Inf_T* inf, velmo::Printf_T* say) {
  const char* outPath = line.paths[1];
  bool failed = false;
  if (inf->ReadFailed()) {
    say->Printf("csvfile read error.(file=%s)", inf->FailedPath());
    failed = true;
  }
  const bool written = inf->FlushOutput();
  if (!written) {
    say->Printf("file write error.(file=%s)", outPath);
    failed = true;
  }
  WarnAtTheEnd(line, inf, say);
  // A message that could not be written (a pipe closed early, a full disk)
  // fails the run as a failed write of the output does: a user who saw no
  // report must not get an output that hides one.
  if (!velmo::sys::MessagesWritten(messages)) {
    if (written)
      say->Printf("file write error.(file=%s)", outPath);
    failed = true;
  }
  if (failed) {
    inf->Discard();
    return kStatusFailure;
  }
  if (!inf->Commit()) {
    say->Printf("file write error.(file=%s)", outPath);
    return kStatusFailure;
  }
  return line.strict && inf->ReportCount() > 0 ? kStatusBadItems : 0;
}

// Whether the command line is the one-path form: one path, which names no
// folder, and is not "-" (standard input would leave the output nowhere).
bool OnePath(const CommandLine_T& line, FileSystem_T* files) {
  return line.paths.size() == 1 && strcmp(line.paths[0], "-") != 0 &&
         !files->IdOfPath(line.paths[0]).folder;
}

int Convert(const CommandLine_T& line, FileSystem_T* files, velmo::Printf_T* say,
            velmo::Printf_T* progress) {
  if (!MayConvert(line, files, say))
    return kStatusFailure;
  Inf_T inf(RunSettings_T{line.paths[0], line.paths[1], files, messages, line.readUtf8,
                          line.maxEntries, line.format, line.markOutput, line.compare});
  if (!inf.IsOpen())
    return kStatusFailure;
  if (line.compare != nullptr)
    progress->Printf("compare %s -> %s -> %s", line.compare, line.paths[0], line.paths[1]);
  else
    progress->Printf("convert %s -> %s", line.paths[0], line.paths[1]);
  inf.Run();
  return Finish(line, &inf, say);
}

}  // namespace

int TavrinMain(int argc, char** argv) {
  return TavrinMain(argc, argv, FileSystem_T::Default());
}

int TavrinMain(int argc, char** argv, FileSystem_T* files) {
  std::set_new_handler(OutOfMemory);
  CommandLine_T line = ParseCommandLine(argc, argv);
  if (line.action == CommandLine_T::kHelp || line.action == CommandLine_T::kVersion) {
    if (line.action == CommandLine_T::kHelp)
      PrintHelp(stdout);
    else
      PrintVersion(stdout);
    // Help that could not be written is a failed write as any other.
    return velmo::sys::MessagesWritten(stdout) ? 0 : kStatusFailure;
  }
  // One path (not "-", nor a folder): the output goes beside the input.
  const std::string beside =
      OnePath(line, files) ? OutputBeside(line.paths[0], InfoOf(line.format).suffix) : "";
  if (!beside.empty())
    line.paths.push_back(beside.c_str());
  // When the connection list goes to standard output, nothing else may:
  // also on a refused command line, whose paths are read all the same.
  messages = line.paths.size() == 2 && IsStandardOutput(files, line.paths[1]) ? stderr : stdout;
  velmo::Printf_T say(256);
  say.SetStream(messages);
  // -q silences the banner and the progress line, and nothing else.
  velmo::Printf_T progress(256);
  progress.SetStream(line.quiet ? nullptr : messages);
  progress.Print("CSV(netlist log) -> CSV(connect list) converter Ver 1.00\n");
  if (line.action == CommandLine_T::kUnknownOption) {
    say.Printf("unknown option error.(option=%s)", line.refused.c_str());
    PrintUsage(messages);
    return kStatusUsage;
  }
  if (line.action == CommandLine_T::kBadValue) {
    say.Printf("option value error.(option=%s)", line.refused.c_str());
    PrintUsage(messages);
    return kStatusUsage;
  }
  if (line.action == CommandLine_T::kWrongPaths || line.paths.size() != 2) {
    PrintUsage(messages);
    return kStatusUsage;
  }
  return Convert(line, files, &say, &progress);
}
