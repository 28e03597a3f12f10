#pragma once
// The matrix product behind the Franck-Condon overlaps, written once and compiled twice: in
// franck_condon.cpp for any processor and in franck_condon_avx2.cpp for processors with AVX2
// (without FMA). Each element is a sum over the grid in four interleaved partial sums, lane
// l holding the points i = l mod 4, added at the end as (s0 + s1) + (s2 + s3). A build with
// 128-bit registers splits every four-lane operation into two halves of the same lanes, so
// both builds give the same bits.
//
// The bodies sit in an unnamed namespace and use nothing of the standard library but memcpy:
// each file that includes this header gets its own private copy, compiled with that file's
// instruction set, and no inline function can be emitted from the AVX2 file and then picked
// by the linker for code that runs on any processor.
#include <cstring>

namespace quorin::overlap_kernels {

/// Rows of a column are padded with zeros to a multiple of this.
constexpr int kLanes = 4;

/// C = A^T B: A has ra columns, B cb columns, both column-major with the same leading
/// dimension ld (a multiple of kLanes, zeros below the data); C is ra x cb, row-major.
using Product = void (*)(const double* A, int ra, const double* B, int cb, int ld, double* C);

/// The build for every processor.
Product portableProduct();
/// The AVX2 build, or null when this build has none. Whether the processor runs it is
/// checked by the caller, in code compiled for every processor.
Product avx2Product();

namespace {

typedef double Lanes __attribute__((vector_size(32)));
// Columns of B kept in the cache while every column of A passes by.
constexpr int kTileColumns = 48;

// Vectors pass by reference only: a 256-bit value in a call would change the calling
// convention between the builds with and without AVX.
inline void load(Lanes& v, const double* p) { std::memcpy(&v, p, sizeof v); }

inline double laneSum(const Lanes& s) { return (s[0] + s[1]) + (s[2] + s[3]); }

// One element: column a of A against column b of B.
inline double dot(const double* a0, const double* q0, int ld)
{
    Lanes s{};
    for (int i = 0; i < ld; i += kLanes) {
        Lanes x0, y0;
        load(x0, a0 + i);
        load(y0, q0 + i);
        s = s + x0 * y0;
    }
    return laneSum(s);
}

// Three columns of A against four of B at a time (twelve sums in registers, each loaded
// value used three or four times), the columns of B taken in tiles that stay in the cache.
[[maybe_unused]] void product(const double* A, int ra, const double* B, int cb, int ld, double* C)
{
    const auto col = [ld](const double* m, int j) { return m + static_cast<long>(j) * ld; };
    const auto out = [C, cb](int a, int b) -> double& { return C[static_cast<long>(a) * cb + b]; };
    for (int b0 = 0; b0 < cb; b0 += kTileColumns) {
        const int b1 = cb < b0 + kTileColumns ? cb : b0 + kTileColumns;
        int a = 0;
        for (; a + 3 <= ra; a += 3) {
            const double* a0 = col(A, a);
            const double* a1 = col(A, a + 1);
            const double* a2 = col(A, a + 2);
            int b = b0;
            for (; b + 4 <= b1; b += 4) {
                const double* q0 = col(B, b);
                const double* q1 = col(B, b + 1);
                const double* q2 = col(B, b + 2);
                const double* q3 = col(B, b + 3);
                Lanes s00{}, s01{}, s02{}, s03{}, s10{}, s11{}, s12{}, s13{}, s20{}, s21{}, s22{}, s23{};
                for (int i = 0; i < ld; i += kLanes) {
                    Lanes x0, x1, x2, y;
                    load(x0, a0 + i);
                    load(x1, a1 + i);
                    load(x2, a2 + i);
                    load(y, q0 + i);
                    s00 = s00 + x0 * y;
                    s10 = s10 + x1 * y;
                    s20 = s20 + x2 * y;
                    load(y, q1 + i);
                    s01 = s01 + x0 * y;
                    s11 = s11 + x1 * y;
                    s21 = s21 + x2 * y;
                    load(y, q2 + i);
                    s02 = s02 + x0 * y;
                    s12 = s12 + x1 * y;
                    s22 = s22 + x2 * y;
                    load(y, q3 + i);
                    s03 = s03 + x0 * y;
                    s13 = s13 + x1 * y;
                    s23 = s23 + x2 * y;
                }
                out(a, b) = laneSum(s00);
                out(a, b + 1) = laneSum(s01);
                out(a, b + 2) = laneSum(s02);
                out(a, b + 3) = laneSum(s03);
                out(a + 1, b) = laneSum(s10);
                out(a + 1, b + 1) = laneSum(s11);
                out(a + 1, b + 2) = laneSum(s12);
                out(a + 1, b + 3) = laneSum(s13);
                out(a + 2, b) = laneSum(s20);
                out(a + 2, b + 1) = laneSum(s21);
                out(a + 2, b + 2) = laneSum(s22);
                out(a + 2, b + 3) = laneSum(s23);
            }
            for (; b < b1; ++b) {
                out(a, b) = dot(a0, col(B, b), ld);
                out(a + 1, b) = dot(a1, col(B, b), ld);
                out(a + 2, b) = dot(a2, col(B, b), ld);
            }
        }
        for (; a < ra; ++a)
            for (int b = b0; b < b1; ++b)
                out(a, b) = dot(col(A, a), col(B, b), ld);
    }
}

} // namespace

} // namespace quorin::overlap_kernels
