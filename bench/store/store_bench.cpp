// Cost of the store's calls as the game makes them: one durable write per gain, reads every
// frame for the menu labels. Files go to ARENA_BENCH_DIR when set (a real disk matters: the
// write cost is the sync), else to the system's temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/alloc_counter.h"
#include "platform/store/key_value_store.h"

namespace {

namespace fs = std::filesystem;
using arena::store::KeyValueStore;

// Owns a temporary directory from construction to destruction. The benchmarks declare it before
// their store, so the store is destroyed first and the directory is removed after it.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("ARENA_BENCH_DIR");
        // mkdtemp rewrites the six X's in place, so the path has to be a writable string. It
        // reaches dir_ only on success; after a failure dir_ stays empty, which is what Ok()
        // tests. A variable that is set but empty counts as unset.
        std::string pattern =
            ((base && *base) ? fs::path(base) : fs::temp_directory_path()) / "arena-store-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    }
    ~ScratchFolder() {
        // With an error_code, remove_all reports a failed removal there instead of throwing, and
        // an exception leaving a destructor would end the run.
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    fs::path File() const { return dir_ / "profile.db"; }
    bool Ok() const { return !dir_.empty(); }

private:
    fs::path dir_;
};

void ReportAllocations(benchmark::State& state, const arena::bench::AllocationScope& scope) {
    // kAvgIterations divides the total by the iteration count: 3000 allocations over 1000
    // iterations show as 3.
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(scope.Count()), benchmark::Counter::kAvgIterations);
}

KeyValueStore OpenFor(benchmark::State& state, const ScratchFolder& folder, bool on_disk) {
    if (on_disk && !folder.Ok()) state.SkipWithError("no scratch folder");
    KeyValueStore store =
        on_disk ? KeyValueStore::Open(folder.File()) : KeyValueStore::OpenInMemory();
    // Without this check a run that fell back would report memory speed under the on-disk label.
    if (on_disk && !store.IsPersistent()) state.SkipWithError("store fell back to memory");
    return store;
}

void BM_SetInt(benchmark::State& state) {
    ScratchFolder folder;
    KeyValueStore store = OpenFor(state, folder, state.range(0) != 0);
    std::int32_t value = 0;
    const arena::bench::AllocationScope scope;
    // The counter goes up before each write, so the values run 1, 2, 3 and no write repeats the
    // one before it.
    for (auto _ : state) store.SetInt("koin", ++value);
    ReportAllocations(state, scope);
}
BENCHMARK(BM_SetInt)->ArgName("on_disk")->Arg(1)->Arg(0);

void BM_SetString(benchmark::State& state) {
    ScratchFolder folder;
    KeyValueStore store = OpenFor(state, folder, true);
    // Alternate the value: SQLite skips the page write, and so the sync, for an unchanged one.
    const std::string names[2] = {"Pemain Nomor Satu", "Pemain Nomor Dua"};
    std::size_t i = 0;
    const arena::bench::AllocationScope scope;
    // i is raised first and its low bit picks the name: 1 gives names[1], 2 gives names[0], 3
    // gives names[1].
    for (auto _ : state) store.SetString("SavedNama", names[++i & 1]);
    ReportAllocations(state, scope);
}
BENCHMARK(BM_SetString);

void BM_GetInt(benchmark::State& state) {
    ScratchFolder folder;
    KeyValueStore store = OpenFor(state, folder, state.range(0) != 0);
    // The key read below sits among 100 others, so the lookup is not made in a store of one entry.
    // The scope starts after this seeding.
    for (int i = 0; i < 100; ++i) store.SetInt("key" + std::to_string(i), i);
    store.SetInt("koin", 1234);
    const arena::bench::AllocationScope scope;
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("koin"));
    ReportAllocations(state, scope);
}
BENCHMARK(BM_GetInt)->ArgName("on_disk")->Arg(1)->Arg(0);

void BM_GetIntAbsent(benchmark::State& state) {
    ScratchFolder folder;
    KeyValueStore store = OpenFor(state, folder, true);
    const arena::bench::AllocationScope scope;
    // Nothing writes "gem" to this fresh store, so each call takes the path of a missing key.
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("gem"));
    ReportAllocations(state, scope);
}
BENCHMARK(BM_GetIntAbsent);

void BM_GetString(benchmark::State& state) {
    ScratchFolder folder;
    KeyValueStore store = OpenFor(state, folder, true);
    store.SetString("SavedNama", "Budi");
    const arena::bench::AllocationScope scope;
    for (auto _ : state) benchmark::DoNotOptimize(store.GetString("SavedNama"));
    ReportAllocations(state, scope);
}
BENCHMARK(BM_GetString);

void BM_HasKey(benchmark::State& state) {
    ScratchFolder folder;
    KeyValueStore store = OpenFor(state, folder, true);
    store.SetString("SavedNama", "Budi");
    const arena::bench::AllocationScope scope;
    // The key was written above, so this times a check that finds it.
    for (auto _ : state) benchmark::DoNotOptimize(store.HasKey("SavedNama"));
    ReportAllocations(state, scope);
}
BENCHMARK(BM_HasKey);

// Opening includes the integrity check, paid once per run.
void BM_Open(benchmark::State& state) {
    ScratchFolder folder;
    { OpenFor(state, folder, true).SetInt("koin", 1); }
    // The temporary store lives until the end of the statement, so each iteration times opening,
    // one read and destruction. The block above has already created the file and let go of its own
    // store.
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyValueStore::Open(folder.File()).GetInt("koin"));
}
BENCHMARK(BM_Open);

}  // namespace

BENCHMARK_MAIN();
