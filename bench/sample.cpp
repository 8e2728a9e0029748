// One sample of the machine as the Monitor takes it every three seconds,
// SystemSample::read() with this machine's own processes and with 1,000
// more sleeping ones. Goal: a median of at most 30 ms with the 1,000 extra
// processes. Prints the median of 15 repetitions of 10 reads each.

#include "services/system_sample.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

constexpr int kExtraProcesses = 1000;

// Sleeping children, ended and reaped when the benchmark ends.
class Sleepers {
public:
    explicit Sleepers(int count) {
        char program[] = "/bin/sleep";
        char seconds[] = "900";
        char* argv[] = {program, seconds, nullptr};
        for (int i = 0; i < count; ++i) {
            pid_t pid = -1;
            if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
                std::perror("posix_spawn");
                std::exit(1);
            }
            pids_.push_back(pid);
        }
    }
    ~Sleepers() {
        for (pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> pids_;
};

int processCount() {
    int count = 0;
    DIR* table = ::opendir("/proc");
    if (!table) return 0;
    while (const dirent* entry = ::readdir(table)) count += entry->d_name[0] >= '1' && entry->d_name[0] <= '9';
    ::closedir(table);
    return count;
}

void sample(benchmark::State& state) {
    // Made once, on the first run that needs them, for every repetition.
    static std::vector<Sleepers*> extra;
    if (state.range(0) > 0 && extra.empty()) {
        extra.push_back(new Sleepers(static_cast<int>(state.range(0))));
        std::atexit([] {
            for (Sleepers* sleepers : extra) delete sleepers;
        });
        // Let them settle into their sleep before timing.
        ::usleep(500 * 1000);
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        const SystemSample taken = SystemSample::read();
        rows = static_cast<std::size_t>(taken.processes.size());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["processes"] = processCount();
    state.counters["rows"] = static_cast<double>(rows);
}

}  // namespace

BENCHMARK(sample)
    ->ArgName("extra")
    ->Arg(0)
    ->Arg(kExtraProcesses)
    ->Iterations(10)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
