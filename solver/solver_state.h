#pragma once
// The solver state: every variable and fixed array a run reads and writes. The main window
// owns one; core functions take it by reference.
#include <cstddef>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "potentials/grid_arrays.h"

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

/// The 712 x 712 matrix of a run: first the Hamiltonian (hartree), then the accumulated
/// orthogonal transformation, finally the eigenvectors. Indices 0..711, data from 1.
/// Stored column by column: column j (one eigenvector after a run) is contiguous, and every
/// column starts on a 64-byte cache line (712 doubles = 89 lines).
class HMatrix {
public:
    static constexpr int kDim = kArraySize;
    HMatrix() : m_data(static_cast<std::size_t>(kDim) * kDim, 0.0) {}

    double& operator()(int row, int col) { return m_data[static_cast<std::size_t>(col) * kDim + row]; }
    double operator()(int row, int col) const { return m_data[static_cast<std::size_t>(col) * kDim + row]; }
    /// Start of column col (element 0 of it).
    double* column(int col) { return m_data.data() + static_cast<std::size_t>(col) * kDim; }
    const double* column(int col) const { return m_data.data() + static_cast<std::size_t>(col) * kDim; }

private:
    std::vector<double, CacheLineAllocator<double>> m_data;
};

struct SolverState {
    double xmin = 0;   ///< grid start, angstrom
    double xmax = 0;   ///< grid end, angstrom
    double mass = 0;   ///< reduced mass, amu
    double ngrid = 0;  ///< point count N as last read or set (a real)
    PointList points;  ///< stored point list (ndata, xa, ya), angstrom and cm-1
    GridArray xgrid{}; ///< x(1..N), angstrom
    GridArray vgrid{}; ///< V(1..N), cm-1
    double vmin = 0;   ///< smallest V(i) of the last Hamiltonian build, cm-1 (1e8 when none below)
    GridArray y2{};    ///< spline second derivatives of the point list
    HMatrix hmat;      ///< hmat(k, j): component k of level j after a run
    std::int16_t errflag = 0; ///< abort flag: 1 means the run must stop
    GridArray d{};     ///< diagonal, then the levels (cm-1, ascending) after a run
    GridArray e{};     ///< sub-diagonal; scratch after the run
    int nfitterms = 0; ///< number of fitted coefficients, 2..5
    std::int16_t nfit = 0; ///< number of levels used by the fit
    GridArray efit{};  ///< levels read back from the level table for the fit, cm-1
    bool plotscaled = false; ///< the plot has set its default amplitude for this run

    /// Point count of the last completed run (0 before any). Every reader of results uses
    /// this, never ngrid, which edits and refused presses change.
    int completedN = 0;
    /// True while a run is in progress; handlers reached through the event pump check it.
    bool running = false;
};

} // namespace quorin
