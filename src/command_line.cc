/*
 * Turns argv into a CommandLine_T in one left-to-right pass, and prints the usage, help and
 * version texts. Each argument is tried as a help request, a path, the end of the options, a flag,
 * then an option with a value; what none of these takes is refused. A refusal does not stop the
 * pass: Decide records the first one and reading goes on. Checks that need several options or the
 * paths wait until the loop has ended. The result points into argv for its paths and the compared
 * log, so argv must outlive it.
 */
#include "command_line.h"

#include <cstring>

#include "velmo/system.h"

#ifndef TAVRIN_VERSION
#error "TAVRIN_VERSION is set by the build from the project's version"
#endif

namespace {

// A null `shortName` marks an option that has only a long form.
bool Is(const char* arg, const char* shortName, const char* longName) {
  return (shortName != nullptr && strcmp(arg, shortName) == 0) || strcmp(arg, longName) == 0;
}

// A count of decimal digits only, from 0 to 2^31 - 1, into `value`.
bool ParseCount(const char* text, int32_t* value) {
  // Without this test an empty text, as in "--max-entries=", would skip the loop and count as 0.
  if (*text == '\0')
    return false;
  int64_t number = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9')
      return false;
    number = number * 10 + (*p - '0');
    // Checked after each digit, so the 64-bit number cannot overflow however long the text is:
    // 2147483648 is refused at its last digit. `*value` is left as it was on a refusal.
    if (number > INT32_MAX)
      return false;
  }
  *value = static_cast<int32_t>(number);
  return true;
}

// The first refusal, help or version request decides what the run does;
// later ones change nothing.
void Decide(CommandLine_T* line, CommandLine_T::Action action, const std::string& refused) {
  // kConvert doubles as "nothing decided yet", so no caller passes it as the action.
  if (line->action != CommandLine_T::kConvert)
    return;
  line->action = action;
  line->refused = refused;
}

// Whether argv[*i] is the option `name` with a value: "NAME VALUE" (the
// value in the next argument, *i moved past it) or "NAME=VALUE". `value`
// is the value, null when it is missing; `typed` the option and its value
// as given, for a refusal.
bool TakesValue(int argc, char** argv, int* i, const char* name, const char** value,
                std::string* typed) {
  const char* arg = argv[*i];
  const size_t length = strlen(name);
  // The character after the name must end the argument or be "=": "--formats" is therefore not
  // taken for "--format".
  if (strncmp(arg, name, length) != 0 || (arg[length] != '\0' && arg[length] != '='))
    return false;
  // The joined form can give an empty value, which is not null. The separate form takes the next
  // argument whatever it looks like: "--compare --strict" makes "--strict" the value, and the flag
  // is not set.
  const bool joined = arg[length] == '=';
  *value = joined ? arg + length + 1 : *i + 1 < argc ? argv[++*i] : nullptr;
  *typed = arg;
  // A joined argument already holds its value, and a missing one leaves the name alone.
  if (*value != nullptr && !joined)
    *typed += std::string(" ") + *value;
  return true;
}

// Whether argv[*i] is an option with a value, which it then takes into
// `line` or refuses; `compareTyped` is the last --compare as given.
bool TakeValuedOption(int argc, char** argv, int* i, CommandLine_T* line,
                      std::string* compareTyped) {
  const char* value;
  std::string typed;
  if (TakesValue(argc, argv, i, "--max-entries", &value, &typed)) {
    int32_t count;
    if (value == nullptr || !ParseCount(value, &count))
      Decide(line, CommandLine_T::kBadValue, typed);
    else if (line->action == CommandLine_T::kConvert)
      line->maxEntries = count;
    // True means the option was recognised, whether its value was taken or refused.
    return true;
  }
  if (TakesValue(argc, argv, i, "--compare", &value, &typed)) {
    if (value == nullptr || *value == '\0') {
      Decide(line, CommandLine_T::kBadValue, typed);
    } else {
      // A later --compare overwrites both, which keeps the quoted text in step with the log in
      // force for the check after the loop.
      line->compare = value;
      *compareTyped = typed;
    }
    return true;
  }
  if (TakesValue(argc, argv, i, "--format", &value, &typed)) {
    const FormatInfo_T* format = value == nullptr ? nullptr : FormatNamed(value);
    // Taken even after a refusal, unlike the entry count, because the suffix of a one-path output
    // depends on the format.
    if (format != nullptr)
      line->format = format->format;
    else
      Decide(line, CommandLine_T::kBadValue, typed);
    return true;
  }
  // No name matched, so `*i` has not moved and the caller refuses this same argument.
  return false;
}

}  // namespace

CommandLine_T ParseCommandLine(int argc, char** argv) {
  CommandLine_T line;
  std::string compareTyped;
  bool options = true;
  // The body moves `i` too: in "--format pins a.csv" the option takes arguments 1 and 2, and the
  // next turn starts at 3.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Comes before the path test, which would take "/?" for a path as it has no leading "-".
    if (options && velmo::sys::AsksForHelp(arg)) {
      Decide(&line, CommandLine_T::kHelp, "");
    } else if (!options || arg[0] != '-' || arg[1] == '\0') {
      // An empty argument lands here too, since its first character is not "-".
      line.paths.push_back(arg);
    } else if (strcmp(arg, "--") == 0) {
      options = false;
    } else if (Is(arg, "-h", "--help")) {
      Decide(&line, CommandLine_T::kHelp, "");
    } else if (Is(arg, "-V", "--version")) {
      Decide(&line, CommandLine_T::kVersion, "");
    } else if (Is(arg, nullptr, "--strict")) {
      line.strict = true;
    } else if (Is(arg, nullptr, "--utf8")) {
      line.readUtf8 = true;
    } else if (Is(arg, nullptr, "--bom")) {
      line.bom = true;
      line.readUtf8 = true;
    } else if (Is(arg, "-q", "--quiet")) {
      line.quiet = true;
    } else if (!TakeValuedOption(argc, argv, &i, &line, &compareTyped)) {
      Decide(&line, CommandLine_T::kUnknownOption, arg);
    }
  }
  // A byte-order mark begins a text output only; it selects the reading
  // whatever the format.
  line.markOutput = line.bom && InfoOf(line.format).text;
  if (line.compare != nullptr) {
    // The count is tested first, so that paths[0] exists in the next test. Both refusals go
    // through Decide, so an earlier help request or refusal stands.
    if (line.paths.size() != 2)
      Decide(&line, CommandLine_T::kWrongPaths, "");
    else if (strcmp(line.compare, "-") == 0 && strcmp(line.paths[0], "-") == 0)
      Decide(&line, CommandLine_T::kBadValue, compareTyped);
  }
  return line;
}

std::string OutputBeside(const char* in, const char* suffix) {
  const std::string path = in;
  const size_t name = velmo::sys::NameStart(path);
  const size_t dot = path.rfind('.');
  // The dot must lie past the name's first character. In "v1.2/board" the name starts at 5 and the
  // last dot is at 2, so the suffix is appended; in ".board" both are 0, with the same result.
  const bool extension = dot != std::string::npos && dot > name;
  return (extension ? path.substr(0, dot) : path) + suffix;
}

namespace {

void Write(FILE* out, const char* text) {
  velmo::sys::WriteMessage(out, text, strlen(text));
}

}  // namespace

void PrintUsage(FILE* out) {
  Write(out, "use:tavrin_csv in.csv out.csv\n");
  Write(out, "ex :tavrin_csv tavrin.csv conlist.csv\n");
}

void PrintHelp(FILE* out) {
  // The literals below have no commas between them and join into one string, written by a single
  // call; each line needs its own "\n".
  PrintUsage(out);
  Write(out,
        "    tavrin_csv [-h] [-V] [-q] [--strict] [--utf8] [--bom] [--format list|pins|xlsx]"
        " [--max-entries N] [--compare OLD] [--] in.csv out.csv\n"
        "    tavrin_csv [options] in.csv\n"
        "\n"
        "Converts the netlist log in.csv into the connection list out.csv.\n"
        "A path of - is standard input (in.csv) or standard output (out.csv).\n"
        "Given in.csv alone, writes in.list.csv beside it (in.pins.csv,\n"
        "in.xlsx with --format pins, xlsx): its name's last extension replaced.\n"
        "\n"
        "options:\n"
        "  -h, --help     print this help and exit (/? too, on Windows)\n"
        "  -V, --version  print the version and exit\n"
        "  -q, --quiet    no banner and no progress line; errors and warnings are\n"
        "                 still printed\n"
        "      --strict   exit with status 3 when a bad item was reported\n"
        "      --utf8     read the input as UTF-8 (a byte-order mark selects it too);\n"
        "                 by default it is read as Shift-JIS: other bytes above 0x7F\n"
        "                 read as spaces, with a warning. A log saved as UTF-16\n"
        "                 (with its byte-order mark) is read as UTF-8\n"
        "      --bom      read the input as UTF-8, and begin a CSV output with the\n"
        "                 UTF-8 byte-order mark that spreadsheet programs look for\n"
        "      --format list|pins|xlsx\n"
        "                 list: the connection list (the default); pins: one\n"
        "                 table request,part,pin,net of the pins each #list and\n"
        "                 #all_list shows, one line each, with the request's line;\n"
        "                 xlsx: a workbook of text cells for spreadsheets, a sheet\n"
        "                 for each request and one of the pins (of a comparison:\n"
        "                 one sheet of its changes)\n"
        "      --max-entries N\n"
        "                 list at most N connected parts on an #all_list line\n"
        "                 (default 5; 0 lists them all)\n"
        "      --compare OLD\n"
        "                 compare the netlist log OLD (the earlier revision) with\n"
        "                 in.csv and write to out.csv what changed: a line\n"
        "                 change,part,pin,old_net,new_net for each net renamed and\n"
        "                 each pin moved, added or removed. OLD may be - when\n"
        "                 in.csv is not\n"
        "  --             every argument after it is a path\n"
        "\n"
        "The output file is replaced only when the whole input was converted,\n"
        "also when standard output is redirected to it; a netlist log is never\n"
        "written. The output - (or /dev/stdout) writes into standard output as\n"
        "it is, so that >> all.csv appends; a pipe or a device is written as it\n"
        "is. Messages go to standard output, or to standard error when the\n"
        "connection list goes to standard output. A bad item is reported with\n"
        "its column as a spreadsheet names it (A, B ... Z, AA ...) and its line.\n"
        "A run that finds no netlist record, or no #list or #all_list, says so.\n"
        "\n"
        "exit status: 0 converted (or compared); 1 wrong command line; 2 a file\n"
        "could not be opened, read or written (a closed pipe or a size limit\n"
        "included, of the messages too), or memory ran out; 3 with --strict, a\n"
        "bad item was reported.\n");
}

void PrintVersion(FILE* out) {
  // TAVRIN_VERSION has to be a string literal, because it is joined to its neighbours at compile
  // time.
  Write(out, "tavrin_csv " TAVRIN_VERSION "\n");
}
