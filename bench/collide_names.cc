// collide_names: finds pairs of name blocks on which the old hash of names
// collides in all 64 bits, for the colliding-nets inputs of bench/run.sh
// (gen_netlist.py --explosive colliding-nets reads colliding_blocks.txt).
//
//   collide_names [--pairs K] [--threads T] [--seed S] > FILE
//   collide_names --check FILE
//
// The hash is the one below: HashName of src/name_index.cc as it was before
// it was seeded, copied here so that the names found stay crafted against
// that code whatever HashName does now. Besides the part-name index, the
// listings' tables of a large part's ports by net used it for net names. It
// is FNV-1a over the bytes, then a fixed mix; the mix is a bijection, so two
// names collide in it exactly when their FNV-1a states collide.
//
// FNV-1a reads a name byte after byte from a state of 64 bits. Two blocks
// A1 and B1 of 11 characters that lead from the starting state to one and
// the same state s1 are a collision; so are two blocks A2 and B2 that lead
// from s1 to one state s2, and so on. Any choice of one block of each of
// the K pairs then spells one of 2^K names of 11K characters, all with the
// same hash: a table ordered by this hash holds them as one run of ties,
// which a lookup walks comparing names.
//
// Each pair is found by a parallel collision search (van Oorschot and
// Wiener): the map x -> FNV-1a(s, Block(x)) on 64-bit values is iterated
// from random starts until a distinguished point (low bits zero); two
// trails that end at the same point from different starts merged at a
// collision, which a walk of both finds. A pair takes about 5.4 billion
// steps on average: 16 pairs took 90 s on 8 threads. The output is one pair
// a line, "A B", after comment lines starting with '#'. Which trails meet
// first depends on how the threads run, so two runs give different pairs;
// any pairs serve.
//
// --check reads such a file and fails unless every pair collides from the
// state the pairs before it lead to.

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

const uint64_t kFnvBasis = 0xcbf29ce484222325u;
const uint64_t kFnvPrime = 0x100000001b3u;

// The index's hash before it was seeded (src/name_index.cc): FNV-1a over
// the bytes, then mixed so that the low bits depend on every byte.
uint64_t OldHashName(const char* name) {
  uint64_t hash = kFnvBasis;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p)
    hash = (hash ^ *p) * kFnvPrime;
  hash ^= hash >> 29;
  hash *= 0xbf58476d1ce4e5b9u;
  return hash ^ (hash >> 32);
}

// FNV-1a from `state` over `bytes`: the state OldHashName mixes at the end.
uint64_t FnvFrom(uint64_t state, const std::string& bytes) {
  for (unsigned char c : bytes)
    state = (state ^ c) * kFnvPrime;
  return state;
}

// 64 characters that are names as they stand: no blank, comma, quote or
// '#', none that the reader changes.
const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-";
const int kBlock = 11;  // 11 characters of 6 bits hold 64

std::string Block(uint64_t x) {
  std::string text(kBlock, ' ');
  for (int i = 0; i < kBlock; ++i)
    text[i] = kAlphabet[(x >> (6 * i)) & 63];
  return text;
}

// One step of the search: the FNV-1a state after Block(x), read from s.
inline uint64_t Step(uint64_t s, uint64_t x) {
  for (int i = 0; i < kBlock; ++i)
    s = (s ^ static_cast<unsigned char>(kAlphabet[(x >> (6 * i)) & 63])) * kFnvPrime;
  return s;
}

// splitmix64, for the trails' random starts.
uint64_t Mix(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

const int kDistinguishedBits = 20;
const uint64_t kDistinguished = (uint64_t{1} << kDistinguishedBits) - 1;
// A trail this long has most likely entered a cycle: it is dropped.
const uint64_t kMaxTrail = uint64_t{30} << kDistinguishedBits;
// Trails each thread runs side by side, so that their multiplications
// overlap.
const int kLanes = 8;

struct Trail {
  uint64_t start;
  uint64_t length;
};

// Walks two trails that end at one distinguished point to where they
// merge; true, with the two blocks, when they merge at a collision (false
// when one start lies on the other trail).
bool Merge(uint64_t s, Trail a, Trail b, uint64_t* x, uint64_t* y) {
  uint64_t p = a.start, q = b.start;
  for (; a.length > b.length; --a.length)
    p = Step(s, p);
  for (; b.length > a.length; --b.length)
    q = Step(s, q);
  if (p == q)
    return false;
  for (;;) {
    uint64_t np = Step(s, p), nq = Step(s, q);
    if (np == nq) {
      *x = p;
      *y = q;
      return true;
    }
    p = np;
    q = nq;
  }
}

// Two blocks that lead from `s` to one state.
void FindPair(uint64_t s, int threads, uint64_t seed, uint64_t* x, uint64_t* y) {
  std::mutex lock;
  std::unordered_map<uint64_t, Trail> ends;
  std::atomic<bool> found{false};
  std::atomic<uint64_t> steps{0};
  auto work = [&](int id) {
    // Each thread's own sequence: states one step apart would give the
    // same starts, shifted by one.
    uint64_t random = seed;
    random = Mix(random) ^ (static_cast<uint64_t>(id) << 40);
    uint64_t start[kLanes], at[kLanes], length[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      start[l] = at[l] = Mix(random);
      length[l] = 0;
    }
    uint64_t done = 0;
    while (!found.load(std::memory_order_relaxed)) {
      for (int round = 0; round < 4096; ++round) {
        // Step of every lane, a character at a time: the lanes' chains of
        // multiplications run side by side.
        uint64_t state[kLanes];
        for (int l = 0; l < kLanes; ++l)
          state[l] = s;
        for (int i = 0; i < kBlock; ++i) {
          for (int l = 0; l < kLanes; ++l)
            state[l] = (state[l] ^ static_cast<unsigned char>(kAlphabet[(at[l] >> (6 * i)) & 63])) *
                       kFnvPrime;
        }
        for (int l = 0; l < kLanes; ++l)
          at[l] = state[l];
        for (int l = 0; l < kLanes; ++l) {
          ++length[l];
          if ((at[l] & kDistinguished) != 0 && length[l] < kMaxTrail)
            continue;
          if ((at[l] & kDistinguished) == 0) {
            Trail mine{start[l], length[l]};
            Trail other{0, 0};
            bool met = false;
            {
              std::lock_guard<std::mutex> guard(lock);
              auto entry = ends.emplace(at[l], mine);
              if (!entry.second) {
                other = entry.first->second;
                met = true;
              }
            }
            uint64_t a, b;
            if (met && other.start != mine.start && Merge(s, mine, other, &a, &b)) {
              std::lock_guard<std::mutex> guard(lock);
              if (!found.exchange(true)) {
                *x = a;
                *y = b;
              }
            }
          }
          start[l] = at[l] = Mix(random);
          length[l] = 0;
        }
      }
      done += 4096 * kLanes;
    }
    steps += done;
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back(work, t);
  for (std::thread& thread : pool)
    thread.join();
  fprintf(stderr, "  %.2f billion steps, %zu trails\n", static_cast<double>(steps) * 1e-9,
          ends.size());
}

int Check(const char* path) {
  std::ifstream in(path);
  std::string line;
  uint64_t s = kFnvBasis;
  std::string first, second;
  int pairs = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    size_t blank = line.find(' ');
    std::string a = line.substr(0, blank);
    std::string b = blank == std::string::npos ? "" : line.substr(blank + 1);
    uint64_t sa = FnvFrom(s, a), sb = FnvFrom(s, b);
    if (a == b || sa != sb) {
      fprintf(stderr, "collide_names: pair %d does not collide: %s %s\n", pairs + 1, a.c_str(),
              b.c_str());
      return 1;
    }
    s = sa;
    first += a;
    second += b;
    ++pairs;
  }
  if (pairs == 0) {
    fprintf(stderr, "collide_names: no pairs in %s\n", path);
    return 1;
  }
  // The whole names, through the hash as the index used it.
  if (OldHashName(first.c_str()) != OldHashName(second.c_str())) {
    fprintf(stderr, "collide_names: the names differ in hash\n");
    return 1;
  }
  printf("%d pairs: %s hashes to %016" PRIx64 "\n", pairs, first.c_str(),
         OldHashName(first.c_str()));
  return 0;
}

int Usage() {
  fprintf(stderr,
          "usage: collide_names [--pairs K] [--threads T] [--seed S] > FILE\n"
          "       collide_names --check FILE\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 16;
  int threads = 8;
  uint64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (i + 1 >= argc)
      return Usage();
    const char* value = argv[++i];
    if (flag == "--check")
      return Check(value);
    if (flag == "--pairs")
      pairs = atoi(value);
    else if (flag == "--threads")
      threads = atoi(value);
    else if (flag == "--seed")
      seed = strtoull(value, nullptr, 10);
    else
      return Usage();
  }
  if (pairs < 1 || threads < 1)
    return Usage();
  printf("# Pairs of name blocks that collide in FNV-1a, the part-name index's hash\n"
         "# before it was seeded. Pair k leads from the state the pairs before it lead\n"
         "# to; any one block of each pair, in order, spells a name, and all such names\n"
         "# have one hash. Made by bench/collide_names --pairs %d --seed %" PRIu64 "\n"
         "# --threads %d; check with bench/collide_names --check FILE.\n",
         pairs, seed, threads);
  uint64_t s = kFnvBasis;
  for (int k = 0; k < pairs; ++k) {
    fprintf(stderr, "pair %d of %d\n", k + 1, pairs);
    uint64_t x = 0, y = 0;
    FindPair(s, threads, seed * 1000 + static_cast<uint64_t>(k), &x, &y);
    std::string a = Block(x), b = Block(y);
    if (a > b)
      std::swap(a, b);
    printf("%s %s\n", a.c_str(), b.c_str());
    fflush(stdout);
    s = Step(s, x);
  }
  return 0;
}
