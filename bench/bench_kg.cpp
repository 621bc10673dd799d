// Micro benchmarks of the hot loops, the reading of the mesh, the assembly and the writing
// of kg.vorn and kg.mtx, on the benchmark meshes, and of the number formats: the 6 digits of
// kg.vorn, and the 21 of kg.mtx against printf("%.20Le") on the values of an assembled
// matrix. Run from a scratch folder: it writes kg.vorn and kg.mtx.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "maillages.h"
#include "mesh.h"
#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

namespace {

// The run's report and warnings go nowhere.
std::ostream rien(nullptr);
Calcul calcul{rien, rien};

// Reads, examines and assembles a mesh, as the programs do.
void preparer(const std::string& maillage) {
    charger_texte(calcul, maillage);
    construire_k(calcul);
}

// The mesh reader alone on the text of a mesh file.
void BM_lire_msh(benchmark::State& state, const std::string& maillage) {
    for (auto _ : state) benchmark::DoNotOptimize(lire_msh(maillage));
    state.counters["octets/s"] = benchmark::Counter(
        static_cast<double>(maillage.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_lire_msh, plaque, maillage_plaque())->Unit(benchmark::kMicrosecond);

void BM_ecrire_kg(benchmark::State& state, const std::string& maillage) {
    preparer(maillage);
    for (auto _ : state) ecrire_kg();
    state.counters["lignes/s"] = benchmark::Counter(
        static_cast<double>(ordre_k() * colonnes_kg()) *
            static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    std::remove("kg.vorn");
}
BENCHMARK_CAPTURE(BM_ecrire_kg, pleine, maillage_pleine())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ecrire_kg, plaque, maillage_plaque())->Unit(benchmark::kMillisecond);

// The assembly on one thread, and on as many as it takes by itself (argument 0).
void BM_assembler(benchmark::State& state, const std::string& maillage) {
    preparer(maillage);
    const unsigned fils = static_cast<unsigned>(state.range(0));
    for (auto _ : state) assembler(calcul, fils);
    state.counters["triangles/s"] = benchmark::Counter(
        static_cast<double>(nbelts) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_assembler, pleine, maillage_pleine())->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_assembler, plaque, maillage_plaque())->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_reel(benchmark::State& state) {
    char t[reel_max];
    long double v = 1.51654e11L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reel(t, v));
        v += 1;
    }
}
BENCHMARK(BM_reel);

// The lower triangle's non-zeros of the plate's matrix, in the order kg.mtx writes them.
std::vector<long double> valeurs_plaque() {
    preparer(maillage_plaque());
    std::vector<long double> v;
    for (uint64_t j = 1; j <= ordre_k(); ++j) {
        const LigneK l = ligne_de_k(j);
        for (std::size_t a = 0; a < l.n; ++a)
            if (l.c[a] >= j && l.v[a] != 0) v.push_back(l.v[a]);
    }
    return v;
}

template <class Ecrire>
void valeurs(benchmark::State& state, Ecrire ecrire) {
    static const std::vector<long double> v = valeurs_plaque();
    char t[64];
    std::size_t i = 0, octets = 0;
    for (auto _ : state) {
        octets += static_cast<std::size_t>(ecrire(t, v[i]));
        benchmark::DoNotOptimize(t);
        if (++i == v.size()) i = 0;
    }
    state.counters["octets/valeur"] =
        static_cast<double>(octets) / static_cast<double>(state.iterations());
}
void BM_reel_exact(benchmark::State& state) { valeurs(state, reel_exact); }
BENCHMARK(BM_reel_exact);
void BM_printf_20Le(benchmark::State& state) {
    valeurs(state, [](char* t, long double x) { return std::snprintf(t, 64, "%.20Le", x); });
}
BENCHMARK(BM_printf_20Le);

void BM_ecrire_mtx(benchmark::State& state, const std::string& maillage) {
    preparer(maillage);
    for (auto _ : state) ecrire_mtx(calcul);
    FILE* f = std::fopen("kg.mtx", "rb");
    std::fseek(f, 0, SEEK_END);
    const long octets = std::ftell(f);
    std::fclose(f);
    state.counters["octets/s"] = benchmark::Counter(
        static_cast<double>(octets) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    std::remove("kg.mtx");
}
BENCHMARK_CAPTURE(BM_ecrire_mtx, plaque, maillage_plaque())->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
