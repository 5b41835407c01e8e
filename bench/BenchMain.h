#pragma once

#include <benchmark/benchmark.h>

// The main of every benchmark executable: the link, the tables and the device model need a Qt
// application object (the chart a GUI one), then Google Benchmark runs what the command line
// selects and refuses options it does not know.
template <class Application>
int runBenchmarks(int argc, char **argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
