// run_limited: runs one command a few times under a memory limit and a
// timeout, and prints one line: STATUS BEST_WALL_S PEAK_RSS_KB RUNS.
//
//   run_limited [--repeats N] [--timeout S] [--mem-gb G] [--long S]
//               [--stdout FILE] -- COMMAND [ARG...]
//
// STATUS is "ok", "timeout", "memory" (the command ran out of the address
// space allowed: tavrin_csv's "out of memory error." with status 2,
// phases_bench's status 3, or a SIGKILL that the timeout did not send, as
// the kernel's OOM killer does), or "failed:CODE" / "signal:NUMBER" for any
// other end. The wall time is the best of the runs, from just before the
// fork to the end of the wait, so process start-up counts alike for every
// command; the peak resident size is the largest of the runs (ru_maxrss from
// wait4, in KB). A run that does not end "ok" stops the repeats, and so does
// one longer than --long seconds: RUNS says how many runs there were. The
// command's standard output goes to --stdout (default /dev/null), that of
// the last run; standard error is kept.
//
// A small C++ program rather than a script: a forked interpreter would add
// its own resident pages to the peak of every command it starts.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t alarmed = 0;

void OnAlarm(int) {
  alarmed = 1;
}

double Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool FileHolds(const char* path, const char* text) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr)
    return false;
  std::string data;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
    data.append(buffer, got);
  fclose(file);
  return data.find(text) != std::string::npos;
}

const char* BaseName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

int Usage() {
  fprintf(stderr,
          "usage: run_limited [--repeats N] [--timeout S] [--mem-gb G] "
          "[--long S] [--stdout FILE] -- COMMAND [ARG...]\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 3;
  double timeout = 600;
  double memGb = 16;
  double longRun = 30;
  const char* outPath = "/dev/null";
  int i = 1;
  for (; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc)
      return Usage();
    const char* value = argv[++i];
    if (flag == "--repeats")
      repeats = atoi(value);
    else if (flag == "--timeout")
      timeout = atof(value);
    else if (flag == "--mem-gb")
      memGb = atof(value);
    else if (flag == "--long")
      longRun = atof(value);
    else if (flag == "--stdout")
      outPath = value;
    else
      return Usage();
  }
  if (i >= argc || repeats < 1 || timeout <= 0 || memGb <= 0)
    return Usage();
  char** command = argv + i;

  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnAlarm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);  // no SA_RESTART: wait4 returns

  rlim_t limit = static_cast<rlim_t>(memGb * 1073741824.0);
  double best = -1;
  long peak = 0;
  int runs = 0;
  std::string status = "ok";
  for (int run = 0; run < repeats; ++run) {
    double start = Now();
    pid_t pid = fork();
    if (pid < 0) {
      perror("run_limited: fork");
      return 70;
    }
    if (pid == 0) {
      setpgid(0, 0);
      struct rlimit rl = {limit, limit};
      setrlimit(RLIMIT_AS, &rl);
      int in = open("/dev/null", O_RDONLY);
      int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0)
        _exit(126);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      close(in);
      close(out);
      execvp(command[0], command);
      _exit(127);
    }
    setpgid(pid, pid);
    alarmed = 0;
    struct itimerval timer;
    memset(&timer, 0, sizeof timer);
    timer.it_value.tv_sec = static_cast<time_t>(timeout);
    timer.it_value.tv_usec =
        static_cast<suseconds_t>((timeout - static_cast<double>(timer.it_value.tv_sec)) * 1e6);
    setitimer(ITIMER_REAL, &timer, nullptr);
    bool timedOut = false;
    int waitStatus = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    for (;;) {
      pid_t got = wait4(pid, &waitStatus, 0, &usage);
      if (got == pid)
        break;
      if (got < 0 && errno == EINTR) {
        if (alarmed && !timedOut) {
          timedOut = true;
          kill(-pid, SIGKILL);
          kill(pid, SIGKILL);
        }
        continue;
      }
      perror("run_limited: wait4");
      return 70;
    }
    double wall = Now() - start;
    memset(&timer, 0, sizeof timer);
    setitimer(ITIMER_REAL, &timer, nullptr);
    ++runs;
    if (usage.ru_maxrss > peak)
      peak = usage.ru_maxrss;

    if (timedOut) {
      status = "timeout";
    } else if (WIFSIGNALED(waitStatus)) {
      int sig = WTERMSIG(waitStatus);
      status = sig == SIGKILL ? "memory" : "signal:" + std::to_string(sig);
    } else {
      int code = WEXITSTATUS(waitStatus);
      if (code == 0)
        status = "ok";
      else if (code == 3 && strcmp(BaseName(command[0]), "phases_bench") == 0)
        status = "memory";
      else if (code == 2 && FileHolds(outPath, "out of memory error."))
        status = "memory";
      else
        status = "failed:" + std::to_string(code);
    }
    if (status != "ok") {
      best = wall;
      break;
    }
    if (best < 0 || wall < best)
      best = wall;
    if (wall > longRun)
      break;
  }
  printf("%s %.6f %ld %d\n", status.c_str(), best, peak, runs);
  return 0;
}
