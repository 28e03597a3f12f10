#pragma once
// The Fourier grid Hamiltonian applied without its matrix: the kinetic part is circulant on
// the periodic grid, so it is diagonal in the discrete Fourier basis.
#include <complex>
#include <memory>
#include <vector>

namespace quorin {

/**
 * H = T + V on an even grid of N points, in hartree, applied to vectors through FFTs.
 *
 * T(i, j) = (-1)^k T0 / sin^2(pi k / N) for k = i - j != 0 and T0 (N^2 + 2) / 6 on the diagonal,
 * T0 = pi^2 / (m L^2), L = N dx in bohr, m in electron masses (true pi throughout). T is
 * circulant, T = F^-1 diag(t) F, and its eigenvalues are the free particle's kinetic energies
 * on the periodic box: t(q) = 2 p^2 T0 with p = q for q <= N/2 and p = q - N above, so that
 * p runs over 0, +-1, ..., +-(N/2 - 1) and N/2. H v = F^-1 (t . F v) + V v costs O(N log N).
 *
 * Vectors are 0-based (component i at grid point i + 1) and blocks are column-major with
 * leading dimension N.
 */
class FghOperator {
public:
    /**
     * \param[in] x : grid abscissae, angstrom, equally spaced, N of them (N even, 2 or more)
     * \param[in] V : potential at each point, cm-1
     * \param[in] mass : reduced mass, amu, above 0
     * The caller validates the input (iterative_solver.h does).
     */
    FghOperator(const std::vector<double>& x, const std::vector<double>& V, double mass);
    ~FghOperator();
    FghOperator(const FghOperator&) = delete;
    FghOperator& operator=(const FghOperator&) = delete;

    int size() const { return m_n; }
    /// T0 = pi^2 / (m L^2), hartree.
    double t0() const { return m_t0; }
    /// Kinetic eigenvalue t(q), hartree, q = 0 .. N-1 in the FFT's order.
    double kinetic(int q) const { return m_kinetic[static_cast<std::size_t>(q)]; }
    /// Largest kinetic eigenvalue, N^2 T0 / 2, hartree.
    double kineticMax() const;
    /// The potential on the grid, hartree (0-based).
    const std::vector<double>& potential() const { return m_v; }

    /// out = H in for `cols` columns (hartree); in and out must not overlap.
    void apply(const double* in, double* out, int cols) const;
    /// out = (T + shift)^-1 in for `cols` columns, shift > 0 (hartree): the kinetic energy
    /// preconditioner of the eigensolver. in and out may be the same block.
    void precondition(const double* in, double* out, int cols, double shift) const;

private:
    // out = F^-1 (m . F in) for two real columns at once, packed as one complex vector a + ib;
    // m is real and even in p, so the real and imaginary parts stay apart.
    template <class Multiplier>
    void filter(const double* a, const double* b, double* outA, double* outB, Multiplier m) const;
    // The same for a length N with a prime factor above 5: a linear convolution with the
    // kernel whose padded spectrum is given (see fgh_operator.cpp).
    void convolve(const double* a, const double* b, double* outA, double* outB,
                  const std::vector<std::complex<double>>& spectrum) const;

    struct Fft;
    int m_n = 0;
    double m_t0 = 0;
    std::vector<double> m_kinetic; // t(q), hartree, q = 0 .. N-1
    std::vector<double> m_v;       // V, hartree, 0-based
    std::unique_ptr<Fft> m_fft;
    mutable std::vector<std::complex<double>> m_buf1, m_buf2;
};

} // namespace quorin
