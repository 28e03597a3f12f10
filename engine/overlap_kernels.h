#pragma once
// The matrix product behind the Franck-Condon overlaps, written once and compiled twice: in
// franck_condon.cpp for any processor and in franck_condon_avx2.cpp for processors with AVX2
// (without FMA). Each element is one plain sum over the grid in the order of the points,
// s = ((0 + a0 b0) + a1 b1) + ..., whatever the blocking: the tiles of the product only decide
// which elements are summed side by side, never the order within one. A build with 128-bit
// registers splits every four-lane operation into two halves of the same lanes, so both builds
// (and any split of the rows among threads) give the same bits.
//
// The bodies sit in an unnamed namespace and use nothing of the standard library but memcpy:
// each file that includes this header gets its own private copy, compiled with that file's
// instruction set, and no inline function can be emitted from the AVX2 file and then picked
// by the linker for code that runs on any processor.
#include <cstring>

namespace quorin::overlap_kernels {

/// One product C = A^T B: the rows of C are the columns of A, its columns those of B taken
/// `groups` times, group g weighted point by point by weight[g] (null for none) and written to
/// out[g], row-major ra x kb. Every column holds n points.
struct Operands {
    const double* A = nullptr; ///< column a at A + a n
    int ra = 0;
    const double* B = nullptr; ///< column b at B + b n
    int kb = 0;
    int n = 0;
    int groups = 1; ///< 1 to 3
    const double* weight[3] = {};
    double* out[3] = {};
};

using Product = void (*)(const Operands&);

/// The build for every processor.
Product portableProduct();
/// The AVX2 build, or null when this build has none. Whether the processor runs it is
/// checked by the caller, in code compiled for every processor.
Product avx2Product();

namespace {

typedef double Lanes __attribute__((vector_size(32)));

// The register tile: six columns of A against eight of B (two vectors), twelve sums.
constexpr int kTileRows = 6;
constexpr int kTileColumns = 8;
// Grid points per pass: a packed strip of B (kDepth x 8) stays in the first-level cache while
// the strips of A in a block (kBlockRows x kDepth) pass by from the second.
constexpr int kDepth = 256;
constexpr int kBlockRows = 96;

// Vectors pass by reference only: a 256-bit value in a call would change the calling
// convention between the builds with and without AVX.
inline void load(Lanes& v, const double* p) { std::memcpy(&v, p, sizeof v); }
inline void store(double* p, const Lanes& v) { std::memcpy(p, &v, sizeof v); }

// Adds to the tile of C whose element (r, j) is at column[j] + r ld the terms of points
// i0 .. i0 + depth - 1: ap holds the six columns of A point by point (ap[6 i + r]), bp the eight
// of B (bp[8 i + j]). rows and cols say how much of the tile lies inside C.
void tile(const double* ap, const double* bp, int depth, double* const* column, long ld, int rows, int cols, bool first)
{
    bool together = cols == kTileColumns;
    for (int j = 1; together && j < kTileColumns; ++j)
        together = column[j] == column[0] + j;
    Lanes s[kTileRows][2];
    for (int r = 0; r < kTileRows; ++r) {
        double row[kTileColumns] = {};
        if (!first && r < rows) {
            if (together) {
                load(s[r][0], column[0] + r * ld);
                load(s[r][1], column[0] + r * ld + 4);
                continue;
            }
            for (int j = 0; j < cols; ++j)
                row[j] = column[j][r * ld];
        }
        load(s[r][0], row);
        load(s[r][1], row + 4);
    }
    Lanes s00 = s[0][0], s01 = s[0][1], s10 = s[1][0], s11 = s[1][1], s20 = s[2][0], s21 = s[2][1];
    Lanes s30 = s[3][0], s31 = s[3][1], s40 = s[4][0], s41 = s[4][1], s50 = s[5][0], s51 = s[5][1];
    for (int i = 0; i < depth; ++i) {
        Lanes y0, y1;
        load(y0, bp + kTileColumns * i);
        load(y1, bp + kTileColumns * i + 4);
        const double* x = ap + kTileRows * i;
        Lanes x0 = {x[0], x[0], x[0], x[0]};
        s00 = s00 + x0 * y0;
        s01 = s01 + x0 * y1;
        x0 = Lanes{x[1], x[1], x[1], x[1]};
        s10 = s10 + x0 * y0;
        s11 = s11 + x0 * y1;
        x0 = Lanes{x[2], x[2], x[2], x[2]};
        s20 = s20 + x0 * y0;
        s21 = s21 + x0 * y1;
        x0 = Lanes{x[3], x[3], x[3], x[3]};
        s30 = s30 + x0 * y0;
        s31 = s31 + x0 * y1;
        x0 = Lanes{x[4], x[4], x[4], x[4]};
        s40 = s40 + x0 * y0;
        s41 = s41 + x0 * y1;
        x0 = Lanes{x[5], x[5], x[5], x[5]};
        s50 = s50 + x0 * y0;
        s51 = s51 + x0 * y1;
    }
    s[0][0] = s00, s[0][1] = s01, s[1][0] = s10, s[1][1] = s11, s[2][0] = s20, s[2][1] = s21;
    s[3][0] = s30, s[3][1] = s31, s[4][0] = s40, s[4][1] = s41, s[5][0] = s50, s[5][1] = s51;
    for (int r = 0; r < rows; ++r) {
        if (together) {
            store(column[0] + r * ld, s[r][0]);
            store(column[0] + r * ld + 4, s[r][1]);
            continue;
        }
        double row[kTileColumns];
        store(row, s[r][0]);
        store(row + 4, s[r][1]);
        for (int j = 0; j < cols; ++j)
            column[j][r * ld] = row[j];
    }
}

// C = A^T B in passes over the grid points: each pass packs its points of B (every column,
// weighted) and of a block of columns of A into tiles, then adds their terms to C, which
// carries the sums from pass to pass.
[[maybe_unused]] void product(const Operands& o)
{
    const int cb = o.groups * o.kb;
    const int strips = (cb + kTileColumns - 1) / kTileColumns;
    double* bp = new double[static_cast<long>(strips) * kDepth * kTileColumns];
    double* ap = new double[static_cast<long>(kBlockRows) * kDepth];
    // Where element (row 0, column c) of C lives.
    const auto at = [&o](int c) { return o.out[c / o.kb] + c % o.kb; };
    for (int i0 = 0; i0 < o.n; i0 += kDepth) {
        const int depth = o.n - i0 < kDepth ? o.n - i0 : kDepth;
        for (int t = 0; t < strips; ++t) {
            double* to = bp + static_cast<long>(t) * kDepth * kTileColumns;
            for (int j = 0; j < kTileColumns; ++j) {
                const int c = t * kTileColumns + j;
                if (c >= cb) {
                    for (int i = 0; i < depth; ++i)
                        to[kTileColumns * i + j] = 0.0;
                    continue;
                }
                const double* from = o.B + static_cast<long>(c % o.kb) * o.n + i0;
                const double* w = o.weight[c / o.kb];
                if (w) {
                    w += i0;
                    for (int i = 0; i < depth; ++i)
                        to[kTileColumns * i + j] = w[i] * from[i];
                } else {
                    for (int i = 0; i < depth; ++i)
                        to[kTileColumns * i + j] = from[i];
                }
            }
        }
        for (int a0 = 0; a0 < o.ra; a0 += kBlockRows) {
            const int rowsInBlock = o.ra - a0 < kBlockRows ? o.ra - a0 : kBlockRows;
            const int rowStrips = (rowsInBlock + kTileRows - 1) / kTileRows;
            for (int u = 0; u < rowStrips; ++u) {
                double* to = ap + static_cast<long>(u) * kDepth * kTileRows;
                for (int r = 0; r < kTileRows; ++r) {
                    const int a = a0 + u * kTileRows + r;
                    const double* from = o.A + static_cast<long>(a) * o.n + i0;
                    for (int i = 0; i < depth; ++i)
                        to[kTileRows * i + r] = a < o.ra ? from[i] : 0.0;
                }
            }
            for (int t = 0; t < strips; ++t) {
                const int c0 = t * kTileColumns;
                const int cols = cb - c0 < kTileColumns ? cb - c0 : kTileColumns;
                for (int u = 0; u < rowStrips; ++u) {
                    const int a = a0 + u * kTileRows;
                    const int rows = o.ra - a < kTileRows ? o.ra - a : kTileRows;
                    double* column[kTileColumns];
                    for (int j = 0; j < kTileColumns; ++j)
                        column[j] = j < cols ? at(c0 + j) + static_cast<long>(a) * o.kb : nullptr;
                    tile(ap + static_cast<long>(u) * kDepth * kTileRows, bp + static_cast<long>(t) * kDepth * kTileColumns,
                         depth, column, o.kb, rows, cols, i0 == 0);
                }
            }
        }
    }
    delete[] ap;
    delete[] bp;
}

} // namespace

} // namespace quorin::overlap_kernels
