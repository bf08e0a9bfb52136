// alternate: runs several commands in turn, round after round, all pinned
// to one CPU, and prints for each the median and the best wall time and
// the median over that of the first command.
//
//   alternate [--cpu N] [--rounds R] -- COMMAND [ARG...] [-- COMMAND...]
//
// On a shared, noisy machine only times taken side by side compare: taking
// the commands in turn spreads any slow spell over all of them, pinning
// keeps the scheduler from moving them between caches, and the median of
// the rounds drops the odd interrupted run. Each command's standard output
// and error go to /dev/null; a command that does not exit 0 is reported
// and ends the run with status 1. One line per command:
//
//   NAME  median MS  best MS  xfirst RATIO

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One run of `argv`; its wall time in seconds, or a negative value when it
// did not exit 0.
double TimeOnce(char* const* argv) {
  const double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid)
    return -1;
  const double elapsed = Now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int Usage() {
  fprintf(stderr, "usage: alternate [--cpu N] [--rounds R] -- COMMAND [ARG...] [-- COMMAND...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int cpu = 0;
  int rounds = 11;
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    if (strcmp(argv[i], "--cpu") == 0 && i + 1 < argc)
      cpu = atoi(argv[++i]);
    else if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = atoi(argv[++i]);
    else
      return Usage();
  }
  std::vector<std::vector<char*>> commands;
  for (; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0)
      commands.emplace_back();
    else
      commands.back().push_back(argv[i]);
  }
  if (commands.empty() || rounds < 1)
    return Usage();
  for (std::vector<char*>& command : commands) {
    if (command.empty())
      return Usage();
    command.push_back(nullptr);
  }

  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0)
    perror("alternate: sched_setaffinity");

  std::vector<std::vector<double>> times(commands.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < commands.size(); ++k) {
      double elapsed = TimeOnce(commands[k].data());
      if (elapsed < 0) {
        fprintf(stderr, "alternate: %s failed\n", commands[k][0]);
        return 1;
      }
      times[k].push_back(elapsed);
    }
  }
  const double first = Median(times[0]);
  for (size_t k = 0; k < commands.size(); ++k) {
    const double median = Median(times[k]);
    printf("%s  median %.2f  best %.2f  xfirst %.1f\n", commands[k][0], median * 1e3,
           *std::min_element(times[k].begin(), times[k].end()) * 1e3, median / first);
  }
  return 0;
}
