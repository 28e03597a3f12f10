#include "solver/eigensolver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "solver/units.h"

namespace quorin {

namespace {

constexpr int kLd = HMatrix::kDim; // distance between successive columns of hmat
constexpr int kMaxSweeps = 30;
constexpr const char* kTqliTitle = "TQLI ERROR";
constexpr const char* kTqliText = "Too many iterations";

// Memory order. hmat keeps column j contiguous. tridiag works on the same buffer read row
// by row, a(i, k) = buffer[i * kLd + k], which is the transpose of hmat; the input is
// symmetric and the result Q is transposed back at the end. Every sum below runs over its
// index in the same order as the textbook loops, so only the memory order differs from the
// straightforward version, never a rounding.
inline double* rowOf(double* base, int i)
{
    return base + static_cast<std::ptrdiff_t>(i) * kLd;
}

// g(1..l) = S(1..l, 1..l) u(1..l), each g(j) accumulated over k = 1..l in order. S is kept
// symmetric bit for bit, so row k of S is column k and the k loop can stream whole rows.
void symmetricProduct(double* base, int l, const double* __restrict u, double* __restrict g)
{
    for (int j = 1; j <= l; ++j)
        g[j] = 0;
    for (int k = 1; k <= l; ++k) {
        const double* __restrict row = rowOf(base, k);
        const double uk = u[k];
        for (int j = 1; j <= l; ++j)
            g[j] = g[j] + row[j] * uk;
    }
}

// A - u q^T - q u^T on both triangles. Element (j, k), k <= j, is the textbook's
// (a(j,k) - u(j) q(k)) - u(k) q(j); its mirror (j, k), k > j, repeats the computation of
// (k, j) with the same operands so both triangles stay equal to the bit.
void rankTwoUpdate(double* base, int l, const double* __restrict u, const double* __restrict q)
{
    for (int j = 1; j <= l; ++j) {
        double* __restrict row = rowOf(base, j);
        const double uj = u[j];
        const double qj = q[j];
        for (int k = 1; k <= j; ++k)
            row[k] = (row[k] - uj * q[k]) - u[k] * qj;
        for (int k = j + 1; k <= l; ++k)
            row[k] = (row[k] - u[k] * qj) - uj * q[k];
    }
}

// Q(1..l, 1..l) minus v g^T with g(j) = sum over k of u(k) Q(k, j), k in order; Q row-wise.
void accumulateReflection(double* base, int i, int l, double* __restrict g)
{
    const double* __restrict u = rowOf(base, i);
    for (int j = 1; j <= l; ++j)
        g[j] = 0;
    for (int k = 1; k <= l; ++k) {
        const double* __restrict row = rowOf(base, k);
        const double uk = u[k];
        for (int j = 1; j <= l; ++j)
            g[j] = g[j] + uk * row[j];
    }
    for (int k = 1; k <= l; ++k) {
        double* __restrict row = rowOf(base, k);
        const double vk = row[i];
        for (int j = 1; j <= l; ++j)
            row[j] = row[j] - vk * g[j];
    }
}

void transposeBlock(double* base, int n)
{
    for (int i = 2; i <= n; ++i) {
        double* row = rowOf(base, i);
        for (int k = 1; k < i; ++k)
            std::swap(row[k], base[static_cast<std::ptrdiff_t>(k) * kLd + i]);
    }
}

// Plane rotations of the QL sweeps waiting to be applied to the eigenvector matrix. The
// rotations depend on d and e only, so they can be applied to z later, row block by row
// block, as long as every row sees them in the order they were made. The queue is flushed
// before every event pump and before leaving eigen, so z is never seen out of step.
class RotationQueue {
public:
    // Room for a few full sweeps; a sweep that does not fit is preceded by a flush.
    static constexpr int kCapacity = 4 * kArraySize;

    explicit RotationQueue(HMatrix& z, int n) : m_z(z), m_n(n) {}

    bool hasRoomFor(int count) const { return m_used + count <= kCapacity; }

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
        int k = 1;
        for (; k + kBlock - 1 <= m_n; k += kBlock)
            applyBlock<kBlock>(k);
        for (; k <= m_n; ++k)
            applyBlock<1>(k);
        m_sweepCount = 0;
        m_used = 0;
    }

private:
    static constexpr int kBlock = 8;
    static constexpr int kMaxSweeps = kCapacity; // every sweep holds at least one rotation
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

    HMatrix& m_z;
    int m_n;
    int m_used = 0;
    int m_sweepCount = 0;
    double m_c[kCapacity];
    double m_s[kCapacity];
    Sweep m_sweeps[kMaxSweeps];
};

} // namespace

double sign(double a, double b)
{
    return b < 0 ? -std::fabs(a) : std::fabs(a);
}

void tridiag(SolverState& st, int n)
{
    double* const base = st.hmat.column(0);
    double* const d = st.d.data();
    double* const e = st.e.data();
    double work[kArraySize];

    // Only the lower triangle of hmat is input: copy it over the upper one so the matrix
    // is symmetric to the bit, whichever way it is read.
    for (int i = 2; i <= n; ++i)
        for (int k = 1; k < i; ++k)
            st.hmat(k, i) = st.hmat(i, k);

    if (n > 1) {
        // Householder reduction, last row first.
        for (int i = n; i >= 2; --i) {
            const int l = i - 1;
            double h = 0;
            double scale = 0;
            double* const ai = rowOf(base, i);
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
                    double g = -sign(std::sqrt(h), f);
                    e[i] = g * scale;
                    h = h - g * f;
                    ai[l] = f - g;
                    f = 0;

                    // p = A u / h into e(1..l); u / h kept in column i for the accumulation.
                    symmetricProduct(base, l, ai, work);
                    for (int j = 1; j <= l; ++j) {
                        rowOf(base, j)[i] = ai[j] / h;
                        e[j] = work[j] / h;
                        f = f + e[j] * ai[j];
                    }
                    const double hh = f / (h + h);
                    // q = p - (u^T p / 2h) u, then A = A - u q^T - q u^T.
                    for (int j = 1; j <= l; ++j) {
                        f = ai[j];
                        g = e[j] - f * hh;
                        e[j] = g;
                    }
                    rankTwoUpdate(base, l, ai, e);
                }
            } else {
                e[i] = ai[l];
            }
            d[i] = h;
        }
    }
    d[1] = 0;
    e[1] = 0;

    // Accumulate Q = P(2) ... P(N), growing the leading block one row and column at a time.
    for (int i = 1; i <= n; ++i) {
        const int l = i - 1;
        double* const ai = rowOf(base, i);
        if (d[i] != 0)
            accumulateReflection(base, i, l, work);
        d[i] = ai[i];
        ai[i] = 1;
        for (int j = 1; j <= l; ++j) {
            ai[j] = 0;
            rowOf(base, j)[i] = 0;
        }
    }

    // Back to hmat's order: hmat(k, j) = Q(k, j).
    transposeBlock(base, n);
}

bool eigen(SolverState& st, int n, Services& services)
{
    double* const d = st.d.data();
    double* const e = st.e.data();
    HMatrix& z = st.hmat;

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
                    services.processEvents();
                    break;
                }
                if (iter == kMaxSweeps) {
                    queue.flush();
                    services.message(kTqliTitle, kTqliText);
                    st.errflag = 1;
                    return false;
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
    return true;
}

} // namespace quorin
