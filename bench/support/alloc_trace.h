#pragma once

namespace arena::bench {

// Google Benchmark's main with one option of the project's: --trace_allocs prints a backtrace
// of every allocation made inside a TraceScope, to find where timed frames allocate.
int RunBenchmarks(int argc, char** argv);

// Traces the allocations made while it lives, when --trace_allocs was given.
class TraceScope {
public:
    TraceScope();
    ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
};

}  // namespace arena::bench
