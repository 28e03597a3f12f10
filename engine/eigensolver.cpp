#include "engine/eigensolver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/units.h"

namespace quorin {

namespace {

constexpr int kMaxSweeps = 30;

// Memory order. tridiag reads the hmat buffer row by row, a(i, k) = buffer[i * ld + k],
// which is hmat transposed: row i of this view is column i of hmat. The Householder
// reduction keeps only the lower triangle (row i holds a(i, 1..i)), and the accumulation
// builds Q with its column j in row j of the view, so Q ends up in hmat's own order.
// Every sum runs over its index in the textbook's order; loops are split, fused or
// interleaved only where that leaves each rounding as it was.
inline double* rowOf(double* base, int ld, int i)
{
    return base + static_cast<std::ptrdiff_t>(i) * ld;
}

// The rank-2 update A - u q^T - q u^T of one row of the lower triangle:
// a(j, k) = (a(j, k) - u(j) q(k)) - u(k) q(j), k = 1..j.
inline void updateRow(double* __restrict row, int j, const double* __restrict u, const double* __restrict q)
{
    const double uj = u[j];
    const double qj = q[j];
    for (int k = 1; k <= j; ++k)
        row[k] = (row[k] - uj * q[k]) - u[k] * qj;
}

// One pass over rows 1..l of the lower triangle: first the pending rank-2 update of the
// previous reflection (when u0 is not null), then that row's share of g = A u.
// g(j) = sum over k = 1..l of A(j, k) u(k), in k order: the terms k <= j come from row j
// (a dot product), the terms k > j from rows j+1..l (one term per later row). Four rows are
// taken together so that their dot products overlap; each g(j) still sees its terms in k order.
void updateAndMultiply(double* base, int ld, int l, const double* __restrict u0, const double* __restrict q0,
                       const double* __restrict u, double* __restrict g)
{
    int m = 1;
    for (; m + 3 <= l; m += 4) {
        double* __restrict r0 = rowOf(base, ld, m);
        double* __restrict r1 = rowOf(base, ld, m + 1);
        double* __restrict r2 = rowOf(base, ld, m + 2);
        double* __restrict r3 = rowOf(base, ld, m + 3);
        if (u0) {
            updateRow(r0, m, u0, q0);
            updateRow(r1, m + 1, u0, q0);
            updateRow(r2, m + 2, u0, q0);
            updateRow(r3, m + 3, u0, q0);
        }
        const double u0m = u[m], u1m = u[m + 1], u2m = u[m + 2], u3m = u[m + 3];
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int k = 1; k < m; ++k) {
            const double a0 = r0[k], a1 = r1[k], a2 = r2[k], a3 = r3[k];
            const double uk = u[k];
            s0 = s0 + a0 * uk;
            s1 = s1 + a1 * uk;
            s2 = s2 + a2 * uk;
            s3 = s3 + a3 * uk;
            g[k] = (((g[k] + a0 * u0m) + a1 * u1m) + a2 * u2m) + a3 * u3m;
        }
        // The 4 x 4 corner: finish each row's dot product, then add the later rows' terms.
        s0 = s0 + r0[m] * u0m;
        g[m] = ((s0 + r1[m] * u1m) + r2[m] * u2m) + r3[m] * u3m;
        s1 = s1 + r1[m] * u0m;
        s1 = s1 + r1[m + 1] * u1m;
        g[m + 1] = (s1 + r2[m + 1] * u2m) + r3[m + 1] * u3m;
        s2 = s2 + r2[m] * u0m;
        s2 = s2 + r2[m + 1] * u1m;
        s2 = s2 + r2[m + 2] * u2m;
        g[m + 2] = s2 + r3[m + 2] * u3m;
        s3 = s3 + r3[m] * u0m;
        s3 = s3 + r3[m + 1] * u1m;
        s3 = s3 + r3[m + 2] * u2m;
        s3 = s3 + r3[m + 3] * u3m;
        g[m + 3] = s3;
    }
    for (; m <= l; ++m) {
        double* __restrict r = rowOf(base, ld, m);
        if (u0)
            updateRow(r, m, u0, q0);
        const double um = u[m];
        double sum = 0;
        for (int k = 1; k < m; ++k) {
            sum = sum + r[k] * u[k];
            g[k] = g[k] + r[k] * um;
        }
        g[m] = sum + r[m] * um;
    }
}

// Q(1..l, 1..l) = Q - v g^T with g(j) = sum over k = 1..l of u(k) Q(k, j), k in order, and
// v(k) = u(k) / h. Column j of Q is row j of the view, so both loops run along memory;
// four columns at a time keep four independent sums in flight. v is scratch of l + 1 doubles.
void accumulateReflection(double* base, int ld, int l, const double* __restrict u, double h, double* __restrict v)
{
    for (int k = 1; k <= l; ++k)
        v[k] = u[k] / h;
    int j = 1;
    for (; j + 3 <= l; j += 4) {
        double* __restrict c0 = rowOf(base, ld, j);
        double* __restrict c1 = rowOf(base, ld, j + 1);
        double* __restrict c2 = rowOf(base, ld, j + 2);
        double* __restrict c3 = rowOf(base, ld, j + 3);
        double g0 = 0, g1 = 0, g2 = 0, g3 = 0;
        for (int k = 1; k <= l; ++k) {
            const double uk = u[k];
            g0 = g0 + uk * c0[k];
            g1 = g1 + uk * c1[k];
            g2 = g2 + uk * c2[k];
            g3 = g3 + uk * c3[k];
        }
        for (int k = 1; k <= l; ++k) {
            c0[k] = c0[k] - v[k] * g0;
            c1[k] = c1[k] - v[k] * g1;
            c2[k] = c2[k] - v[k] * g2;
            c3[k] = c3[k] - v[k] * g3;
        }
    }
    for (; j <= l; ++j) {
        double* __restrict c = rowOf(base, ld, j);
        double g = 0;
        for (int k = 1; k <= l; ++k)
            g = g + u[k] * c[k];
        for (int k = 1; k <= l; ++k)
            c[k] = c[k] - v[k] * g;
    }
}

// Plane rotations of the QL sweeps waiting to be applied to the eigenvector matrix. The
// rotations depend on d and e only, so they can be applied to z later, row block by row
// block, as long as every row sees them in the order they were made. The queue is flushed
// before every event pump and before leaving eigen, so z is never seen out of step.
class RotationQueue {
public:
    // Room for a few full sweeps; a sweep that does not fit is preceded by a flush.
    explicit RotationQueue(Matrix& z, int n)
        : m_z(z), m_n(n), m_capacity(4 * (n + 1)), m_c(static_cast<std::size_t>(m_capacity)),
          m_s(static_cast<std::size_t>(m_capacity)), m_sweeps(static_cast<std::size_t>(m_capacity))
    {
    }

    bool hasRoomFor(int count) const { return m_used + count <= m_capacity; }

    void beginSweep(int m, int l)
    {
        m_sweeps[m_sweepCount++] = Sweep{m, l, m_used};
    }
    // Rotation i of the current sweep; sweeps run i = m - 1 down to l.
    void push(double c, double s)
    {
        m_c[m_used] = c;
        m_s[m_used] = s;
        ++m_used;
    }

    void flush()
    {
        if (m_sweepCount == 0)
            return;
        // Full blocks of 64 rows, then the remaining rows one at a time.
        int k = 1;
        for (; k + kBlock - 1 <= m_n; k += kBlock)
            applyBlock<kBlock>(k);
        for (; k <= m_n; ++k)
            applyBlock<1>(k);
        m_sweepCount = 0;
        m_used = 0;
    }

private:
    // A block of 64 rows over all columns (about 360 kB) stays in the level-2 cache while
    // the queued sweeps pass over it, and each column is read as a run of whole lines.
    // The row loop is left to the compiler's vectoriser; it measured faster than a
    // hand-vectorised version of the same loop.
    static constexpr int kBlock = 64;
    struct Sweep {
        int m;
        int l;
        int first;
    };

    // Rows k0 .. k0+B-1 through every queued sweep. Per row and rotation i:
    // f = z(k, i+1); z(k, i+1) = z(k, i) s + f c; z(k, i) = z(k, i) c - f s,
    // with the running value of column i+1 held in carry between rotations of a sweep.
    template <int B>
    void applyBlock(int k0)
    {
        for (int w = 0; w < m_sweepCount; ++w) {
            const Sweep& sw = m_sweeps[w];
            double carry[B];
            const double* top = m_z.column(sw.m) + k0;
            for (int t = 0; t < B; ++t)
                carry[t] = top[t];
            int r = sw.first;
            for (int i = sw.m - 1; i >= sw.l; --i, ++r) {
                const double c = m_c[r];
                const double s = m_s[r];
                double* __restrict zi = m_z.column(i) + k0;
                double* __restrict zn = m_z.column(i + 1) + k0;
                for (int t = 0; t < B; ++t) {
                    const double f = carry[t];
                    const double x = zi[t];
                    zn[t] = x * s + f * c;
                    carry[t] = x * c - f * s;
                }
            }
            double* bottom = m_z.column(sw.l) + k0;
            for (int t = 0; t < B; ++t)
                bottom[t] = carry[t];
        }
    }

    Matrix& m_z;
    int m_n;
    int m_capacity;
    int m_used = 0;
    int m_sweepCount = 0;
    std::vector<double> m_c;
    std::vector<double> m_s;
    std::vector<Sweep> m_sweeps; // every sweep holds at least one rotation

};

} // namespace

double sign(double a, double b)
{
    return b < 0 ? -std::fabs(a) : std::fabs(a);
}

void tridiag(Workspace& st, int n)
{
    double* const base = st.hmat.column(0);
    const int ld = st.hmat.ld();
    double* const d = st.d.data();
    double* const e = st.e.data();
    const auto size = static_cast<std::size_t>(n) + 1;
    std::vector<double> gStore(size), vStore(size), qStore0(size), qStore1(size);
    double* const g = gStore.data();
    double* const qStore[2] = {qStore0.data(), qStore1.data()};

    // Only the lower triangle of hmat is input; the view reads it through hmat's upper one.
    for (int i = 2; i <= n; ++i)
        for (int k = 1; k < i; ++k)
            st.hmat(k, i) = st.hmat(i, k);

    // Householder reduction, last row first. The rank-2 update of one reflection is carried
    // to the next step and applied in the same pass as that step's product A u, so each
    // step reads and writes the remaining triangle once. pendingU/pendingQ describe it.
    const double* pendingU = nullptr;
    const double* pendingQ = nullptr;
    int nextQ = 0;
    for (int i = n; i >= 2; --i) {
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
            updateAndMultiply(base, ld, l, pendingU, pendingQ, ai, g);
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

    // Accumulate Q = P(2) ... P(N), growing the leading block one row and column at a time.
    for (int i = 1; i <= n; ++i) {
        const int l = i - 1;
        double* const ai = rowOf(base, ld, i);
        if (d[i] != 0)
            accumulateReflection(base, ld, l, ai, d[i], vStore.data());
        d[i] = ai[i];
        ai[i] = 1;
        for (int j = 1; j <= l; ++j) {
            ai[j] = 0;
            rowOf(base, ld, j)[i] = 0;
        }
    }
}

EigenStatus eigen(Workspace& st, int n, RunObserver* observer)
{
    double* const d = st.d.data();
    double* const e = st.e.data();
    Matrix& z = st.hmat;

    if (n > 1) {
        // e(i) now couples rows i and i + 1.
        for (int i = 2; i <= n; ++i)
            e[i - 1] = e[i];
        e[n] = 0;

        RotationQueue queue(z, n);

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
                    queue.flush();
                    if (observer) {
                        observer->progress(static_cast<double>(l) / n);
                        observer->pump();
                        if (observer->stopRequested())
                            return EigenStatus::Cancelled;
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
                if (!queue.hasRoomFor(m - l))
                    queue.flush();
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
                    queue.push(c, s);
                }
                d[l] = d[l] - p;
                e[l] = g;
                e[m] = 0;
            }
        }
    }

    // Selection into ascending order; with <= the last of equal values wins.
    for (int i = 1; i <= n - 1; ++i) {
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
            std::swap_ranges(z.column(i) + 1, z.column(i) + 1 + n, z.column(k) + 1);
        }
    }

    for (int i = 1; i <= n; ++i)
        d[i] = kHartree * d[i];
    return EigenStatus::Success;
}

} // namespace quorin
