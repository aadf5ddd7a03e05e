// Cost of one durable settings write (WAL + synchronous=FULL: one fsync per call), of a coin
// change, and of a read that asks the file again.
// Run: store_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/store.h"

namespace {

namespace fs = std::filesystem;

// A store in a folder of its own under the system temp folder, removed afterwards.
class BenchStore {
public:
  explicit BenchStore(const char* name)
      : folder_(fs::temp_directory_path() /
                ("catarena_store_bench_" + std::to_string(getpid()) + "_" + name)),
        store_((fs::remove_all(folder_), OpenSqliteStore(folder_ / "settings.db"))) {}
  ~BenchStore() {
    store_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  Store& operator*() { return *store_; }

private:
  fs::path folder_;
  std::unique_ptr<Store> store_;
};

void BM_SetInt(benchmark::State& state) {
  BenchStore store("int");
  int coins = 0;
  for (auto _ : state) (*store).SetInt("key_coin", ++coins);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SetString(benchmark::State& state) {
  BenchStore store("string");
  // About the size of the stored skin record.
  std::string record(300, 'x');
  int n = 0;
  for (auto _ : state) {
    record[0] = static_cast<char>('a' + (++n % 26));
    (*store).SetString("skin_stage", record);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetString)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A coin change: one UPSERT that adds to the stored total, durable like a set.
void BM_AddInt(benchmark::State& state) {
  BenchStore store("add");
  for (auto _ : state) (*store).AddInt("key_coin", 1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A read asks the file again (another process may have written): one indexed SELECT.
void BM_GetInt(benchmark::State& state) {
  BenchStore store("get");
  (*store).SetInt("key_coin", 42);
  for (int i = 0; i < 50; ++i) (*store).SetString("key" + std::to_string(i), std::string(300, 'x'));
  int sum = 0;
  for (auto _ : state) sum += (*store).GetInt("key_coin");
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
