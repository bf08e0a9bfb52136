// phases_bench: the phases of one conversion, timed apart on given netlist
// logs.
//
//   phases_bench [benchmark flags] FILE...
//   TAVRIN_BENCH_FILE=FILE[:FILE...] phases_bench [benchmark flags]
//
// For every file four benchmarks are registered:
//
//   read/NAME      a CsvInf_T over the file, every record read and split,
//                  every item looked at. Bytes and records of the input.
//   build/NAME     the model: the conversion's record loop over a copy of
//                  the file without its "#list" and "#all_list" lines,
//                  then the last batch committed; reading included (the
//                  read phase gives it alone). The counter free_s is the
//                  time to destroy the model afterwards, which a whole run
//                  pays too. The heap is handed back to the system after
//                  each pass, so every pass starts as cold as a fresh
//                  process.
//   list/NAME      DoList on the file's first "#list" record, against the
//                  model of every model record of the file. Bytes and lines
//                  of the output.
//   all_list/NAME  DoAllList against that same model. Bytes and lines of
//                  the output.
//
// Output goes through Put, which counts and keeps nothing. The model of the
// list phases is built once per file and kept while that file's benchmarks
// run. Without memory the binary prints "out of memory" to standard error
// and exits with status 3.

#include <benchmark/benchmark.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "net_csv_inf.h"
#include "velmo/csv_inf.h"
#include "velmo/none.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kStatusOutOfMemory = 3;

void OutOfMemory() {
  static const char kMessage[] = "out of memory\n";
  ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)ignored;
  _exit(kStatusOutOfMemory);
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Gives the freed heap back to the system, so that the next pass faults its
// pages in again as a fresh process does, instead of reusing warm memory.
void ReleaseHeap() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// The engine with its output counted, and its handlers within reach.
class CountingEngine : public NetCsvInf_T {
 public:
  void Put(const char* text) override {
    bytes += strlen(text);
    ++lines;
  }
  void Commit() { CloseNet(); }
  void List(velmo::CsvInf_T* csv) { DoList(csv); }
  void AllList(velmo::CsvInf_T* csv) { DoAllList(csv); }

  uint64_t bytes = 0;
  uint64_t lines = 0;
};

// Whether a raw line of a log is a "#list" or "#all_list" record: its first
// field, blanks trimmed, is one of those words. (The board logs measured
// here quote no command word.)
bool IsRequestLine(const std::string& line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos)
    return false;
  size_t end = line.find(',', start);
  std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  word.erase(word.find_last_not_of(" \t\r") + 1);
  return word == "#list" || word == "#all_list";
}

// A copy of the log at `path` without its listing records, made once per
// file in a temporary file: the model records alone.
std::string ModelRecordsOf(const std::string& path) {
  static std::map<std::string, std::string> made;
  auto found = made.find(path);
  if (found != made.end())
    return found->second;
  char name[] = "/tmp/phases_bench.XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) {
    perror("mkstemp");
    exit(1);
  }
  close(fd);
  std::ifstream in(path, std::ios::binary);
  std::ofstream out(name, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!IsRequestLine(line))
      out << line << '\n';
  }
  return made[path] = name;
}

int64_t FileBytes(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0)
    return -1;
  return static_cast<int64_t>(info.st_size);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The model of one file, kept for the list phases of that file.
struct Model {
  std::string path;
  std::unique_ptr<CountingEngine> engine;
  // A reader whose current record is the file's first "#list", or none.
  std::unique_ptr<velmo::CsvInf_T> listRecord;
};

Model& ModelOf(const std::string& path) {
  static Model model;
  if (model.path == path && model.engine)
    return model;
  model.engine.reset();
  model.listRecord.reset();
  model.path = path;
  model.engine.reset(new CountingEngine);
  velmo::CsvInf_T csv(ModelRecordsOf(path).c_str());
  model.engine->ReadRecords(&csv);
  model.engine->Commit();
  // A reader on the first "#list" record of the file, if there is one.
  std::unique_ptr<velmo::CsvInf_T> list(new velmo::CsvInf_T(path.c_str()));
  while (list->ReadRecord() != -1) {
    const char* word = list->GetItem(0);
    if (word != velmo::NONE && strcmp(word, "#list") == 0) {
      model.listRecord = std::move(list);
      break;
    }
  }
  return model;
}

void BM_Read(benchmark::State& state, const std::string& path) {
  int64_t bytes = FileBytes(path);
  int64_t records = 0;
  int64_t items = 0;
  for (auto _ : state) {
    velmo::CsvInf_T csv(path.c_str());
    records = 0;
    items = 0;
    while (csv.ReadRecord() != -1) {
      ++records;
      for (int32_t i = 0; i < csv.ItemCount(); ++i) {
        const char* item = csv.GetItem(i);
        benchmark::DoNotOptimize(item);
        if (item != velmo::NONE)
          ++items;
      }
    }
  }
  state.SetBytesProcessed(bytes * state.iterations());
  state.SetItemsProcessed(records * state.iterations());
  state.counters["records"] = static_cast<double>(records);
  state.counters["items"] = static_cast<double>(items);
}

void BM_Build(benchmark::State& state, const std::string& path) {
  const std::string records = ModelRecordsOf(path);
  int64_t bytes = FileBytes(path);
  double freeing = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    velmo::CsvInf_T csv(records.c_str());
    CountingEngine* engine = new CountingEngine;
    engine->ReadRecords(&csv);
    engine->Commit();
    Clock::time_point built = Clock::now();
    delete engine;
    Clock::time_point freed = Clock::now();
    state.SetIterationTime(Seconds(start, built));
    freeing += Seconds(built, freed);
    ReleaseHeap();
  }
  state.SetBytesProcessed(bytes * state.iterations());
  state.counters["free_s"] = benchmark::Counter(freeing, benchmark::Counter::kAvgIterations);
}

// Runs one listing of the model per iteration and reports the bytes and
// lines it writes.
template <typename Listing>
void MeasureListing(benchmark::State& state, Model& model, Listing listing) {
  uint64_t bytes = 0;
  uint64_t lines = 0;
  for (auto _ : state) {
    model.engine->bytes = 0;
    model.engine->lines = 0;
    listing();
    bytes = model.engine->bytes;
    lines = model.engine->lines;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(lines) * state.iterations());
  state.counters["out_bytes"] = static_cast<double>(bytes);
  state.counters["out_lines"] = static_cast<double>(lines);
}

void BM_List(benchmark::State& state, const std::string& path) {
  Model& model = ModelOf(path);
  if (!model.listRecord) {
    state.SkipWithError("the file has no #list record");
    return;
  }
  MeasureListing(state, model, [&model] { model.engine->List(model.listRecord.get()); });
}

void BM_AllList(benchmark::State& state, const std::string& path) {
  Model& model = ModelOf(path);
  // The listing reads no item of its record, only the encoding of the
  // input, which the first line tells.
  velmo::CsvInf_T csv(path.c_str());
  csv.ReadRecord();
  MeasureListing(state, model, [&model, &csv] { model.engine->AllList(&csv); });
}

std::vector<std::string> InputFiles(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i)
    files.push_back(argv[i]);
  if (files.empty()) {
    const char* list = getenv("TAVRIN_BENCH_FILE");
    std::string rest = list == nullptr ? "" : list;
    size_t from = 0;
    while (from <= rest.size()) {
      size_t colon = rest.find(':', from);
      if (colon == std::string::npos)
        colon = rest.size();
      if (colon > from)
        files.push_back(rest.substr(from, colon - from));
      from = colon + 1;
    }
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], "--", 2) == 0) {
      fprintf(stderr, "phases_bench: unknown flag %s\n", argv[i]);
      return 1;
    }
  }
  std::vector<std::string> files = InputFiles(argc, argv);
  if (files.empty()) {
    fprintf(stderr,
            "usage: phases_bench [benchmark flags] FILE...\n"
            "   or: TAVRIN_BENCH_FILE=FILE[:FILE...] phases_bench "
            "[benchmark flags]\n");
    return 1;
  }
  for (const std::string& path : files) {
    if (velmo::FileExists(path.c_str()) != 0) {
      fprintf(stderr, "phases_bench: cannot read %s\n", path.c_str());
      return 1;
    }
  }
  for (const std::string& path : files) {
    std::string name = BaseName(path);
    benchmark::RegisterBenchmark(("read/" + name).c_str(), BM_Read, path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("build/" + name).c_str(), BM_Build, path)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark(("list/" + name).c_str(), BM_List, path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("all_list/" + name).c_str(), BM_AllList,
                                 path)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
