#pragma once
// The eigensolver's inner loops, written once and compiled twice: in eigensolver.cpp for any
// x86-64 (SSE2) or other processor, and in eigensolver_avx2.cpp for processors with AVX2
// (without FMA). Every loop keeps the textbook's order of operations for each element; the
// vector lanes only ever hold independent elements (different rows or different columns),
// never parts of one sum, so both builds give the same bits.
//
// The bodies sit in an unnamed namespace and use nothing of the standard library but memcpy:
// each file that includes this header gets its own private copy, compiled with that file's
// instruction set, and no shared inline function or template can be emitted from the AVX2
// file and then picked by the linker for code that runs on any processor. (So everything
// with a body in this header outside the unnamed namespace is a constant.)
#include <cstddef>
#include <cstring>

namespace quorin::eigen_kernels {

/// A QL sweep waiting in the rotation queue: rotations i = m-1 down to l, the first of them
/// stored at index first of the cosine and sine lists.
struct QueuedSweep {
    int m;
    int l;
    int first;
};

/// How the long kernels ask whether the run should stop: stop(context) is called every few
/// rows of work and nothing else happens there (no event pump). A null stop never stops. A
/// plain function pointer, so that nothing with a body is shared with the AVX2 file.
struct StopCheck {
    bool (*stop)(void* context);
    void* context;
};

/// The entry points of one compiled set of inner loops. Matrices are passed as the start of
/// the hmat buffer and its leading dimension; row i of tridiag's view starts at base + i * ld.
struct KernelSet {
    /// One Householder step of the reduction, see updateAndMultiply below.
    void (*updateAndMultiply)(double* base, int ld, int l, const double* u0, const double* q0, const double* u,
                              double* g);
    /// Builds Q from the stored reflections, see accumulateQ below; false when stopped.
    bool (*accumulateQ)(double* base, int ld, int n, const double* h, double* v, double* block, StopCheck check);
    /// Applies the queued sweeps to rows k0..k1 of z (column-major, z(k, j) = z[j * ld + k]);
    /// false when stopped.
    bool (*applyRotations)(double* z, int ld, int k0, int k1, const QueuedSweep* sweeps, int sweepCount,
                           const double* c, const double* s, StopCheck check);
};

/// Columns of Q built together by accumulateQ (the widest set's block; narrower sets use
/// part). Its scratch: n (n + 1) / 2 + 1 doubles for v, (n + 1) kMaxBlockColumns for the block.
constexpr int kMaxBlockColumns = 32;

/// The set compiled for every processor.
const KernelSet& portableKernels();
/// The AVX2 set, or null when this build has none (not an x86-64 compiler). Whether the
/// processor runs it is checked by the caller, in code compiled for every processor.
const KernelSet* avx2Kernels();

namespace {

inline double* rowOf(double* base, int ld, int i)
{
    return base + static_cast<std::ptrdiff_t>(i) * ld;
}

template <typename V>
constexpr int kLanes = sizeof(V) / sizeof(double);

template <typename V>
inline V load(const double* p)
{
    V x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

template <typename V>
inline void store(double* p, V x)
{
    std::memcpy(p, &x, sizeof x);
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

// updateRow with L neighbouring elements to a vector.
template <typename V>
inline void updateRow(double* __restrict row, int j, const double* __restrict u, const double* __restrict q)
{
    constexpr int L = kLanes<V>;
    const double uj = u[j];
    const double qj = q[j];
    int k = 1;
    for (; k + L - 1 <= j; k += L)
        store(row + k, (load<V>(row + k) - uj * load<V>(q + k)) - load<V>(u + k) * qj);
    for (; k <= j; ++k)
        row[k] = (row[k] - uj * q[k]) - u[k] * qj;
}

// Turns an L x L tile: on entry a[t] holds row t, on return a[c] holds column c.
template <typename V>
inline void transpose(V* a)
{
    if constexpr (kLanes<V> == 4) {
        const V t0 = __builtin_shufflevector(a[0], a[1], 0, 4, 2, 6);
        const V t1 = __builtin_shufflevector(a[0], a[1], 1, 5, 3, 7);
        const V t2 = __builtin_shufflevector(a[2], a[3], 0, 4, 2, 6);
        const V t3 = __builtin_shufflevector(a[2], a[3], 1, 5, 3, 7);
        a[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
        a[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
        a[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
        a[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
    } else {
        static_assert(kLanes<V> == 2);
        const V t0 = __builtin_shufflevector(a[0], a[1], 0, 2);
        a[1] = __builtin_shufflevector(a[0], a[1], 1, 3);
        a[0] = t0;
    }
}

// Rows m..m+G-1 (G = NV * L) of one pass of updateAndMultiply below: the pending update of
// their columns 1..m-1 (when Update), the later-row terms of g(1..m-1) and the rows' dot
// products over 1..m-1, one row to a lane, returned in sums. m - 1 is a multiple of G, so
// the columns split into whole L x L tiles.
template <typename V, int NV, bool Update>
inline void groupTiles(double* const* r, int m, const double* __restrict u0, const double* __restrict q0,
                       const double* __restrict u, double* __restrict g, V* sums)
{
    constexpr int L = kLanes<V>;
    constexpr int G = NV * L;
    double um[G], u0m[G], q0m[G];
#pragma GCC unroll 16
    for (int t = 0; t < G; ++t) {
        um[t] = u[m + t];
        if constexpr (Update) {
            u0m[t] = u0[m + t];
            q0m[t] = q0[m + t];
        }
    }
#pragma GCC unroll 16
    for (int v = 0; v < NV; ++v)
        sums[v] = V{};
    for (int k = 1; k < m; k += L) {
        V a[G];
        if constexpr (Update) {
            const V u0k = load<V>(u0 + k);
            const V q0k = load<V>(q0 + k);
#pragma GCC unroll 16
            for (int t = 0; t < G; ++t) {
                a[t] = (load<V>(r[t] + k) - u0m[t] * q0k) - u0k * q0m[t];
                store(r[t] + k, a[t]);
            }
        } else {
#pragma GCC unroll 16
            for (int t = 0; t < G; ++t)
                a[t] = load<V>(r[t] + k);
        }
        V gk = load<V>(g + k);
#pragma GCC unroll 16
        for (int t = 0; t < G; ++t)
            gk = gk + a[t] * um[t];
        store(g + k, gk);
#pragma GCC unroll 16
        for (int v = 0; v < NV; ++v) {
            transpose(a + v * L);
#pragma GCC unroll 16
            for (int c = 0; c < L; ++c)
                sums[v] = sums[v] + a[v * L + c] * u[k + c];
        }
    }
}

// One pass over rows 1..l of the lower triangle: first the pending rank-2 update of the
// previous reflection (when u0 is not null), then that row's share of g = A u.
// g(j) = sum over k = 1..l of A(j, k) u(k), in k order: the terms k <= j come from row j
// (a dot product), the terms k > j from rows j+1..l (one term per later row).
// Rows are taken G = NV * L at a time. The later-row terms go into L elements of g at once,
// row after row. The dot products run in vectors too, one row to a lane: each L x L tile of
// the rows is turned so that a vector holds one column, and lane t adds a(m+t, k) u(k) for
// k = 1, 2, ... in order, as a lone sum would. The G x G corner on the diagonal is done one
// element at a time.
template <typename V, int NV>
inline void updateAndMultiply(double* base, int ld, int l, const double* __restrict u0, const double* __restrict q0,
                              const double* __restrict u, double* __restrict g)
{
    constexpr int L = kLanes<V>;
    constexpr int G = NV * L;
    int m = 1;
    for (; m + G - 1 <= l; m += G) {
        double* r[G];
        for (int t = 0; t < G; ++t)
            r[t] = rowOf(base, ld, m + t);
        V sums[NV];
        if (u0) {
            groupTiles<V, NV, true>(r, m, u0, q0, u, g, sums);
            // The corner's share of the update.
            for (int t = 0; t < G; ++t)
                for (int k = m; k <= m + t; ++k)
                    r[t][k] = (r[t][k] - u0[m + t] * q0[k]) - u0[k] * q0[m + t];
        } else {
            groupTiles<V, NV, false>(r, m, u0, q0, u, g, sums);
        }
        // The corner: finish each row's dot product, then add the later rows' terms.
        for (int t = 0; t < G; ++t) {
            double sum = sums[t / L][t % L];
            for (int k = m; k <= m + t; ++k)
                sum = sum + r[t][k] * u[k];
            for (int later = t + 1; later < G; ++later)
                sum = sum + r[later][m + t] * u[m + later];
            g[m + t] = sum;
        }
    }
    for (; m <= l; ++m) {
        double* __restrict r = rowOf(base, ld, m);
        if (u0)
            updateRow<V>(r, m, u0, q0);
        const double um = u[m];
        double sum = 0;
        for (int k = 1; k < m; ++k)
            sum = sum + r[k] * u[k];
        int k = 1;
        for (; k + L - 1 < m; k += L)
            store(g + k, load<V>(g + k) + load<V>(r + k) * um);
        for (; k < m; ++k)
            g[k] = g[k] + r[k] * um;
        g[m] = sum + r[m] * um;
    }
}

// Reflection i of the accumulation on a block of columns held k-major in p (p[k * B + c] is
// Q(k, j0 + c)), rows 1..i-1, the first W vectors of each row: g(c) = sum over k of u(k) Q(k, c)
// in k order (sumBlock), then Q(k, c) = Q(k, c) - v(k) g(c) (updateBlock). Each lane is one
// column with its own sum. The loops over w are unrolled so that the sums stay in registers.
template <typename V, int B, int W>
inline void sumBlock(const double* __restrict p, int i, const double* __restrict u, V* g)
{
    constexpr int L = sizeof(V) / sizeof(double);
#pragma GCC unroll 16
    for (int w = 0; w < W; ++w)
        g[w] = V{};
    for (int k = 1; k < i; ++k) {
        const double uk = u[k];
        const double* row = p + static_cast<std::ptrdiff_t>(k) * B;
#pragma GCC unroll 16
        for (int w = 0; w < W; ++w)
            g[w] = g[w] + uk * load<V>(row + w * L);
    }
}

template <typename V, int B, int W>
inline void updateBlock(double* __restrict p, int i, const double* __restrict v, const V* g)
{
    constexpr int L = sizeof(V) / sizeof(double);
    for (int k = 1; k < i; ++k) {
        const double vk = v[k];
        double* row = p + static_cast<std::ptrdiff_t>(k) * B;
#pragma GCC unroll 16
        for (int w = 0; w < W; ++w)
            store(row + w * L, load<V>(row + w * L) - vk * g[w]);
    }
}

template <typename V, int B, int W>
inline void reflectBlock(double* __restrict p, int i, const double* __restrict u, const double* __restrict v)
{
    V g[W];
    sumBlock<V, B, W>(p, i, u, g);
    updateBlock<V, B, W>(p, i, v, g);
}

// Reflection i on a full block as in reflectBlock, with g of the next reflection gathered in
// the same pass: gNext(c) = sum over k = 1..i of uNext(k) Q(k, c), in k order, from the
// values reflection i has just written (component i it does not touch). g holds reflection
// i's sums on entry and the next reflection's on return. One pass over the block instead of
// two: the block lives in the level-2 cache, and its traffic is what the pass costs.
template <typename V, int B, int W>
inline void reflectBlockAndSumNext(double* __restrict p, int i, const double* __restrict v,
                                   const double* __restrict uNext, V* g)
{
    constexpr int L = sizeof(V) / sizeof(double);
    V gNext[W];
#pragma GCC unroll 16
    for (int w = 0; w < W; ++w)
        gNext[w] = V{};
    for (int k = 1; k < i; ++k) {
        const double vk = v[k];
        const double uk = uNext[k];
        double* row = p + static_cast<std::ptrdiff_t>(k) * B;
#pragma GCC unroll 16
        for (int w = 0; w < W; ++w) {
            const V q = load<V>(row + w * L) - vk * g[w];
            store(row + w * L, q);
            gNext[w] = gNext[w] + uk * q;
        }
    }
    const double ui = uNext[i];
    const double* row = p + static_cast<std::ptrdiff_t>(i) * B;
#pragma GCC unroll 16
    for (int w = 0; w < W; ++w)
        g[w] = gNext[w] + ui * load<V>(row + w * L);
}

// The accumulation of Q = P(2) ... P(n) with the reflections stored by the reduction: row i
// of the view holds u(1..i-1) of reflection i, h(i) its h (0 for none). Column j of Q starts as
// the unit vector e(j) once the reflections up to j are done, and then sees reflections
// j+1..n, in order, on its components 1..i-1; the columns never affect each other. So the
// columns are built in blocks of B: a block is copied k-major into scratch (it stays in the
// level-2 cache) and every later reflection runs over it with a vector across its columns.
// Row j of the view receives column j of Q (components 1..n). v is scratch for v = u / h,
// divided once per reflection, block for the block (sizes at kMaxBlockColumns). check is
// asked at every 16th row or reflection; false when it said stop (the view is then partly
// built).
template <typename V, int W>
bool accumulateQ(double* base, int ld, int n, const double* h, double* v, double* block, StopCheck check)
{
    constexpr int L = sizeof(V) / sizeof(double);
    constexpr int B = W * L;
    static_assert(B <= kMaxBlockColumns);
    // v(1..i-1) of reflection i at v + (i-1)(i-2)/2 + 1 .. : the reflections one after another.
    auto vOf = [v](int i) { return v + static_cast<std::ptrdiff_t>(i - 1) * (i - 2) / 2; };
    for (int i = 2; i <= n; ++i) {
        if (check.stop && (i & 15) == 0 && check.stop(check.context))
            return false;
        if (h[i] != 0) {
            const double* u = rowOf(base, ld, i);
            double* vi = vOf(i);
            for (int k = 1; k < i; ++k)
                vi[k] = u[k] / h[i];
        }
    }

    double* const p = block;
    for (int j0 = 1; j0 <= n; j0 += B) {
        const int width = n - j0 + 1 < B ? n - j0 + 1 : B;
        for (std::ptrdiff_t t = 0; t < static_cast<std::ptrdiff_t>(n + 1) * B; ++t)
            p[t] = 0;
        p[static_cast<std::ptrdiff_t>(j0) * B] = 1;
        // While the block's columns are born, one after another.
        int i = j0 + 1;
        for (; i <= n && i - j0 < width; ++i) {
            if (check.stop && (i & 15) == 0 && check.stop(check.context))
                return false;
            if (h[i] != 0) {
                // Columns not yet born hold zeros (and are reset at birth), so running whole
                // vectors over them changes nothing that is kept.
                const int vectors = (i - j0 + L - 1) / L;
                for (int w = 0; w < vectors; ++w)
                    reflectBlock<V, B, 1>(p + w * L, i, rowOf(base, ld, i), vOf(i));
            }
            // Column i is born: e(i), after reflection i (which does not touch it).
            const int c = i - j0;
            for (int k = 1; k < i; ++k)
                p[static_cast<std::ptrdiff_t>(k) * B + c] = 0;
            p[static_cast<std::ptrdiff_t>(i) * B + c] = 1;
        }
        // Every column is born. A full block takes each reflection's update together with
        // the sums of the next one when there is a next one.
        if (width == B) {
            V g[W];
            bool summed = false;
            for (; i <= n; ++i) {
                // Every 16 reflections: at N = 5000 about 2 ms of work, at N = 710 far less.
                if (check.stop && (i & 15) == 0 && check.stop(check.context))
                    return false;
                if (h[i] == 0)
                    continue;
                if (!summed)
                    sumBlock<V, B, W>(p, i, rowOf(base, ld, i), g);
                summed = i < n && h[i + 1] != 0;
                if (summed)
                    reflectBlockAndSumNext<V, B, W>(p, i, vOf(i), rowOf(base, ld, i + 1), g);
                else
                    updateBlock<V, B, W>(p, i, vOf(i), g);
            }
        } else {
            const int vectors = (width + L - 1) / L;
            for (; i <= n; ++i) {
                if (check.stop && (i & 15) == 0 && check.stop(check.context))
                    return false;
                if (h[i] != 0)
                    for (int w = 0; w < vectors; ++w)
                        reflectBlock<V, B, 1>(p + w * L, i, rowOf(base, ld, i), vOf(i));
            }
        }
        // Every reflection that reads rows j0.. of the view has run: they receive Q.
        for (int c = 0; c < width; ++c) {
            double* col = rowOf(base, ld, j0 + c);
            for (int k = 1; k <= n; ++k)
                col[k] = p[static_cast<std::ptrdiff_t>(k) * B + c];
        }
    }
    return true;
}

// Rows k0 .. k0+R-1 through every queued sweep. Per row and rotation i:
// f = z(k, i+1); z(k, i+1) = z(k, i) s + f c; z(k, i) = z(k, i) c - f s,
// with the running value of column i+1 held in carry between rotations of a sweep.
// A vector holds L neighbouring rows; four rotations are applied in one pass over the rows,
// so that carry stays in a register across them.
template <typename V, int R>
inline void rotateRows(double* z, int ld, int k0, const QueuedSweep* sweeps, int sweepCount, const double* cs,
                       const double* sn)
{
    constexpr int L = kLanes<V>;
    constexpr int W = R / L;
    static_assert(W * L == R);
    auto column = [z, ld, k0](int i) { return z + static_cast<std::ptrdiff_t>(i) * ld + k0; };
    for (int w = 0; w < sweepCount; ++w) {
        const QueuedSweep& sw = sweeps[w];
        V carry[W];
        const double* top = column(sw.m);
        for (int t = 0; t < W; ++t)
            carry[t] = load<V>(top + t * L);
        int i = sw.m - 1;
        int r = sw.first;
        for (; i - 3 >= sw.l; i -= 4, r += 4) {
            const double c0 = cs[r], c1 = cs[r + 1], c2 = cs[r + 2], c3 = cs[r + 3];
            const double s0 = sn[r], s1 = sn[r + 1], s2 = sn[r + 2], s3 = sn[r + 3];
            double* __restrict z4 = column(i + 1);
            double* __restrict z3 = column(i);
            double* __restrict z2 = column(i - 1);
            double* __restrict z1 = column(i - 2);
            double* __restrict z0 = column(i - 3);
            for (int t = 0; t < W; ++t) {
                V f = carry[t];
                V x = load<V>(z3 + t * L);
                store(z4 + t * L, x * s0 + f * c0);
                f = x * c0 - f * s0;
                x = load<V>(z2 + t * L);
                store(z3 + t * L, x * s1 + f * c1);
                f = x * c1 - f * s1;
                x = load<V>(z1 + t * L);
                store(z2 + t * L, x * s2 + f * c2);
                f = x * c2 - f * s2;
                x = load<V>(z0 + t * L);
                store(z1 + t * L, x * s3 + f * c3);
                carry[t] = x * c3 - f * s3;
            }
        }
        for (; i >= sw.l; --i, ++r) {
            const double c = cs[r];
            const double s = sn[r];
            double* __restrict zi = column(i);
            double* __restrict zn = column(i + 1);
            for (int t = 0; t < W; ++t) {
                const V f = carry[t];
                const V x = load<V>(zi + t * L);
                store(zn + t * L, x * s + f * c);
                carry[t] = x * c - f * s;
            }
        }
        double* bottom = column(sw.l);
        for (int t = 0; t < W; ++t)
            store(bottom + t * L, carry[t]);
    }
}

// Rotation i (cosine c, sine s) on W vectors of rows: z(i+1) from z(i) and the carry, which
// becomes the new z(i).
template <typename V, int W>
inline void rotateOnce(double* __restrict zi, double* __restrict zn, V* __restrict carry, double c, double s)
{
    constexpr int L = kLanes<V>;
    for (int t = 0; t < W; ++t) {
        const V f = carry[t];
        const V x = load<V>(zi + t * L);
        store(zn + t * L, x * s + f * c);
        carry[t] = x * c - f * s;
    }
}

// Rotations i, i-1, i-2, i-3 (cosines c[0..3], sines s[0..3]) in one pass over W vectors of
// rows; z points at column i-3, and the carry stays in a register across the four.
template <typename V, int W>
inline void rotateFour(double* __restrict z0, std::ptrdiff_t ld, V* __restrict carry, const double* c, const double* s)
{
    constexpr int L = kLanes<V>;
    double* __restrict z1 = z0 + ld;
    double* __restrict z2 = z1 + ld;
    double* __restrict z3 = z2 + ld;
    double* __restrict z4 = z3 + ld;
    const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    const double s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
    for (int t = 0; t < W; ++t) {
        V f = carry[t];
        V x = load<V>(z3 + t * L);
        store(z4 + t * L, x * s0 + f * c0);
        f = x * c0 - f * s0;
        x = load<V>(z2 + t * L);
        store(z3 + t * L, x * s1 + f * c1);
        f = x * c1 - f * s1;
        x = load<V>(z1 + t * L);
        store(z2 + t * L, x * s2 + f * c2);
        f = x * c2 - f * s2;
        x = load<V>(z0 + t * L);
        store(z1 + t * L, x * s3 + f * c3);
        carry[t] = x * c3 - f * s3;
    }
}

// Rows k0 .. k0+R-1 through up to kMaxWave queued sweeps at once, as a wavefront. At step x
// (x falls by 4 from step to step) sweep w, in queue order, applies its rotations
// x+4w+3 .. x+4w that it has. By then the sweep before it has made every rotation that
// touches those columns (its x+4w-1 .. x+4w-4 earlier in this step, the higher ones at
// earlier steps) and none that comes after them, so every element sees the same operations
// in the same order as with one sweep after another. Only the few columns at the front are
// in use at any step: they stay in the level-1 cache while all the sweeps pass, and the
// block of rows is read from further away once per batch instead of once per sweep.
constexpr int kMaxWave = 8;

template <typename V, int R>
inline void rotateRowsWave(double* z, int ld, int k0, const QueuedSweep* sweeps, int sweepCount, const double* cs,
                           const double* sn)
{
    constexpr int L = kLanes<V>;
    constexpr int W = R / L;
    static_assert(W * L == R);
    auto column = [z, ld, k0](int i) { return z + static_cast<std::ptrdiff_t>(i) * ld + k0; };
    V carry[kMaxWave][W];
    int top = sweeps[0].m - 1;
    int bottom = sweeps[0].l - 3;
    for (int w = 1; w < sweepCount; ++w) {
        top = top > sweeps[w].m - 1 - 4 * w ? top : sweeps[w].m - 1 - 4 * w;
        bottom = bottom < sweeps[w].l - 4 * w - 3 ? bottom : sweeps[w].l - 4 * w - 3;
    }
    for (int x = top; x >= bottom; x -= 4) {
        for (int w = 0; w < sweepCount; ++w) {
            const QueuedSweep& sw = sweeps[w];
            const int hi = x + 4 * w + 3 < sw.m - 1 ? x + 4 * w + 3 : sw.m - 1;
            const int lo = x + 4 * w > sw.l ? x + 4 * w : sw.l;
            if (hi < lo)
                continue;
            V* f = carry[w];
            if (hi == sw.m - 1) {
                const double* first = column(sw.m);
                for (int t = 0; t < W; ++t)
                    f[t] = load<V>(first + t * L);
            }
            const int r = sw.first + (sw.m - 1 - hi);
            if (hi - lo == 3) {
                rotateFour<V, W>(column(lo), ld, f, cs + r, sn + r);
            } else {
                for (int i = hi; i >= lo; --i)
                    rotateOnce<V, W>(column(i), column(i + 1), f, cs[r + hi - i], sn[r + hi - i]);
            }
            if (lo == sw.l) {
                double* last = column(sw.l);
                for (int t = 0; t < W; ++t)
                    store(last + t * L, f[t]);
            }
        }
    }
}

// The same for the last rows k0 .. k0+rows-1 (fewer than a block): whole vectors, then
// single rows.
template <typename V, int R>
inline void rotateLastRows(double* z, int ld, int k0, int rows, const QueuedSweep* sweeps, int sweepCount,
                           const double* cs, const double* sn)
{
    constexpr int L = kLanes<V>;
    const int W = rows / L;
    auto column = [z, ld, k0](int i) { return z + static_cast<std::ptrdiff_t>(i) * ld + k0; };
    for (int w = 0; w < sweepCount; ++w) {
        const QueuedSweep& sw = sweeps[w];
        V carry[R / L];
        double single[L];
        const double* top = column(sw.m);
        for (int t = 0; t < W; ++t)
            carry[t] = load<V>(top + t * L);
        for (int t = W * L; t < rows; ++t)
            single[t - W * L] = top[t];
        int r = sw.first;
        for (int i = sw.m - 1; i >= sw.l; --i, ++r) {
            const double c = cs[r];
            const double s = sn[r];
            double* __restrict zi = column(i);
            double* __restrict zn = column(i + 1);
            for (int t = 0; t < W; ++t) {
                const V f = carry[t];
                const V x = load<V>(zi + t * L);
                store(zn + t * L, x * s + f * c);
                carry[t] = x * c - f * s;
            }
            for (int t = W * L; t < rows; ++t) {
                const double f = single[t - W * L];
                const double x = zi[t];
                zn[t] = x * s + f * c;
                single[t - W * L] = x * c - f * s;
            }
        }
        double* bottom = column(sw.l);
        for (int t = 0; t < W; ++t)
            store(bottom + t * L, carry[t]);
        for (int t = W * L; t < rows; ++t)
            bottom[t] = single[t - W * L];
    }
}

// Rows k0..k1 in blocks of 64 (about 360 kB over all columns at N = 710: the block stays in
// the level-2 cache while the queued sweeps pass over it, and each column is read as a run
// of whole lines), then the rows left over. check is asked before each block (a full queue
// over 64 rows is a few milliseconds of work at N = 5000); false when it said stop, the
// rows from that block on then not rotated.
template <typename V>
inline bool applyRotations(double* z, int ld, int k0, int k1, const QueuedSweep* sweeps, int sweepCount,
                           const double* c, const double* s, StopCheck check)
{
    constexpr int kBlock = 64;
    int k = k0;
    for (; k + kBlock - 1 <= k1; k += kBlock) {
        if (check.stop && check.stop(check.context))
            return false;
        for (int w = 0; w < sweepCount; w += kMaxWave)
            rotateRowsWave<V, kBlock>(z, ld, k, sweeps + w, sweepCount - w < kMaxWave ? sweepCount - w : kMaxWave, c, s);
    }
    if (k <= k1)
        rotateLastRows<V, kBlock>(z, ld, k, k1 - k + 1, sweeps, sweepCount, c, s);
    return true;
}

} // namespace
} // namespace quorin::eigen_kernels
