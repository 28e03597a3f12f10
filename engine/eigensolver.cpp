#include "engine/eigensolver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/eigen_kernels.h"
#include "engine/units.h"

namespace quorin {

namespace {

constexpr int kMaxSweeps = 30;

// Memory order. tridiag reads the hmat buffer row by row, a(i, k) = buffer[i * ld + k],
// which is hmat transposed: row i of this view is column i of hmat. The Householder
// reduction keeps only the lower triangle (row i holds a(i, 1..i)), and the accumulation
// builds Q with its column j in row j of the view, so Q ends up in hmat's own order.
// Every sum runs over its index in the textbook's order; loops are split, fused or
// interleaved only where that leaves each rounding as it was. The hot loops are in
// eigen_kernels.h, in a portable build (here) and an AVX2 build (eigensolver_avx2.cpp).
using eigen_kernels::KernelSet;
using eigen_kernels::QueuedSweep;
using eigen_kernels::rowOf;
using eigen_kernels::updateRow;

// Two doubles: SSE2 on every x86-64, NEON on 64-bit ARM, plain code elsewhere.
using PortableVector = double __attribute__((vector_size(16)));

bool avx2Usable()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool usable = __builtin_cpu_supports("avx2") && eigen_kernels::avx2Kernels() != nullptr;
    return usable;
#else
    return false;
#endif
}

const KernelSet& kernelsFor(SolverPath path)
{
    if (path != SolverPath::Portable && avx2Usable())
        return *eigen_kernels::avx2Kernels();
    return eigen_kernels::portableKernels();
}

// Plane rotations of the QL sweeps waiting to be applied to the eigenvector matrix. The
// rotations depend on d and e only, so they can be applied to z later, row block by row
// block, as long as every row sees them in the order they were made. The queue is flushed
// when the next sweep does not fit and before leaving eigen: the more sweeps pass over a
// block of rows while it is in the cache, the less the matrix travels from memory. Nobody
// reads z during the iterations (the event pumps in between do not), so it may lag behind.
class RotationQueue {
public:
    // Room for sixteen sweeps of full length (more of the shorter ones later); a sweep that
    // does not fit is preceded by a flush.
    RotationQueue(Matrix& z, int n, const KernelSet& kernels)
        : m_z(z), m_n(n), m_kernels(kernels), m_capacity(16 * (n + 1)), m_c(static_cast<std::size_t>(m_capacity)),
          m_s(static_cast<std::size_t>(m_capacity)), m_sweeps(static_cast<std::size_t>(m_capacity))
    {
    }

    bool hasRoomFor(int count) const { return m_used + count <= m_capacity; }

    void beginSweep(int m, int l)
    {
        m_sweeps[m_sweepCount++] = QueuedSweep{m, l, m_used};
    }
    // Rotation i of the current sweep; sweeps run i = m - 1 down to l.
    void push(double c, double s)
    {
        m_c[m_used] = c;
        m_s[m_used] = s;
        ++m_used;
    }

    // Applies the queued sweeps; false when check said stop on the way (z is then partly
    // rotated, and the queue is emptied all the same).
    bool flush(eigen_kernels::StopCheck check = {nullptr, nullptr})
    {
        if (m_sweepCount == 0)
            return true;
        const bool done = m_kernels.applyRotations(m_z.column(0), m_z.ld(), 1, m_n, m_sweeps.data(), m_sweepCount,
                                                   m_c.data(), m_s.data(), check);
        m_sweepCount = 0;
        m_used = 0;
        return done;
    }

private:
    Matrix& m_z;
    int m_n;
    const KernelSet& m_kernels;
    int m_capacity;
    int m_used = 0;
    int m_sweepCount = 0;
    std::vector<double> m_c;
    std::vector<double> m_s;
    std::vector<QueuedSweep> m_sweeps; // every sweep holds at least one rotation
};

// The observer's stop request as the kernels ask for it.
bool observerStops(void* observer)
{
    return static_cast<RunObserver*>(observer)->stopRequested();
}

} // namespace

double sign(double a, double b)
{
    return b < 0 ? -std::fabs(a) : std::fabs(a);
}

bool solverPathAvailable(SolverPath path)
{
    return path != SolverPath::Avx2 || avx2Usable();
}

EigenStatus tridiag(Workspace& st, int n, SolverPath path, bool vectors, RunObserver* observer)
{
    const KernelSet& kernels = kernelsFor(path);
    double* const base = st.hmat.column(0);
    const int ld = st.hmat.ld();
    double* const d = st.d.data();
    double* const e = st.e.data();
    const auto size = static_cast<std::size_t>(n) + 1;
    std::vector<double> gStore(size), qStore0(size), qStore1(size);
    double* const g = gStore.data();
    double* const qStore[2] = {qStore0.data(), qStore1.data()};

    // Only the lower triangle of hmat is input; the view reads it through hmat's upper one.
    // (A copy across the matrix, a cache miss an element: it too hears a stop.)
    for (int i = 2; i <= n; ++i) {
        if (observer && (i & 15) == 0 && observer->stopRequested())
            return EigenStatus::Cancelled;
        for (int k = 1; k < i; ++k)
            st.hmat(k, i) = st.hmat(i, k);
    }

    // Householder reduction, last row first. The rank-2 update of one reflection is carried
    // to the next step and applied in the same pass as that step's product A u, so each
    // step reads and writes the remaining triangle once. pendingU/pendingQ describe it.
    const double* pendingU = nullptr;
    const double* pendingQ = nullptr;
    int nextQ = 0;
    for (int i = n; i >= 2; --i) {
        // A step reads and writes the remaining triangle (i^2 / 2 elements, some 40 ms at
        // 5000 points on a busy machine): asked at every step, which costs nothing beside it.
        if (observer && observer->stopRequested())
            return EigenStatus::Cancelled;
        const int l = i - 1;
        double h = 0;
        double scale = 0;
        double* const ai = rowOf(base, ld, i);
        if (pendingU)
            updateRow(ai, i, pendingU, pendingQ);
        bool reflected = false;
        if (l > 1) {
            for (int k = 1; k <= l; ++k)
                scale = scale + std::fabs(ai[k]);
            if (scale == 0) {
                e[i] = ai[l]; // row already reduced, no reflection
            } else {
                for (int k = 1; k <= l; ++k) {
                    ai[k] = ai[k] / scale;
                    h = h + ai[k] * ai[k];
                }
                double f = ai[l];
                const double sg = -sign(std::sqrt(h), f);
                e[i] = sg * scale;
                h = h - sg * f;
                ai[l] = f - sg;
                reflected = true;
            }
        } else {
            e[i] = ai[l];
        }

        if (reflected) {
            // p = A u / h, K = u^T p / 2h, q = p - K u; the update A - u q^T - q u^T waits.
            kernels.updateAndMultiply(base, ld, l, pendingU, pendingQ, ai, g);
            double f = 0;
            for (int j = 1; j <= l; ++j) {
                g[j] = g[j] / h;
                f = f + g[j] * ai[j];
            }
            const double hh = f / (h + h);
            double* const q = qStore[nextQ];
            nextQ = 1 - nextQ;
            for (int j = 1; j <= l; ++j)
                q[j] = g[j] - ai[j] * hh;
            pendingU = ai;
            pendingQ = q;
        } else {
            if (pendingU)
                for (int j = 1; j <= l; ++j)
                    updateRow(rowOf(base, ld, j), j, pendingU, pendingQ);
            pendingU = nullptr;
            pendingQ = nullptr;
        }
        d[i] = h;
    }
    d[1] = 0;
    e[1] = 0;

    // Accumulate Q = P(2) ... P(N). The diagonal of T is read first: no reflection touches
    // a(i, i), and the accumulation overwrites row i of the view with column i of Q.
    std::vector<double> h(d, d + size);
    for (int i = 1; i <= n; ++i)
        d[i] = rowOf(base, ld, i)[i];
    if (!vectors)
        return EigenStatus::Success;
    const auto points = static_cast<std::size_t>(n);
    // Zeroed in pieces of 8 MB: fresh pages fault in as they are first touched (some 100 ms
    // for the 100 MB at 5000 points), and a stop should be heard on the way.
    const std::size_t vSize = points * (points + 1) / 2 + 1;
    std::vector<double, CacheLineAllocator<double>> vStore;
    vStore.reserve(vSize);
    while (vStore.size() < vSize) {
        if (observer && observer->stopRequested())
            return EigenStatus::Cancelled;
        vStore.resize(std::min(vSize, vStore.size() + (std::size_t{1} << 20)));
    }
    std::vector<double, CacheLineAllocator<double>> blockStore((points + 1) * eigen_kernels::kMaxBlockColumns);
    const eigen_kernels::StopCheck check{observer ? &observerStops : nullptr, observer};
    if (!kernels.accumulateQ(base, ld, n, h.data(), vStore.data(), blockStore.data(), check))
        return EigenStatus::Cancelled;
    return EigenStatus::Success;
}

EigenStatus eigen(Workspace& st, int n, RunObserver* observer, SolverPath path, bool vectors)
{
    double* const d = st.d.data();
    double* const e = st.e.data();
    Matrix& z = st.hmat;

    if (n > 1) {
        // e(i) now couples rows i and i + 1.
        for (int i = 2; i <= n; ++i)
            e[i - 1] = e[i];
        e[n] = 0;

        RotationQueue queue(z, n, kernelsFor(path));
        const eigen_kernels::StopCheck check{observer ? &observerStops : nullptr, observer};

        for (int l = 1; l <= n; ++l) {
            int iter = 0;
            for (;;) {
                // Find the first negligible off-diagonal element at or below l.
                int m = l;
                for (; m <= n - 1; ++m) {
                    const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                    if (std::fabs(e[m]) + dd == dd)
                        break;
                }
                if (m == l) {
                    if (observer) {
                        observer->progress(static_cast<double>(l) / n);
                        observer->pump();
                        if (observer->stopRequested()) {
                            queue.flush();
                            return EigenStatus::Cancelled;
                        }
                    }
                    break;
                }
                if (iter == kMaxSweeps) {
                    queue.flush();
                    return EigenStatus::NoConvergence;
                }
                ++iter;

                // QL step with implicit shift from the leading 2 x 2 block.
                double g = (d[l + 1] - d[l]) / (2 * e[l]);
                double r = std::sqrt(g * g + 1);
                g = (d[m] - d[l]) + e[l] / (g + sign(r, g));
                double s = 1;
                double c = 1;
                double p = 0;
                if (vectors && !queue.hasRoomFor(m - l) && !queue.flush(check))
                    return EigenStatus::Cancelled;
                if (vectors)
                    queue.beginSweep(m, l);
                for (int i = m - 1; i >= l; --i) {
                    const double f = e[i] * s;
                    const double b = e[i] * c;
                    if (std::fabs(f) >= std::fabs(g)) {
                        c = g / f;
                        r = std::sqrt(c * c + 1);
                        e[i + 1] = r * f;
                        s = 1 / r;
                        c = s * c;
                    } else {
                        s = f / g;
                        r = std::sqrt(s * s + 1);
                        e[i + 1] = r * g;
                        c = 1 / r;
                        s = c * s;
                    }
                    g = d[i + 1] - p;
                    r = (d[i] - g) * s + b * (c * 2);
                    p = r * s;
                    d[i + 1] = g + p;
                    g = r * c - b;
                    if (vectors)
                        queue.push(c, s);
                }
                d[l] = d[l] - p;
                e[l] = g;
                e[m] = 0;
            }
        }
        if (!queue.flush(check))
            return EigenStatus::Cancelled;
    }

    // Selection into ascending order; with <= the last of equal values wins. (Quadratic, and
    // a column swapped per level: at thousands of points it too hears a stop.)
    for (int i = 1; i <= n - 1; ++i) {
        if (observer && (i & 63) == 0 && observer->stopRequested())
            return EigenStatus::Cancelled;
        int k = i;
        double p = d[i];
        for (int j = i + 1; j <= n; ++j) {
            if (d[j] <= p) {
                k = j;
                p = d[j];
            }
        }
        if (k != i) {
            d[k] = d[i];
            d[i] = p;
            if (vectors)
                std::swap_ranges(z.column(i) + 1, z.column(i) + 1 + n, z.column(k) + 1);
        }
    }

    for (int i = 1; i <= n; ++i)
        d[i] = kHartree * d[i];
    return EigenStatus::Success;
}

namespace eigen_kernels {

const KernelSet& portableKernels()
{
    static constexpr KernelSet kernels{&updateAndMultiply<PortableVector, 2>, &accumulateQ<PortableVector, 8>, &applyRotations<PortableVector>};
    return kernels;
}

} // namespace eigen_kernels

} // namespace quorin
