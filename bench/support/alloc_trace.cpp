/*
 * Prints a backtrace for allocations made during a TraceScope. RunBenchmarks takes its own flag
 * out of the arguments and installs the hook; a scope then turns tracing on if the flag was seen
 * and off when it ends. The switch is a plain bool and not a counter, so the end of an inner scope
 * also ends the tracing of an outer one.
 */
#include "bench/support/alloc_trace.h"

#include <benchmark/benchmark.h>
#include <execinfo.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/support/alloc_counter.h"

namespace arena::bench {
namespace {

bool g_requested = false;
bool g_tracing = false;
thread_local bool t_inHook = false;

void TraceHook(std::uint64_t) {
    if (!g_tracing || t_inHook) return;
    // Kept per thread, so that an allocation made while printing returns at once instead of
    // recursing into the hook.
    t_inHook = true;
    void* frames[20];
    const int n = backtrace(frames, 20);
    backtrace_symbols_fd(frames, n, 2);
    std::fprintf(stderr, "--\n");
    t_inHook = false;
}

}  // namespace

TraceScope::TraceScope() {
    g_tracing = g_requested;
}
TraceScope::~TraceScope() {
    g_tracing = false;
}

int RunBenchmarks(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace_allocs") == 0) {
            g_requested = true;
            void* warm[4];
            backtrace(warm, 4);  // loads the unwinder before any frame is traced
        } else {
            args.push_back(argv[i]);
        }
    }
    SetAllocationHook(&TraceHook);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace arena::bench
