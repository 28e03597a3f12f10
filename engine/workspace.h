#pragma once
// Storage of one run, sized to its point count N: the grid, the potential, the matrix that
// becomes the eigenvectors, and the diagonal and sub-diagonal that become the levels.
// Every array is 1-based (element 0 unused), as the kernels index them.
#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "engine/observer.h"

namespace quorin {

/// Allocator that starts every block on a 64-byte cache line.
template <typename T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlign{64};
    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kAlign)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, kAlign); }
    template <typename U>
    bool operator==(const CacheLineAllocator<U>&) const { return true; }
};

/// A square matrix of doubles, indices 0..dim-1 (the kernels use 1..dim-1), stored column by
/// column: column j (one eigenvector after a run) is contiguous, and every column starts on a
/// 64-byte cache line (the leading dimension is dim rounded up to a multiple of 8).
class Matrix {
public:
    Matrix() = default;
    explicit Matrix(int dim)
        : m_dim(dim), m_ld((dim + 7) / 8 * 8),
          m_data(static_cast<std::size_t>(m_ld) * static_cast<std::size_t>(dim), 0.0)
    {
    }

    /// Makes this a zero matrix of dim x dim, as Matrix(dim) does, writing the zeros in pieces
    /// of 8 MB with a stop check before each: fresh pages fault in as they are first touched,
    /// which at thousands of points takes a while (seconds for the 200 MB of 5000 points on a
    /// busy machine). \returns false when the observer stopped it (the matrix is then empty)
    bool assign(int dim, RunObserver* observer)
    {
        const std::size_t ld = static_cast<std::size_t>((dim + 7) / 8 * 8);
        const std::size_t size = ld * static_cast<std::size_t>(dim);
        m_data.clear();
        m_data.reserve(size);
        m_dim = 0;
        m_ld = 0;
        while (m_data.size() < size) {
            if (observer && observer->stopRequested()) {
                m_data.clear();
                return false;
            }
            m_data.resize(std::min(size, m_data.size() + (std::size_t{1} << 20)));
        }
        m_dim = dim;
        m_ld = static_cast<int>(ld);
        return true;
    }

    int dim() const { return m_dim; }
    /// Distance between the starts of successive columns, in doubles.
    int ld() const { return m_ld; }

    double& operator()(int row, int col) { return m_data[index(row, col)]; }
    double operator()(int row, int col) const { return m_data[index(row, col)]; }
    /// Start of column col (element 0 of it).
    double* column(int col) { return m_data.data() + static_cast<std::size_t>(col) * m_ld; }
    const double* column(int col) const { return m_data.data() + static_cast<std::size_t>(col) * m_ld; }

private:
    std::size_t index(int row, int col) const
    {
        return static_cast<std::size_t>(col) * static_cast<std::size_t>(m_ld) + static_cast<std::size_t>(row);
    }

    int m_dim = 0;
    int m_ld = 0;
    std::vector<double, CacheLineAllocator<double>> m_data;
};

/// The arrays a run of n points works on, each with n + 1 elements (data 1..n).
struct Workspace {
    Workspace() = default;
    explicit Workspace(int n) { resize(n); }

    /// Sizes every array for n points and zeroes it.
    void resize(int n) { resize(n, nullptr); }
    /// As resize(n), the matrix's zeros hearing a stop (Matrix::assign). \returns false when
    /// the observer stopped it
    bool resize(int n, RunObserver* observer)
    {
        const auto size = static_cast<std::size_t>(n) + 1;
        points = n;
        xgrid.assign(size, 0.0);
        vgrid.assign(size, 0.0);
        y2.assign(size, 0.0);
        d.assign(size, 0.0);
        e.assign(size, 0.0);
        return hmat.assign(n + 1, observer);
    }

    /// Sizes the grid, potential and spline arrays for n points and zeroes them; the levels and
    /// the matrix are left empty (an iterative run never builds the matrix).
    void resizeGrid(int n)
    {
        const auto size = static_cast<std::size_t>(n) + 1;
        points = n;
        xgrid.assign(size, 0.0);
        vgrid.assign(size, 0.0);
        y2.assign(size, 0.0);
        d.clear();
        e.clear();
        hmat = Matrix();
    }

    int points = 0;             ///< N
    std::vector<double> xgrid;  ///< x(1..N), angstrom
    std::vector<double> vgrid;  ///< V(1..N), cm-1
    std::vector<double> y2;     ///< spline second derivatives of a point list (cm-1/A^2)
    double vmin = 0;            ///< smallest V(i) of the Hamiltonian build, cm-1 (1e8 when none below)
    double shift = 0;           ///< what the source subtracted from its V(i), cm-1 (the double well's lowest grid value; else 0)
    std::vector<double> d;      ///< diagonal, then the levels (cm-1, ascending) after a run
    std::vector<double> e;      ///< sub-diagonal; scratch after the run
    Matrix hmat;                ///< Hamiltonian (hartree), then Q, then hmat(k, j) = component k of level j
};

} // namespace quorin
