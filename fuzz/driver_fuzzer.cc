// Fuzzes the whole program as a user runs it: the driver on a real input
// file and output path in a scratch folder, the input being the bytes after
// the first two, which draw the options and the state of the output:
//
//   byte 0, bits 0-1   the output: 0 absent, 1 an earlier connection list
//                      (mode 0640), 2 a netlist log, 3 a netlist log saved
//                      as UTF-16 with a blank line first
//           bit 2      --strict
//           bit 3      --, the paths after it
//           bit 4      --utf8
//           bit 5      --bom
//           bit 6      -q
//           bit 7      the options after the paths (when there is no --)
//   byte 1, bits 0-2   --max-entries: 0 none given, 1 0, 2 1, 3 2, 4 the
//                      largest, 5 3, 6-7 none
//           bits 3-5   --format: 0 none, 1 list, 2 pins, 3 pins again
//                      ("--format=pins" where 2 is "--format pins"), 4
//                      xlsx, 5 xlsx again, 6-7 none
//           bit 6      the one-path form: the input alone, the output
//                      beside it (in.list.csv, in.pins.csv, in.xlsx)
//           bit 7      --compare OLD, a second log cut from the bytes as
//                      bits 0-1 say (which a comparison's --max-entries
//                      does not change): 0 and 3 OLD their first half, 1
//                      OLD the same bytes, 2 OLD their second half
//                      ("--compare=OLD" when bit 0 is set); with it the
//                      one-path form is refused
//
// After each run the folder must hold exactly what the exit status
// promises: the old output untouched when the run was refused, the new one
// in its place (with the old one's mode) when it finished, and never a
// temporary file. The messages must be the run's: the banner and the
// convert (or compare) line unless -q, then only the known report and
// warning lines, each log's in turn, in the order of the lines they are
// about, each read warning once a log, the closing warnings last (and a
// comparison's result after them); the output as its options make it (a
// mark with --bom, a pin table's one header and four fields a line, whole
// CSV lines, a workbook's zip archive and no mark, a change list's header
// and rows in order, as many of each kind as the result says, none for one
// log compared with itself).

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "asserts_on.h"
#include "driver.h"
#include "output_check.h"

namespace {

const char kOldOutput[] = "#module,OLD\n";
const char kOldNetlistLog[] = "#node,OLD\n";
// " \n  #list,OLD\n" in UTF-16, little-endian, after its byte-order mark.
const char kOldUtf16Log[] =
    "\xFF\xFE \0\n\0 \0 \0#\0l\0i\0s\0t\0,\0O\0L\0D\0\n\0";
const mode_t kOldMode = 0640;
const char kBom[] = "\xEF\xBB\xBF";
const char kBanner[] = "CSV(netlist log) -> CSV(connect list) converter Ver 1.00";

// What the first two bytes ask for.
struct Draw_T {
  int state;  // of the output, as byte 0's bits 0-1
  bool strict, dashes, utf8, bom, quiet, optionsLast, pins, xlsx, onePath, compare;
  int cut;    // of a comparison's logs, as byte 1's bits 0-1
  std::vector<std::string> options;
  // The name of the output: out.csv, or the one-path form's.
  std::string output;
};

Draw_T DrawOf(uint8_t first, uint8_t second) {
  Draw_T draw;
  draw.state = first & 3;
  draw.strict = (first & 4) != 0;
  draw.dashes = (first & 8) != 0;
  draw.utf8 = (first & 16) != 0;
  draw.bom = (first & 32) != 0;
  draw.quiet = (first & 64) != 0;
  draw.optionsLast = (first & 128) != 0 && !draw.dashes;
  const char* const flags[] = {"--strict", "--utf8", "--bom", "-q"};
  const bool drawn[] = {draw.strict, draw.utf8, draw.bom, draw.quiet};
  for (size_t i = 0; i < 4; ++i) {
    if (drawn[i])
      draw.options.push_back(flags[i]);
  }
  // The two spellings of a value, NAME VALUE and NAME=VALUE, take turns.
  const std::vector<std::vector<const char*>> limits = {
      {}, {"--max-entries=0"}, {"--max-entries", "1"}, {"--max-entries=2"},
      {"--max-entries=2147483647"}, {"--max-entries", "3"}, {}, {}};
  const std::vector<std::vector<const char*>> formats = {
      {},           {"--format", "list"}, {"--format", "pins"}, {"--format=pins"},
      {"--format", "xlsx"}, {"--format=xlsx"}, {}, {}};
  draw.compare = (second & 128) != 0;
  draw.cut = second & 3;
  const int format = (second >> 3) & 7;
  for (const std::vector<const char*>* words : {&limits[second & 7], &formats[format]})
    draw.options.insert(draw.options.end(), words->begin(), words->end());
  draw.pins = format == 2 || format == 3;
  draw.xlsx = format == 4 || format == 5;
  draw.onePath = (second & 64) != 0;
  draw.output = !draw.onePath ? "out.csv"
                : draw.pins   ? "in.pins.csv"
                : draw.xlsx   ? "in.xlsx"
                              : "in.list.csv";
  return draw;
}

// Every name an output takes: out.csv, and the one-path form's.
const char* const kOutputs[] = {"out.csv", "in.list.csv", "in.pins.csv", "in.xlsx"};

std::string& FolderName() {
  static std::string folder;
  return folder;
}

// At the end of a fuzzing session the scratch folder goes; a crash leaves
// it as the failing run left it.
void RemoveFolder() {
  for (const char* name : {"in.csv", "old.csv", "messages.txt"})
    unlink((FolderName() + "/" + name).c_str());
  for (const char* name : kOutputs)
    unlink((FolderName() + "/" + name).c_str());
  rmdir(FolderName().c_str());
}

std::string Folder() {
  std::string& folder = FolderName();
  if (folder.empty()) {
    char pattern[] = "/tmp/driver_fuzzer.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      perror("mkdtemp");
      abort();
    }
    folder = pattern;
    atexit(RemoveFolder);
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
    if (name != "." && name != ".." && name != "in.csv" && name != "old.csv" &&
        name != "messages.txt")
      names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Lays out the output as the draw asks; returns what it holds ("" for none).
std::string PrepareOutput(const Draw_T& draw, const std::string& out) {
  // Whatever an earlier run left under another output's name goes too.
  for (const char* name : kOutputs)
    unlink(Path(name).c_str());
  std::string old;
  if (draw.state == 1)
    old = kOldOutput;
  else if (draw.state == 2)
    old = kOldNetlistLog;
  else if (draw.state == 3)
    old.assign(kOldUtf16Log, sizeof kOldUtf16Log - 1);
  if (!old.empty()) {
    Write(out, old.data(), old.size());
    if (chmod(out.c_str(), kOldMode) != 0)
      abort();
  }
  return old;
}

// Runs the program on the command line the draw makes (comparing with
// `old` when it asks); its exit status.
int Run(const Draw_T& draw, const std::string& old, const std::string& in,
        const std::string& out) {
  std::vector<std::string> options = draw.options;
  if (draw.compare && draw.cut % 2 == 1) {
    options.push_back("--compare=" + old);
  } else if (draw.compare) {
    options.push_back("--compare");
    options.push_back(old);
  }
  std::vector<std::string> args = {"tavrin_csv"};
  if (!draw.optionsLast)
    args.insert(args.end(), options.begin(), options.end());
  if (draw.dashes)
    args.push_back("--");
  args.push_back(in);
  if (!draw.onePath)
    args.push_back(out);
  if (draw.optionsLast)
    args.insert(args.end(), options.begin(), options.end());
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
  return status;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The line number at `*at` of `text` (from 1, no leading zero), *at moved
// past it; 0 when there is none.
long LineNumberAt(const std::string& text, size_t* at) {
  const size_t digits = text.find_first_not_of("0123456789", *at);
  if (digits == std::string::npos || digits == *at || text[*at] == '0' || digits - *at > 10)
    return 0;
  const long number = strtol(text.c_str() + *at, nullptr, 10);
  *at = digits;
  return number;
}

// The line number of the report of a bad item: "CSV File Read
// Error:MESSAGE  SEL=COLUMN LINE  FILE=IN", then "  SEL_DATA=" and the item
// (NULL when empty) when it is in the record; 0 when `line` is none.
long ReportLine(const std::string& line, const std::string& in) {
  const std::string head = "CSV File Read Error:";
  if (!StartsWith(line, head))
    return 0;
  size_t at = head.size();
  const char* const messages[] = {"parameter error.(#node)", "port duplicate error.(#con)",
                                  "module undefine.(#list)"};
  bool known = false;
  for (const char* message : messages) {
    if (line.compare(at, strlen(message), message) == 0) {
      at += strlen(message);
      known = true;
      break;
    }
  }
  if (!known || line.compare(at, 6, "  SEL=") != 0)
    return 0;
  at += 6;
  const size_t letters = line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", at);
  if (letters == std::string::npos || letters == at)
    return 0;
  at = letters;
  const long number = LineNumberAt(line, &at);
  const std::string file = "  FILE=" + in;
  if (number == 0 || line.compare(at, file.size(), file) != 0)
    return 0;
  at += file.size();
  const bool whole =
      at == line.size() || (line.compare(at, 11, "  SEL_DATA=") == 0 && line.size() > at + 11);
  return whole ? number : 0;
}

// One message line of a finished run, as far as its form tells.
struct Message_T {
  enum Kind { kUnknown, kReadWarning, kReport, kClosing } kind = kUnknown;
  int warning = -1;  // of a read warning: its index in kReadWarnings
  long line = 0;     // of a read warning or a report
};

// The read warnings, each at most once a run, in the order they come when
// one line gets more than one.
const char* const kReadWarnings[] = {
    "CSV File Read Warning:half-width katakana read as spaces  LINE=",
    ("CSV File Read Warning:bytes read as spaces (neither ASCII nor Shift-JIS; for UTF-8 use "
     "--utf8)  LINE="),
    "CSV File Read Warning:bytes not UTF-8 read as U+FFFD  LINE=",
};
const int kReadWarningCount = 3;

Message_T MessageOf(const std::string& line, const std::string& in) {
  Message_T message;
  const std::string file = "  FILE=" + in;
  const std::string warning = "CSV File Read Warning:";
  if (line == warning + "no netlist record read (is this a netlist log?)" + file ||
      line == warning + "no #list or #all_list record, nothing written" + file) {
    message.kind = Message_T::kClosing;
    return message;
  }
  for (int i = 0; i < kReadWarningCount; ++i) {
    if (!StartsWith(line, kReadWarnings[i]))
      continue;
    size_t at = strlen(kReadWarnings[i]);
    message.line = LineNumberAt(line, &at);
    if (message.line != 0 && line.compare(at, std::string::npos, file) == 0) {
      message.kind = Message_T::kReadWarning;
      message.warning = i;
    }
    return message;
  }
  message.line = ReportLine(line, in);
  if (message.line != 0)
    message.kind = Message_T::kReport;
  return message;
}

std::vector<std::string> LinesOf(const std::string& text) {
  if (!text.empty() && text.back() != '\n')
    abort();  // a message without its line end
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The report and read-warning lines of the log `file` from lines[*at] on,
// *at moved past them. Messages come as their lines are read: in line
// order, a line's read warnings before the reports of its record, each
// read warning once.
void CheckLogMessages(const std::vector<std::string>& lines, size_t* at,
                      const std::string& file) {
  bool seen[kReadWarningCount] = {};
  Message_T last;
  for (; *at < lines.size(); ++*at) {
    const Message_T message = MessageOf(lines[*at], file);
    if (message.kind == Message_T::kUnknown || message.kind == Message_T::kClosing)
      return;
    if (message.kind == Message_T::kReadWarning) {
      if (seen[message.warning])
        abort();  // a read warning twice
      seen[message.warning] = true;
    }
    if (last.kind != Message_T::kUnknown && message.line == last.line) {
      if (message.kind == Message_T::kReadWarning &&
          (last.kind == Message_T::kReport || last.warning > message.warning))
        abort();
    } else if (message.line < last.line) {
      abort();
    }
    last = message;
  }
}

// What the last lines of a finished run said.
struct Closing_T {
  std::string warning;  // a conversion's closing warning, "" for none
  long counts[4] = {};  // a comparison's result: renamed, moved, added, removed
};

// A comparison's result line into `counts`; false when it is none.
bool ReadResult(const std::string& line, long* counts) {
  if (sscanf(line.c_str(), "changes: %ld renamed, %ld moved, %ld added, %ld removed", &counts[0],
             &counts[1], &counts[2], &counts[3]) != 4)
    return false;
  return line == "changes: " + std::to_string(counts[0]) + " renamed, " +
                     std::to_string(counts[1]) + " moved, " + std::to_string(counts[2]) +
                     " added, " + std::to_string(counts[3]) + " removed";
}

// The messages of a finished run: the banner and the convert or compare
// line, each log's messages in turn, then a conversion's closing warning
// or a comparison's warnings of logs without a netlist record and its
// result, last.
Closing_T CheckFinishedMessages(const Draw_T& draw, const std::vector<std::string>& lines,
                                const std::string& old, const std::string& in,
                                const std::string& out) {
  size_t at = 0;
  if (!draw.quiet) {
    const std::string run = draw.compare ? "compare " + old + " -> " + in + " -> " + out
                                         : "convert " + in + " -> " + out;
    if (lines.size() < 3 || lines[0] != kBanner || !lines[1].empty() || lines[2] != run)
      abort();
    at = 3;
  }
  if (draw.compare)
    CheckLogMessages(lines, &at, old);
  CheckLogMessages(lines, &at, in);
  Closing_T closing;
  if (!draw.compare) {
    if (at < lines.size() && MessageOf(lines[at], in).kind == Message_T::kClosing)
      closing.warning = lines[at++];
  } else {
    for (const std::string* file : {&old, &in}) {
      if (at < lines.size() &&
          lines[at] ==
              "CSV File Read Warning:no netlist record read (is this a netlist log?)  FILE=" +
                  *file)
        ++at;
    }
    if (at == lines.size() || !ReadResult(lines[at++], closing.counts))
      abort();
  }
  if (at != lines.size())
    abort();  // a line after the last one a run may end with
  return closing;
}

// A comparison's change list: the header, then whole CSV rows of five
// fields, the renamed nets first by old name, then the pins by part and
// pin, each kind's fields as it has them, as many of each kind as the
// result counts.
bool ChangeListHolds(const char* body, size_t size, const long* counts) {
  const char kHeader[] = "change,part,pin,old_net,new_net\n";
  const size_t header = sizeof kHeader - 1;
  if (size < header || memcmp(body, kHeader, header) != 0)
    return false;
  const char* const kinds[] = {"renamed", "moved", "added", "removed"};
  long rows[4] = {};
  std::vector<std::string> fields;
  std::vector<std::string> last;
  const bool whole = fuzz_check::EachLine(body + header, size - header, [&](const char* line,
                                                                            size_t length) {
    if (!fuzz_check::SplitFields(line, length, &fields) || fields.size() != 5)
      return false;
    int kind = 0;
    while (kind < 4 && fields[0] != kinds[kind])
      ++kind;
    if (kind == 4)
      return false;
    ++rows[kind];
    const bool renamed = kind == 0;
    if (fields[1].empty() != renamed || fields[2].empty() != renamed)
      return false;
    if ((kind <= 1 && fields[3] == fields[4]) || (kind == 2 && !fields[3].empty()) ||
        (kind == 3 && !fields[4].empty()))
      return false;
    // In order: the renamed by old name, then the pins by part and pin.
    const std::vector<std::string> key =
        renamed ? std::vector<std::string>{"", fields[3]}
                : std::vector<std::string>{"\x01", fields[1], fields[2]};
    if (!last.empty() && !(last < key))
      return false;
    last = key;
    return true;
  });
  return whole && std::equal(rows, rows + 4, counts);
}

// The output of a finished run, as its options make it. `same`: the logs
// a comparison read held the same bytes.
void CheckOutput(const Draw_T& draw, const std::string& output, const Closing_T& closing,
                 bool same) {
  // A workbook, also of a run that converted nothing (its pins sheet) or
  // of a comparison (its changes sheet), and never a mark.
  if (draw.xlsx) {
    if (!StartsWith(output, "PK\x03\x04"))
      abort();
    return;
  }
  const size_t bom = sizeof kBom - 1;
  if (StartsWith(output, kBom) != draw.bom)
    abort();
  const char* body = output.data() + (draw.bom ? bom : 0);
  const size_t size = output.size() - (draw.bom ? bom : 0);
  if (draw.compare) {
    const long none[4] = {};
    if (!ChangeListHolds(body, size, closing.counts) ||
        (same && !std::equal(none, none + 4, closing.counts)))
      abort();
    return;
  }
  // A run that converted nothing wrote nothing; with the pin table, every
  // run that read a request wrote at least its header.
  if (!closing.warning.empty() && size != 0)
    abort();
  if (draw.pins && closing.warning.empty() && size == 0)
    abort();
  if (draw.pins) {
    if (size > 0 && !fuzz_check::PinTable(body, size))
      abort();
  } else if (!fuzz_check::ConnectionListLines(body, size)) {
    abort();
  }
}

// The bytes of the two logs of a comparison, as the draw cuts them from
// `data`: the earlier one's into `old`, the later one's into `in`.
void CutLogs(const Draw_T& draw, const uint8_t* data, size_t size, std::string* old,
             std::string* in) {
  in->assign(reinterpret_cast<const char*>(data), size);
  *old = *in;
  if (draw.cut == 0 || draw.cut == 3)
    old->resize(size / 2);
  else if (draw.cut == 2)
    old->erase(0, size / 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  const Draw_T draw = DrawOf(data[0], data[1]);
  const std::string in = Path("in.csv");
  const std::string old = Path("old.csv");
  const std::string out = Path(draw.output.c_str());
  std::string inBytes;
  std::string oldBytes;
  CutLogs(draw, data + 2, size - 2, &oldBytes, &inBytes);
  Write(in, inBytes.data(), inBytes.size());
  unlink(old.c_str());
  if (draw.compare)
    Write(old, oldBytes.data(), oldBytes.size());
  const std::string earlier = PrepareOutput(draw, out);

  const int status = Run(draw, old, in, out);

  std::string messages;
  std::string output;
  const bool outputExists = Read(out, &output);
  if (!Read(Path("messages.txt"), &messages))
    abort();
  const std::vector<std::string> lines = LinesOf(messages);
  struct stat info = {};
  if (outputExists && stat(out.c_str(), &info) != 0)
    abort();
  if (draw.state >= 2 || (draw.compare && draw.onePath)) {
    // Refused: the output stays as it was, and the run says why: a
    // comparison of one path gets the usage lines, before any file is
    // looked at.
    std::vector<std::string> expected;
    if (!draw.quiet)
      expected = {kBanner, ""};
    if (draw.compare && draw.onePath)
      expected.insert(expected.end(), {"use:tavrin_csv in.csv out.csv",
                                       "ex :tavrin_csv tavrin.csv conlist.csv"});
    else
      expected.push_back("netlist log overwrite error.(file=" + out + ")");
    const int refused = draw.compare && draw.onePath ? 1 : 2;
    if (status != refused || output != earlier || lines != expected ||
        (!earlier.empty() && (info.st_mode & 07777) != kOldMode))
      abort();
  } else if (status == 0 || status == 3) {
    // Finished: the output is in place with the old one's mode (or the
    // umask's), and 3 is exactly a strict run with bad items.
    const Closing_T closing = CheckFinishedMessages(draw, lines, old, in, out);
    const bool reported = messages.find("\nCSV File Read Error:") != std::string::npos ||
                          StartsWith(messages, "CSV File Read Error:");
    if (!outputExists || (status == 3) != (draw.strict && reported))
      abort();
    const mode_t umaskNow = umask(0);
    umask(umaskNow);
    const mode_t mode = draw.state == 1 ? kOldMode : 0666 & ~umaskNow;
    if ((info.st_mode & 07777) != mode)
      abort();
    CheckOutput(draw, output, closing, oldBytes == inBytes);
  } else {
    abort();
  }
  std::vector<std::string> others = OtherFiles();
  if (others.size() != (outputExists ? 1u : 0u))
    abort();
  return 0;
}
