// The whole program behind main(): the command line, the checks that keep
// the user's files safe, one conversion run, and its exit status.
//
// Exit status: 0 for a finished run; 1 for a wrong command line; 2 when a
// file cannot be opened, the two paths name one file, the output is a
// netlist log, a read or write fails, or memory runs out; 3 with --strict
// when a bad item was reported.

#ifndef TAVRIN_DRIVER_H_
#define TAVRIN_DRIVER_H_

#include "velmo/file_system.h"

// Runs tavrin_csv on the command line `argv` and returns its exit status.
// Messages go to standard output, or to standard error when the connection
// list goes to standard output.
int TavrinMain(int argc, char** argv);

// The same, with the files of the run (the input, the output, the files
// told apart) those of `files`, which outlives the call: the running
// system's, or a test's fake.
int TavrinMain(int argc, char** argv, velmo::sys::FileSystem_T* files);

#endif  // TAVRIN_DRIVER_H_
