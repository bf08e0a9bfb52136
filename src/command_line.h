// CommandLine_T: what the command line of one run asks for.
//
//   tavrin_csv [options] in.csv out.csv
//   tavrin_csv [options] in.csv          (the output beside the input)
//   tavrin_csv [options] --compare old.csv in.csv out.csv
//
// Options are recognised anywhere before "--"; every argument after it is a
// path. "-" alone is a path: standard input as the input, standard output as
// the output. Any other argument that starts with "-" is an option, and one
// that names no option is refused. On Windows "/?" asks for help as -h does.
//
// With one path (not "-"), the output is written beside the input, named
// after it by the suffix of the format's entry (OutputBeside).

#ifndef TAVRIN_COMMAND_LINE_H_
#define TAVRIN_COMMAND_LINE_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format.h"

struct CommandLine_T {
  enum Action {
    kConvert,    // convert, when there are one or two paths
    kHelp,       // -h, --help (and /? on Windows)
    kVersion,    // -V, --version
    kUnknownOption,  // an argument that names no option: `refused`
    kBadValue,       // an option without a value it takes: `refused`
    kWrongPaths,     // --compare without exactly two paths (IN and OUT)
  };
  Action action = kConvert;
  // The argument refused, as given (with its value, when it takes one).
  std::string refused;
  std::vector<const char*> paths;
  // --strict: exit 3 when a bad item was reported.
  bool strict = false;
  // --utf8, or --bom: read the input as UTF-8. What follows from an option
  // is worked out here, once, as the option is read.
  bool readUtf8 = false;
  // --max-entries N: the most connected modules on an "#all_list" port
  // line; 0 lists them all.
  int32_t maxEntries = 5;
  // --format list|pins|xlsx (the last one given): what the requests write.
  Format format = Format::kList;
  // --compare OLD (the last one given): compare the netlist log OLD, the
  // earlier revision, with the input and write the changes; null: convert.
  // OLD and the input are never both standard input.
  const char* compare = nullptr;
  // -q, --quiet: no banner and no progress line.
  bool quiet = false;
  // --bom: read the input as UTF-8 (readUtf8), and begin a text output
  // with a UTF-8 byte-order mark (markOutput, worked out once every option
  // is read: the format may come after --bom).
  bool bom = false;
  bool markOutput = false;
};

// Reads argv[1] to argv[argc - 1], left to right. The first help, version,
// unknown option or bad value decides the action; the arguments after it
// are still read for the paths, so that a refused command line knows its
// output path too. Then a comparison is held to its two paths: IN and OUT,
// and not "-" for both OLD and IN (a bad value of --compare).
CommandLine_T ParseCommandLine(int argc, char** argv);

// The output of the one-path form: `in` with the last extension of its
// name replaced by `suffix`, or `suffix` appended to a name without one
// (a dot that begins the name starts no extension):
// board.csv -> board.list.csv, board -> board.list.csv,
// v1.2/board -> v1.2/board.list.csv, .board -> .board.list.csv.
std::string OutputBeside(const char* in, const char* suffix);

// The two usage lines, as a wrong command line prints them.
void PrintUsage(FILE* out);

// The usage lines and the options (--help).
void PrintHelp(FILE* out);

// "tavrin_csv VERSION" (--version).
void PrintVersion(FILE* out);

#endif  // TAVRIN_COMMAND_LINE_H_
