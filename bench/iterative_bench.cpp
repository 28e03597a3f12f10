// The iterative solver (FFT Hamiltonian, block eigensolver) against LAPACK on the same grid
// Hamiltonian with true pi, one thread: dsyevr for the same lowest levels with their vectors
// and dsyevd for all of them, for the bound levels of the Morse oscillator on 0.5 .. 3.0 A at
// 1,500, 3,000 and 10,000 points. Times are process CPU seconds (wall seconds beside them),
// medians of the repetitions (3, and 1 at 10,000 points where LAPACK takes minutes); the
// ratios follow, with the largest level difference to dsyevr. Then the program runs itself
// again with --large for the time and peak memory of 100,000 points alone in a process. First,
// the cost of a steep wall: a Lennard-Jones curve from 1 A against the same from 2.5 A
// (--wall runs that alone).
#include <lapacke.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <variant>
#include <vector>

#include "engine/iterative_solver.h"
#include "engine/potentials.h"
#include "engine/units.h"

extern "C" void openblas_set_num_threads(int threads);

namespace {

using namespace quorin;

constexpr double kMass = 1.00787; // amu

struct Curve {
    std::vector<double> x, V; // angstrom, cm-1, 0-based
};

Curve morse(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n) + 1), v(static_cast<std::size_t>(n) + 1);
    kernels::Morse({0.5, 3.0, double(n)}, 1.207, 2.3931, 51707, x, v);
    return {{x.begin() + 1, x.end()}, {v.begin() + 1, v.end()}};
}

// The dense grid Hamiltonian with true pi, hartree, column-major.
std::vector<double> dense(const Curve& c)
{
    const int n = static_cast<int>(c.x.size());
    const double dx = (c.x[n - 1] - c.x[0]) / (n - 1);
    const double box = n * dx / kBohr;
    const double t0 = kPiFull * kPiFull / (kAmu * kMass * box * box);
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int k = i - j;
            const double s = std::sin(kPiFull * k / n);
            a[static_cast<std::size_t>(j) * n + i] =
                k == 0 ? t0 * (double(n) * n + 2) / 6 + c.V[i] / kHartree : (k % 2 ? -1.0 : 1.0) * t0 / (s * s);
        }
    return a;
}

struct Timing {
    double cpu = 0, wall = 0;
};

template <class F>
Timing timed(F&& f)
{
    timespec c0{}, c1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    const auto w0 = std::chrono::steady_clock::now();
    f();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    const auto w1 = std::chrono::steady_clock::now();
    return {double(c1.tv_sec - c0.tv_sec) + 1e-9 * double(c1.tv_nsec - c0.tv_nsec),
            std::chrono::duration<double>(w1 - w0).count()};
}

Timing median(std::vector<Timing> t)
{
    std::sort(t.begin(), t.end(), [](const Timing& a, const Timing& b) { return a.cpu < b.cpu; });
    return t[t.size() / 2];
}

// dsyevr for the K lowest levels with vectors (levels returned in cm-1).
std::vector<double> lowestByDsyevr(std::vector<double> a, int n, int K)
{
    std::vector<double> w(static_cast<std::size_t>(n)), z(static_cast<std::size_t>(n) * K);
    std::vector<lapack_int> support(2 * static_cast<std::size_t>(K));
    lapack_int found = 0;
    if (LAPACKE_dsyevr(LAPACK_COL_MAJOR, 'V', 'I', 'L', n, a.data(), n, 0, 0, 1, K, 0, &found, w.data(), z.data(), n,
                       support.data()) != 0)
        std::exit(1);
    w.resize(static_cast<std::size_t>(K));
    for (double& e : w)
        e *= kHartree;
    return w;
}

// The argon-like Lennard-Jones curve 4 eps ((s/x)^12 - (s/x)^6), eps 99.5 cm-1, s 3.4 A,
// mass 19.98 amu, from xmin to 12 A on 20,000 points: from 1 A its wall reaches 1e9 cm-1, 36
// times the grid's largest kinetic energy; from 2.5 A it stays below 1.4e4 cm-1. The steep wall
// once took 26 times as long as the mild one (18.5 s against 0.7 s, 577 block iterations
// against 96), since the kinetic preconditioner handles points whose V lies decades above the
// levels badly; the preconditioner by decades brings the ratio near 1.
void wallRatio()
{
    const auto lj = [](double xmin) {
        const int n = 20000;
        Curve c;
        for (int i = 0; i < n; ++i) {
            const double x = xmin + i * (12 - xmin) / (n - 1);
            const double r6 = std::pow(3.4 / x, 6);
            c.x.push_back(x);
            c.V.push_back(4 * 99.5 * (r6 * r6 - r6));
        }
        return c;
    };
    const double mass = 19.98;
    std::printf("Lennard-Jones, 20,000 points, 12 levels (8 bound); CPU s (wall s), block iterations\n");
    double cpu[2] = {0, 0};
    int k = 0;
    for (const double xmin : {1.0, 2.5}) {
        const Curve c = lj(xmin);
        IterativeLevels out;
        const Timing t = timed([&] {
            auto r = solveLowest(c.x, c.V, mass, 12);
            if (!std::holds_alternative<IterativeLevels>(r))
                std::exit(1);
            out = std::get<IterativeLevels>(r);
        });
        std::printf("  xmin %.1f A: %7.3f (%6.3f) s, %d iterations, E0 %.6f cm-1\n", xmin, t.cpu, t.wall, out.iterations,
                    out.levels[0]);
        cpu[k++] = t.cpu;
    }
    std::printf("  steep wall / mild wall: %.2f (was 26)\n", cpu[0] / cpu[1]);
    std::fflush(stdout);
}

int largeRun()
{
    const int n = 100000;
    const Curve c = morse(n);
    const int K = semiclassicalLevelCount(c.x, c.V, kMass, boundThreshold(c.V, false));
    IterativeLevels out;
    const Timing t = timed([&] {
        auto r = solveLowest(c.x, c.V, kMass, K);
        if (!std::holds_alternative<IterativeLevels>(r))
            std::exit(1);
        out = std::get<IterativeLevels>(r);
    });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const int bound = boundLevelCount(out.levels, boundThreshold(c.V, false));
    std::printf("%d points, %d levels (%d bound): %.2f s CPU (%.2f s wall), peak %.0f MB, %d block iterations\n", n, K,
                bound, t.cpu, t.wall, usage.ru_maxrss / 1024.0, out.iterations);
    std::printf("targets: under 10 s (%s), under 500 MB (%s)\n", t.cpu < 10 ? "met" : "missed",
                usage.ru_maxrss / 1024.0 < 500 ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    openblas_set_num_threads(1);
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--large")
            return largeRun();
        if (std::string(argv[i]) == "--wall") {
            wallRatio();
            return 0;
        }
    }
    wallRatio();

    // The bound levels: those below the lower grid end's potential, counted once by dsyevr
    // over that energy range on the smallest grid.
    const Curve c0 = morse(1500);
    const double threshold = boundThreshold(c0.V, false);
    int K = 0;
    {
        std::vector<double> a = dense(c0), w(1500), z(1500);
        std::vector<lapack_int> support(2 * 1500);
        lapack_int found = 0;
        LAPACKE_dsyevr(LAPACK_COL_MAJOR, 'N', 'V', 'L', 1500, a.data(), 1500, -1e9, threshold / kHartree, 0, 0, 0,
                       &found, w.data(), z.data(), 1500, support.data());
        K = static_cast<int>(found);
    }
    std::printf("Morse 0.5 .. 3.0 A, %d bound levels with vectors, one thread; CPU s (wall s)\n", K);
    std::printf("%8s %16s %16s %16s %10s %10s %12s\n", "points", "iterative", "dsyevr", "dsyevd", "it/dsyevr",
                "it/dsyevd", "max |dE| cm-1");
    for (const int n : {1500, 3000, 10000}) {
        const int reps = n >= 10000 ? 1 : 3;
        const Curve c = morse(n);
        const std::vector<double> a = dense(c);
        std::vector<Timing> ti, tr, td;
        std::vector<double> iterative, lapack;
        for (int r = 0; r < reps; ++r) {
            ti.push_back(timed([&] {
                auto out = solveLowest(c.x, c.V, kMass, K);
                if (!std::holds_alternative<IterativeLevels>(out))
                    std::exit(1);
                iterative = std::get<IterativeLevels>(out).levels;
            }));
            tr.push_back(timed([&] { lapack = lowestByDsyevr(a, n, K); }));
            td.push_back(timed([&] {
                std::vector<double> m = a, w(static_cast<std::size_t>(n));
                if (LAPACKE_dsyevd(LAPACK_COL_MAJOR, 'V', 'L', n, m.data(), n, w.data()) != 0)
                    std::exit(1);
            }));
        }
        double worst = 0;
        for (int v = 0; v < K; ++v)
            worst = std::max(worst, std::abs(iterative[v] - lapack[v]));
        const Timing i = median(ti), r = median(tr), d = median(td);
        std::printf("%8d %7.3f (%6.3f) %7.3f (%6.3f) %7.3f (%6.3f) %10.4f %10.4f %12.2e\n", n, i.cpu, i.wall, r.cpu, r.wall,
                    d.cpu, d.wall, i.cpu / r.cpu, i.cpu / d.cpu, worst);
        std::fflush(stdout);
    }
    std::fflush(stdout);
    return std::system((std::string("\"") + argv[0] + "\" --large").c_str()) == 0 ? 0 : 1;
}
