/*
 * Finds the eigenvalues and eigenvectors of a real symmetric matrix in two steps that share their
 * arrays. tridiagReference must run first: it leaves the diagonal in d, the off-diagonal in e and
 * the accumulated transformation in the matrix. eigenReference then turns these into sorted
 * eigenvalues in d and eigenvectors in the matrix columns, using up e. Indices run from 1 to n, so
 * the matrix dimension and both arrays need at least n + 1 entries. Regrouping a sum or product
 * can change the last bit, so the order of operations is part of the result.
 */
#pragma once
// The Householder reduction and QL iterations written down line for line on a plain
// row-major array, with no regard for memory order. The production solver reorganises its
// loops for speed; this transcription is what it must reproduce to the last bit.
#include <cmath>
#include <vector>

#include "engine/units.h"

namespace quorin::test {

/// Square matrix a(i, k) stored row by row, indices 0..dim-1 (data from 1).
struct RefMatrix {
    explicit RefMatrix(int dimension) : dim(dimension), data(static_cast<size_t>(dimension) * dimension, 0.0) {}
    double& operator()(int i, int k) { return data[static_cast<size_t>(i) * dim + k]; }
    double operator()(int i, int k) const { return data[static_cast<size_t>(i) * dim + k]; }
    int dim;
    std::vector<double> data;
};

// Unlike std::copysign, this treats a b of -0.0 as positive.
inline double signReference(double a, double b)
{
    return b < 0 ? -std::fabs(a) : std::fabs(a);
}

// Only the lower triangle and diagonal of a are read as input; the upper part is overwritten with
// working values. On return e[i] couples i - 1 and i, and e[1] is 0.
inline void tridiagReference(RefMatrix& a, int n, double* d, double* e)
{
    if (n > 1) {
        for (int i = n; i >= 2; --i) {
            const int l = i - 1;
            double h = 0;
            double scale = 0;
            if (l > 1) {
                for (int k = 1; k <= l; ++k)
                    scale = scale + std::fabs(a(i, k));
                if (scale == 0) {
                    e[i] = a(i, l);
                } else {
                    for (int k = 1; k <= l; ++k) {
                        a(i, k) = a(i, k) / scale;
                        h = h + a(i, k) * a(i, k);
                    }
                    double f = a(i, l);
                    // g takes the sign opposite to f, so f - g adds magnitudes and loses no
                    // digits. For a row (3, 4), scale is 7, f is 4/7 and g is -5/7, so e[i]
                    // becomes -5, h 45/49 and a(i, l) 9/7.
                    double g = -signReference(std::sqrt(h), f);
                    e[i] = g * scale;
                    h = h - g * f;
                    a(i, l) = f - g;
                    f = 0;
                    for (int j = 1; j <= l; ++j) {
                        a(j, i) = a(i, j) / h;
                        g = 0;
                        for (int k = 1; k <= j; ++k)
                            g = g + a(j, k) * a(i, k);
                        for (int k = j + 1; k <= l; ++k)
                            g = g + a(k, j) * a(i, k);
                        e[j] = g / h;
                        f = f + e[j] * a(i, j);
                    }
                    const double hh = f / (h + h);
                    for (int j = 1; j <= l; ++j) {
                        f = a(i, j);
                        g = e[j] - f * hh;
                        e[j] = g;
                        // e[j] must already hold its new value here, since k runs up to j.
                        for (int k = 1; k <= j; ++k)
                            a(j, k) = (a(j, k) - f * e[k]) - a(i, k) * g;
                    }
                }
            } else {
                e[i] = a(i, l);
            }
            d[i] = h;
        }
    }
    d[1] = 0;
    e[1] = 0;
    for (int i = 1; i <= n; ++i) {
        const int l = i - 1;
        // d[i] still holds h from the first pass; 0 means that row i needed no reflection.
        if (d[i] != 0) {
            for (int j = 1; j <= l; ++j) {
                double g = 0;
                for (int k = 1; k <= l; ++k)
                    g = g + a(i, k) * a(k, j);
                for (int k = 1; k <= l; ++k)
                    a(k, j) = a(k, j) - a(k, i) * g;
            }
        }
        d[i] = a(i, i);
        a(i, i) = 1;
        for (int j = 1; j <= l; ++j) {
            a(i, j) = 0;
            a(j, i) = 0;
        }
    }
}

/// QL with implicit shifts, ordering and conversion to cm-1; z(k, j) = a(k, j). Returns
/// false at the request for a 31st sweep, leaving everything as it stands.
inline bool eigenReference(RefMatrix& z, int n, double* d, double* e)
{
    if (n > 1) {
        for (int i = 2; i <= n; ++i)
            e[i - 1] = e[i];
        e[n] = 0;
        for (int l = 1; l <= n; ++l) {
            int iter = 0;
            for (;;) {
                int m = l;
                for (; m <= n - 1; ++m) {
                    const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                    // True when e[m] is too small to change the sum in double precision: with dd =
                    // 1, 1e-17 passes and 1e-15 does not.
                    if (std::fabs(e[m]) + dd == dd)
                        break;
                }
                if (m == l)
                    break;
                if (iter == 30)
                    return false;
                ++iter;
                // e[l] is not 0 here, or the search would have stopped at l. With d = 1, 3 and e =
                // 1, g is 1 and r is 1.414, giving a shift of 1 - 1/2.414 = 0.586, an eigenvalue
                // of that 2 x 2 block.
                double g = (d[l + 1] - d[l]) / (2 * e[l]);
                double r = std::sqrt(g * g + 1);
                g = (d[m] - d[l]) + e[l] / (g + signReference(r, g));
                double s = 1;
                double c = 1;
                double p = 0;
                for (int i = m - 1; i >= l; --i) {
                    double f = e[i] * s;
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
                    for (int k = 1; k <= n; ++k) {
                        f = z(k, i + 1);
                        z(k, i + 1) = z(k, i) * s + f * c;
                        z(k, i) = z(k, i) * c - f * s;
                    }
                }
                d[l] = d[l] - p;
                e[l] = g;
                e[m] = 0;
            }
        }
    }
    for (int i = 1; i <= n - 1; ++i) {
        int k = i;
        double p = d[i];
        for (int j = i + 1; j <= n; ++j) {
            // With <=, the last of equal values is taken: for d = (2, 2) the two columns are
            // swapped. Using < would change the order of the vectors.
            if (d[j] <= p) {
                k = j;
                p = d[j];
            }
        }
        if (k != i) {
            d[k] = d[i];
            d[i] = p;
            for (int r = 1; r <= n; ++r) {
                const double t = z(r, i);
                z(r, i) = z(r, k);
                z(r, k) = t;
            }
        }
    }
    for (int i = 1; i <= n; ++i)
        d[i] = kHartree * d[i];
    return true;
}

} // namespace quorin::test
