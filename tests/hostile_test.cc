// Hostile input through the real binary: huge lines, huge records, a huge
// net, bytes that are no text at all, and paths that cannot be read or
// written. Each case gives its exact messages, exit status and output file;
// none may crash or hang. Big inputs are made in the scratch folder at run
// time.
//
// The big cases cover both easy and hard shapes: names arriving in
// ascending order (each sorted insert lands right after the list's cursor),
// a net of a hundred thousand pins among two thousand parts, a table row for
// each of a hundred thousand pins of one part on one net, and a hundred
// thousand distinct part names in scrambled order.
//
// The explosive cases are inputs whose cost grows much faster than their
// size in a careless engine: a table after every pin of a growing part, a
// table of a million columns, tables of a part whose every pin is on an
// excluded net, part names that crowd one run of the name index's slots,
// and one part's pins on one net named again for each pin.
// Each bounds the wall time of the whole run, and where memory is what
// grows, its address space. The bounds are guards, not speed targets: sizes
// and bounds are chosen so that an engine whose cost explodes misses them by
// more than twenty times, while one that costs time in proportion to its
// input and output meets them ten times over, in every build the suite runs
// in (see kSlowdown).

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iomanip>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {

const char kCutOffMark[] = ",\x81\x60";

// What one case sets up in its scratch folder and what the run must give.
struct Expectation {
  std::vector<std::string> args{"in.csv", "out.csv"};
  std::string messages;   // standard output after the banner
  int status = 0;
  std::string outPath = "out.csv";  // empty: there is no output file to read
  std::string output;     // the output file's exact bytes
  bool unprivileged = false;  // run as a user whom permissions bind
  // Bounds of the whole run: wall seconds in an optimized build, stretched
  // by kSlowdown (0: the runner's own limit), and the address space in bytes
  // (0: none; not applied under the sanitizers, whose allocator reserves far
  // more address space than it uses).
  double seconds = 0;
  long long memoryBytes = 0;
};

// How much more time a run may take in this build than in an optimized one.
// An unoptimized build and the sanitizers each make the binary 2 to 5 times
// slower, so each stretches the bounds by 4. Both together, as in CI, make
// the explosive cases' linear counterparts 8 to 23 times slower; the bounds
// are still ten times their time there.
constexpr double kSlowdown =
#if defined(__OPTIMIZE__)
    1.0
#else
    4.0
#endif
#if defined(TAVRIN_SANITIZED)
    * 4.0
#endif
    ;

struct HostileCase {
  const char* name;
  std::function<void(const ScratchDir&, Expectation&)> setup;
};

std::string Convert() {
  return "convert in.csv -> out.csv\n";
}

// The warning that ends a run of in.csv without a netlist record.
const char kNoNetlistRecord[] =
    "CSV File Read Warning:no netlist record read (is this a netlist log?)  FILE=in.csv\n";

// Names of a fixed width, so that byte order is number order.
std::string Numbered(const char* prefix, int number, int width) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%s%0*d", prefix, width, number);
  return buffer;
}

// One net named BIG of `pairs` pins among `modules` parts, `perRecord` pairs
// a "#con" record, the parts taken in turn (pin k of part k % modules is
// P<k / modules>). Every port line lists the five first other parts and
// reaches the cut-off.
void BigNet(const ScratchDir& dir, Expectation& e, int modules, int pairs, int perRecord) {
  const int portsEach = pairs / modules;
  std::string log = "#node,BIG\n";
  for (int k = 0; k < pairs; k += perRecord) {
    log += "#con";
    for (int j = k; j < k + perRecord && j < pairs; ++j)
      log += "," + Numbered("M", j % modules, 4) + "," + Numbered("P", j / modules, 5);
    log += "\n";
  }
  log += "#all_list\n";
  WriteFile(dir / "in.csv", log);
  e.messages = Convert();
  for (int m = 0; m < modules; ++m) {
    e.output += "#module," + Numbered("M", m, 4) + "\n";
    std::string others;
    for (int other = 0, count = 0; count < 5; ++other) {
      if (other == m)
        continue;
      others += "," + Numbered("M", other, 4) + ".P00000";
      ++count;
    }
    for (int p = 0; p < portsEach; ++p)
      e.output += ",#port," + Numbered("P", p, 5) + ",BIG" + others + kCutOffMark + "\n";
  }
}

// Equality of two texts that may be hundreds of megabytes long: on a
// mismatch, only the sizes and the first differing offset are shown.
testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual)
    return testing::AssertionSuccess();
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
    ++at;
  auto around = [at](const std::string& text) {
    size_t from = at < 40 ? 0 : at - 40;
    return text.substr(from, 80);
  };
  return testing::AssertionFailure()
         << "expected " << expected.size() << " bytes, got " << actual.size()
         << "; first difference at byte " << at << "\n  expected: ..." << around(expected)
         << "\n  actual:   ..." << around(actual);
}

// One module A with `count` ports on net NET, ports in ascending order;
// the listing has one port line each and no connected modules.
std::string OnePartListing(int count) {
  std::string listing = "#module,A\n";
  for (int i = 0; i < count; ++i)
    listing += ",#port," + Numbered("P", i, 7) + ",NET,\n";
  return listing;
}

std::string OnePartLog(int count) {
  std::string log = "#node,NET\n#con";
  for (int i = 0; i < count; ++i)
    log += ",A," + Numbered("P", i, 7);
  return log;
}

// The part-name index's hash as it was before it was seeded (HashName in
// src/name_index.cc then): FNV-1a over the bytes, then a fixed mix. It is
// copied here so that the names below stay crafted against that code; to an
// index seeded at random they are ordinary names.
uint64_t UnseededNameHash(const std::string& name) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char byte : name)
    hash = (hash ^ byte) * 0x100000001b3u;
  hash ^= hash >> 29;
  hash *= 0xbf58476d1ce4e5b9u;
  return hash ^ (hash >> 32);
}

// `count` part names "Q<number>" that crowd the unseeded name index. It
// probes linearly from slot hash & (slots - 1) and doubles its slots at four
// fifths full, from 64; the names kept are those whose slot in the final
// table lies in its first sixteenth. Linear probing joins their slots into
// one run from slot 0 that grows by a slot with every name, so every new
// name walks the whole run twice (to find that it is new, then to find a
// free slot), and a lookup of one of the last names walks it once: the cost
// grows with the square of the names. While the index is smaller, the same
// names crowd the first eighth, quarter and half of its tables.
//
// Names whose slots all coincide (their low 18 bits of hash zero) would
// take 2^18 tries each, minutes of brute force for this many; one name in
// sixteen qualifies here, so the names are found at run time in a few
// million hashes, and they crowd the table about as badly.
std::vector<std::string> CrowdedNames(size_t count) {
  size_t slots = 64;
  while (count * 5 > slots * 4)
    slots *= 2;
  std::vector<std::string> names;
  names.reserve(count);
  for (uint64_t number = 0; names.size() < count; ++number) {
    std::string name = "Q" + std::to_string(number);
    if ((UnseededNameHash(name) & (slots - 1)) < slots / 16)
      names.push_back(name);
  }
  return names;
}

// `count` nets N000000... of one pin each, the pin `pinOf(k)` (part, pin)
// of net k, and one table written as a pin table with a column for each
// pin's part: a row, and a line, for each pin. Bounded at 3 s.
void PinTableOfNetsOfOnePin(const ScratchDir& dir, Expectation& e, int count,
                            const std::function<std::pair<std::string, std::string>(int)>& pinOf) {
  std::string log;
  std::string list = "#list";
  e.output = "request,part,pin,net\n";
  for (int k = 0; k < count; ++k) {
    const std::pair<std::string, std::string> pin = pinOf(k);
    const std::string net = Numbered("N", k, 6);
    log += "#node," + net + "\n#con," + pin.first + "," + pin.second + "\n";
    list += "," + pin.first;
    e.output += std::to_string(2 * count + 1) + "," + pin.first + "," + pin.second + "," + net +
                "\n";
  }
  WriteFile(dir / "in.csv", log + list + "\n");
  e.args = {"--format", "pins", "in.csv", "out.csv"};
  e.messages = Convert();
  e.seconds = 3;
}

const std::vector<HostileCase>& Cases() {
  static const std::vector<HostileCase> cases = {
      {"hundred_megabyte_line",
       [](const ScratchDir& dir, Expectation& e) {
         // One net name of 100 MB must come through whole.
         const std::string name(100 << 20, 'n');
         WriteFile(dir / "in.csv", "#node," + name + "\n#con,A,1\n#all_list\n");
         e.messages = Convert();
         e.output = "#module,A\n,#port,1," + name + ",\n";
       }},
      {"million_doubled_quotes",
       [](const ScratchDir& dir, Expectation& e) {
         // A quoted item of a million doubled quotes reads as a million
         // quotes, and is written back quoted with each one doubled.
         const int count = 1000000;
         std::string quotes(static_cast<size_t>(count), '"');
         WriteFile(dir / "in.csv",
                   "#node,\"" + quotes + quotes + "\"\n#con,A,1\n#all_list\n");
         e.messages = Convert();
         e.output = "#module,A\n,#port,1,\"" + quotes + quotes + "\",\n";
       }},
      {"million_items_on_node",
       [](const ScratchDir& dir, Expectation& e) {
         // A million blank items, then the one name: the first non-empty item
         // names the net, so the reader must have split all of them.
         std::string log = "#node";
         for (int i = 0; i < 1000000; ++i)
           log += ", ";
         log += ",LAST\n#con,A,1\n#all_list\n";
         WriteFile(dir / "in.csv", log);
         e.messages = Convert();
         e.output = "#module,A\n,#port,1,LAST,\n";
       }},
      {"million_items_on_con",
       [](const ScratchDir& dir, Expectation& e) {
         // Half a million pin pairs of one part, then one duplicate pair
         // whose column lies far past Z.
         const int count = 500000;
         WriteFile(dir / "in.csv", OnePartLog(count) + ",A,P0000000\n#all_list\n");
         e.messages = Convert() +
                      "CSV File Read Error:port duplicate error.(#con)  SEL=BDWGQ2  "
                      "FILE=in.csv  SEL_DATA=P0000000\n";
         e.output = OnePartListing(count);
       }},
      {"big_net",
       [](const ScratchDir& dir, Expectation& e) { BigNet(dir, e, 400, 20000, 1); }},
      {"net_of_100k_pins_among_2000_parts",
       [](const ScratchDir& dir, Expectation& e) { BigNet(dir, e, 2000, 100000, 8); }},
      {"table_of_two_parts_of_100k_pins_on_one_net",
       [](const ScratchDir& dir, Expectation& e) {
         // The first row of part A gathers every pin of B; each later row
         // of A must find at once that nothing is left to gather.
         const int pins = 100000;
         std::string log = "#node,N\n";
         for (int k = 0; k < pins; k += 4) {
           log += "#con";
           for (int j = k; j < k + 4; ++j)
             log += ",A," + Numbered("P", j, 7) + ",B," + Numbered("P", j, 7);
           log += "\n";
         }
         log += "#list,A\n";
         WriteFile(dir / "in.csv", log);
         e.messages = Convert();
         e.output = "#netname,A\nN," + Numbered("P", 0, 7);
         for (int j = 0; j < pins; ++j)
           e.output += ",B," + Numbered("P", j, 7);
         e.output += "\n";
         for (int j = 1; j < pins; ++j)
           e.output += "N," + Numbered("P", j, 7) + "\n";
       }},
      {"100k_distinct_names_scrambled",
       [](const ScratchDir& dir, Expectation& e) {
         // A hundred thousand parts of one pin on one net, named in random
         // order: every name is searched among all the others.
         const int parts = 100000;
         std::vector<int> order(parts);
         for (int i = 0; i < parts; ++i)
           order[i] = i;
         std::shuffle(order.begin(), order.end(), std::mt19937(42));
         std::string log = "#node,N\n";
         for (int k = 0; k < parts; k += 8) {
           log += "#con";
           for (int j = k; j < k + 8 && j < parts; ++j)
             log += "," + Numbered("Q", order[j], 6) + ",1";
           log += "\n";
         }
         log += "#list,Q000001,Q099999\n#all_list\n";
         WriteFile(dir / "in.csv", log);
         e.messages = Convert();
         // The table: one row for each column part's pin, gathering every
         // other part of the net as a pair (all in the first row).
         std::string row = "N,1,1";
         for (int i = 0; i < parts; ++i) {
           if (i != 1 && i != 99999)
             row += "," + Numbered("Q", i, 6) + ",1";
         }
         e.output = "#netname,Q000001,Q099999\n" + row + "\n";
         for (int m = 0; m < parts; ++m) {
           e.output += "#module," + Numbered("Q", m, 6) + "\n,#port,1,N";
           for (int other = 0, count = 0; count < 5; ++other) {
             if (other == m)
               continue;
             e.output += "," + Numbered("Q", other, 6) + ".1";
             ++count;
           }
           e.output += std::string(kCutOffMark) + "\n";
         }
       }},
      {"40k_tables_as_a_part_grows_by_40k_pins",
       [](const ScratchDir& dir, Expectation& e) {
         // A part U gains a pin on a net of its own before each of 40,000
         // tables of a one-pin part R on U's first net. Each table is two
         // lines; an engine that looks at all of U's pins for each (to find
         // those on R's net) costs the square of the pins. When the case
         // was added: 83 s (20,000 pins: 17 s); in linear time about 0.1 s.
         const int pins = 40000;
         std::string log = "#node,N0\n#con,U,0,R,1\n";
         for (int k = 1; k < pins; ++k)
           log += "#node,N" + std::to_string(k) + "\n#con,U," + std::to_string(k) + "\n#list,R\n";
         WriteFile(dir / "in.csv", log);
         e.messages = Convert();
         for (int k = 1; k < pins; ++k)
           e.output += "#netname,R\nN0,1,U,0\n";
         e.seconds = 2;
       }},
      {"20k_tables_of_a_resistor_beside_a_20k_pin_part",
       [](const ScratchDir& dir, Expectation& e) {
         // A part U of 20,000 pins, each on a net of its own with one
         // resistor, then 20,000 tables of the first resistor. Each table
         // is two lines; an engine that rebuilds or sorts U's pins for each
         // table, or clears marks across the model every few hundred
         // tables, costs the square of the pins: about 37 s when the case
         // was added (10,000 pins: 9 s); 0.06 s in linear time.
         const int pins = 20000;
         std::string log;
         for (int k = 0; k < pins; ++k) {
           log += "#node,N" + std::to_string(k) + "\n#con,U," + std::to_string(k) + ",R" +
                  std::to_string(k) + ",1\n";
         }
         for (int k = 0; k < pins; ++k)
           log += "#list,R0\n";
         WriteFile(dir / "in.csv", log);
         e.messages = Convert();
         for (int k = 0; k < pins; ++k)
           e.output += "#netname,R0\nN0,1,U,0\n";
         e.seconds = 2;
       }},
      {"80k_tables_of_a_part_whose_every_pin_is_on_an_excluded_net",
       [](const ScratchDir& dir, Expectation& e) {
         // A part B of 80,000 pins on the net G, which "#nolist" excludes,
         // then 80,000 tables of B: each writes its header alone. An engine
         // that walks all of B's pins for each table (to find none that
         // starts a row) costs the square of the pins: 28 s when the case
         // was added; 0.08 s in linear time.
         const int pins = 80000;
         std::string log = "#node,G\n";
         for (int k = 0; k < pins; k += 8) {
           log += "#con";
           for (int j = k; j < k + 8; ++j)
             log += ",B," + Numbered("P", j, 5);
           log += "\n";
         }
         log += "#nolist,G\n";
         for (int k = 0; k < pins; ++k)
           log += "#list,B\n";
         WriteFile(dir / "in.csv", log);
         e.messages = Convert();
         for (int k = 0; k < pins; ++k)
           e.output += "#netname,B\n";
         e.seconds = 1;
       }},
      {"table_of_a_million_columns",
       [](const ScratchDir& dir, Expectation& e) {
         // One part named in a million columns (2 MB). A cell buffer kept
         // for each column up front took 347 MiB of address space when the
         // case was added. The bound, 48 times the input, leaves about 75
         // bytes a column beside what reading the record takes (16 MiB); the
         // time bound only guards against a hang. The table has its header
         // only, as the part's one net is not listed.
         const int columns = 1000000;
         std::string names;
         for (int i = 0; i < columns; ++i)
           names += ",U";
         WriteFile(dir / "in.csv", "#node,G\n#con,U,1\n#nolist,G\n#list" + names + "\n");
         e.messages = Convert();
         e.output = "#netname" + names + "\n";
         e.seconds = 5;
         e.memoryBytes = 96LL << 20;
       }},
      {"pin_table_of_100k_one_pin_parts_in_100k_columns",
       [](const ScratchDir& dir, Expectation& e) {
         // 100,000 parts of one pin, each on a net of its own, all named by
         // one table written as a pin table: 100,000 rows of one pin each.
         // A row that clears or looks through every column's cell costs the
         // rows times the columns, although the pin table writes one line a
         // row: about 30 s; 0.3 s in linear time.
         PinTableOfNetsOfOnePin(dir, e, 100000, [](int k) {
           return std::make_pair(Numbered("R", k, 6), std::string("1"));
         });
       }},
      {"pin_table_of_a_100k_pin_part_named_in_100k_columns",
       [](const ScratchDir& dir, Expectation& e) {
         // One part of 100,000 pins, each on a net of its own, named in
         // 100,000 columns of a pin table. Its later columns start no row
         // and give no line; walking its pins again for each of them, or
         // looking through every column for each row, costs the square of
         // the pins: about a minute; 0.25 s in linear time.
         PinTableOfNetsOfOnePin(dir, e, 100000, [](int k) {
           return std::make_pair(std::string("U"), Numbered("P", k, 6));
         });
       }},
      {"200k_part_names_crowding_the_unseeded_name_index",
       [](const ScratchDir& dir, Expectation& e) {
         // 200,000 crowding names (see CrowdedNames), eight parts of one pin
         // to a net, then 400,000 pins of the last of them, each of which
         // looks it up at the far end of the run. With the unseeded index,
         // when the case was added: 99 s; with a seeded one, 0.25 to 0.45 s.
         const size_t count = 200000;
         const int lookups = 400000;
         const std::vector<std::string> names = CrowdedNames(count);
         const std::string& last = names.back();
         std::string log;
         for (size_t k = 0; k < count; k += 8) {
           log += "#node,H" + std::to_string(k / 8) + "\n#con";
           for (size_t j = k; j < k + 8; ++j)
             log += "," + names[j] + ",1";
           log += "\n";
         }
         log += "#node,L\n";
         for (int k = 0; k < lookups; k += 8) {
           log += "#con";
           for (int j = k; j < k + 8; ++j)
             log += "," + last + "," + Numbered("P", j, 6);
           log += "\n";
         }
         log += "#list," + last + "\n";
         WriteFile(dir / "in.csv", log);
         e.messages = Convert();
         // The row of pin 1 gathers the other seven parts of its net, in
         // name order; the pins on L have L to themselves.
         std::vector<std::string> net(names.end() - 8, names.end() - 1);
         std::sort(net.begin(), net.end());
         e.output = "#netname," + last + "\nH" + std::to_string(count / 8 - 1) + ",1";
         for (const std::string& name : net)
           e.output += "," + name + ",1";
         e.output += "\n";
         for (int j = 0; j < lookups; ++j)
           e.output += "L," + Numbered("P", j, 6) + "\n";
         e.seconds = 4.5;
       }},
      {"80k_batches_of_one_part_on_one_net",
       [](const ScratchDir& dir, Expectation& e) {
         // The net N named again before each of 80,000 pins of one part,
         // so that each pin is a batch of its own. A listing that finds the
         // part's connecting port on N by walking all its pins on N, once
         // for each batch, costs the square of the pins: 118 s when the case
         // was added (40,000 pins: 17 s); 0.16 s in linear time.
         const int pins = 80000;
         std::string log;
         for (int k = 0; k < pins; ++k)
           log += "#node,N\n#con,U," + Numbered("P", k, 5) + "\n";
         log += "#all_list\n";
         WriteFile(dir / "in.csv", log);
         e.messages = Convert();
         e.output = "#module,U\n";
         for (int k = 0; k < pins; ++k)
           e.output += ",#port," + Numbered("P", k, 5) + ",N,\n";
         e.seconds = 2;
       }},
      {"only_nul_bytes",
       [](const ScratchDir& dir, Expectation& e) {
         WriteFile(dir / "in.csv", std::string(1 << 20, '\0'));
         e.messages = Convert() + kNoNetlistRecord;
       }},
      {"nul_bytes_inside_names",
       [](const ScratchDir& dir, Expectation& e) {
         // A NUL reads as a space: it neither ends the line nor the item.
         static const char log[] = "#node,N\0" "1\n#con,U\0" "1,1,U2,2\n#all_list\n";
         WriteFile(dir / "in.csv", std::string(log, sizeof log - 1));
         e.messages = Convert();
         e.output = "#module,U 1\n,#port,1,N 1,U2.2\n#module,U2\n,#port,2,N 1,U 1.1\n";
       }},
      {"first_byte_ends_input",
       [](const ScratchDir& dir, Expectation& e) {
         WriteFile(dir / "in.csv", "\x1A#node,N1\n#con,U1,1\n#all_list\n");
         e.messages = Convert() + kNoNetlistRecord;
       }},
      {"random_binary",
       [](const ScratchDir& dir, Expectation& e) {
         // 4 MiB of random bytes (no 0x1A, which would end the input early),
         // then a small log that must still be read.
         std::mt19937 random(20240601);
         std::string junk(4 << 20, '\0');
         for (char& byte : junk) {
           byte = static_cast<char>(random() & 0xFF);
           if (byte == '\x1A')
             byte = '\x1B';
         }
         WriteFile(dir / "in.csv", junk + "\n#node,N1\n#con,U1,1,U2,2\n#all_list\n");
         // Its first line already holds half-width katakana and other bytes
         // that read as spaces.
         e.messages = Convert() +
                      "CSV File Read Warning:half-width katakana read as spaces  LINE=1  "
                      "FILE=in.csv\n"
                      "CSV File Read Warning:bytes read as spaces (neither ASCII nor "
                      "Shift-JIS; for UTF-8 use --utf8)  LINE=1  FILE=in.csv\n";
         e.output = "#module,U1\n,#port,1,N1,U2.2\n#module,U2\n,#port,2,N1,U1.1\n";
       }},
      {"unclosed_quote",
       [](const ScratchDir& dir, Expectation& e) {
         // The open quote takes the rest of its line, commas included, and
         // no further.
         WriteFile(dir / "in.csv", "#node,N1\n#con,U1,\"1,U2,2\n#con,U3,1\n#all_list\n");
         e.messages = Convert();
         e.output =
             "#module,U1\n,#port,\"1,U2,2\",N1,U3.1\n"
             "#module,U3\n,#port,1,N1,\"U1.1,U2,2\"\n";
       }},
      {"input_is_a_directory",
       [](const ScratchDir& dir, Expectation& e) {
         WriteFile(dir / "out.csv", "old contents\n");
         e.args = {".", "out.csv"};
         e.messages =
             "Csv File No Exist (File = .)\n\n"
             "csvfile open error.(file=.)\n";
         e.status = 2;
         e.output = "old contents\n";
       }},
      {"output_is_a_directory",
       [](const ScratchDir& dir, Expectation& e) {
         WriteFile(dir / "in.csv", "#node,N1\n#con,U1,1\n#all_list\n");
         ASSERT_EQ(0, mkdir((dir / "sub").c_str(), 0755));
         e.args = {"in.csv", "sub/"};
         e.messages = "file open error.(file=sub/)\n";
         e.status = 2;
         e.outPath.clear();
       }},
      {"output_device_full",
       [](const ScratchDir& dir, Expectation& e) {
         // Far more output than one stream buffer, so writes fail while the
         // listing is still being written, not only at the close.
         WriteFile(dir / "in.csv", OnePartLog(50000) + "\n#all_list\n");
         e.args = {"in.csv", "/dev/full"};
         e.messages = "convert in.csv -> /dev/full\nfile write error.(file=/dev/full)\n";
         e.status = 2;
         e.outPath.clear();
       }},
      {"output_read_only",
       [](const ScratchDir& dir, Expectation& e) {
         // The old contents of a file that cannot be written stay whole.
         WriteFile(dir / "in.csv", "#node,N1\n#con,U1,1\n#all_list\n");
         WriteFile(dir / "out.csv", "old contents\n");
         GiveToRunUser(dir.path());
         ASSERT_EQ(0, chmod((dir / "out.csv").c_str(), 0444));
         e.messages = "file open error.(file=out.csv)\n";
         e.status = 2;
         e.output = "old contents\n";
         e.unprivileged = true;
       }},
  };
  return cases;
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class Hostile : public testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, ExactMessagesStatusAndOutput) {
  ScratchDir dir;
  Expectation expect;
  GetParam().setup(dir, expect);
  if (HasFatalFailure())
    return;
  RunOptions options;
  options.unprivileged = expect.unprivileged;
  // An emulated processor is about ten times slower, and its emulator
  // takes an address space of its own.
  if (expect.seconds > 0)
    options.timeoutSeconds = expect.seconds * kSlowdown * (ConverterIsEmulated() ? 10 : 1);
#if !defined(TAVRIN_SANITIZED)
  if (!ConverterIsEmulated())
    options.memoryLimit = expect.memoryBytes;
#endif
  const auto start = std::chrono::steady_clock::now();
  RunResult run = RunConverter(expect.args, dir.path(), options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (expect.seconds > 0)
    RecordProperty("seconds", std::to_string(seconds));
  if (run.timedOut) {
    ADD_FAILURE() << "killed after " << std::setprecision(3) << seconds
                  << " s, over its bound of " << options.timeoutSeconds << " s";
    return;
  }
  EXPECT_EQ(0, run.signal);
  EXPECT_EQ(expect.status, run.status);
  EXPECT_EQ(kBanner + expect.messages, run.out);
  EXPECT_EQ("", run.err);
  // Nothing is left beside the files: no temporary output.
  for (const auto& entry : FolderContents(dir.path()))
    EXPECT_NE('.', entry.first[0]) << entry.first;
  if (!expect.outPath.empty()) {
    EXPECT_TRUE(SameBytes(expect.output, ReadFile(dir / expect.outPath)));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Hostile, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<HostileCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
