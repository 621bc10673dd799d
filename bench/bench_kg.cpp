// Micro benchmarks of the two hot loops, the assembly and the writing of kg.vorn, on the
// benchmark meshes, and of the number format. Run from a scratch folder: it writes kg.vorn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "maillages.h"
#include "mesh.h"
#include "model.h"
#include "stiffness.h"

namespace {

// The run's report and warnings go nowhere.
std::ostream rien(nullptr);
Calcul calcul{rien, rien};

// Reads, examines and assembles a mesh, as the programs do.
void preparer(const std::string& maillage) {
    lire_msh(maillage);
    examiner(calcul);
    construire_k(calcul);
}

void BM_ecrire_kg(benchmark::State& state, const std::string& maillage) {
    preparer(maillage);
    for (auto _ : state) ecrire_kg();
    const uint64_t lignes = 2 * static_cast<uint64_t>(nbnds) + nds_bord;
    state.counters["lignes/s"] = benchmark::Counter(
        static_cast<double>(lignes * 2 * (static_cast<uint64_t>(nbnds) + nds_bord)) *
            static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    std::remove("kg.vorn");
}
BENCHMARK_CAPTURE(BM_ecrire_kg, pleine, maillage_pleine())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ecrire_kg, plaque, maillage_plaque())->Unit(benchmark::kMillisecond);

void BM_assembler(benchmark::State& state, const std::string& maillage) {
    preparer(maillage);
    for (auto _ : state) assembler(calcul);
    state.counters["triangles/s"] = benchmark::Counter(
        static_cast<double>(nbelts) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_assembler, pleine, maillage_pleine())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_assembler, plaque, maillage_plaque())->Unit(benchmark::kMicrosecond);

void BM_reel(benchmark::State& state) {
    char t[reel_max];
    long double v = 1.51654e11L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reel(t, v));
        v += 1;
    }
}
BENCHMARK(BM_reel);

}  // namespace

BENCHMARK_MAIN();
