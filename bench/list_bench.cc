// The cost of one search in a name-ordered list, with and without its index,
// for list sizes around the threshold from which the index is used: the two
// curves cross where a walk from the cursor stops being cheaper.
//
//   build-bench/bench/list_bench --benchmark_filter=Find

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "velmo/mem_fp.h"
#include "velmo/none.h"
#include "velmo/schar.h"

namespace {

struct Named {
  velmo::sChar* name;
};

// A list of `size` names like those of a board (R1, R10, ...), and keys
// drawn from them and from names between them, in random order.
void FindInList(benchmark::State& state, velmo::MEM_FP::Indexing indexing) {
  const int size = static_cast<int>(state.range(0));
  std::mt19937 random(1);
  std::vector<std::string> names;
  for (int i = 0; i < size; ++i)
    names.push_back("R" + std::to_string(random() % 100000));
  velmo::MemHeader_T key;
  velmo::MEM_FP list(&key);
  list.SetIndexing(indexing);
  std::vector<Named> elements(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    elements[i].name = new velmo::sChar(names[i].c_str());
    key.name = names[i].c_str();
    key.data = &elements[i];
    list.Insert();
  }
  std::vector<std::string> keys;
  for (int i = 0; i < 1024; ++i)
    keys.push_back(random() % 2 ? names[random() % names.size()]
                                : "R" + std::to_string(random() % 100000) + "x");
  size_t next = 0;
  for (auto _ : state) {
    key.name = keys[next++ & 1023].c_str();
    benchmark::DoNotOptimize(list.Find());
  }
  state.SetItemsProcessed(state.iterations());
  for (Named& element : elements)
    delete element.name;
}

void BM_FindByWalk(benchmark::State& state) {
  FindInList(state, velmo::MEM_FP::kIndexNever);
}

void BM_FindByIndex(benchmark::State& state) {
  FindInList(state, velmo::MEM_FP::kIndexAlways);
}

BENCHMARK(BM_FindByWalk)->DenseRange(4, 32, 4)->Arg(64)->Arg(256);
BENCHMARK(BM_FindByIndex)->DenseRange(4, 32, 4)->Arg(64)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
