#include "engine/fgh_operator.h"

#include <cstddef>
#include <kissfft/kissfft.hh>

#include "engine/units.h"

namespace quorin {

struct FghOperator::Fft {
    explicit Fft(int n) : forward(static_cast<std::size_t>(n), false), inverse(static_cast<std::size_t>(n), true) {}
    kissfft<double> forward;
    kissfft<double> inverse;
};

FghOperator::FghOperator(const std::vector<double>& x, const std::vector<double>& V, double mass)
    : m_n(static_cast<int>(x.size()))
{
    const int n = m_n;
    // Box length N dx: the span of the grid plus one more spacing, as the dense Hamiltonian
    // takes it.
    const double boxAngstrom = ((x[n - 1] + x[n - 1]) - x[n - 2]) - x[0];
    const double box = boxAngstrom / kBohr;
    // Pi to full double precision, as the dense Hamiltonian takes it beyond the window's grids:
    // only with it is the kinetic matrix exactly diagonal in the Fourier basis.
    m_t0 = (kPiFull * kPiFull) / ((kAmu * mass) * (box * box));

    m_kinetic.resize(static_cast<std::size_t>(n));
    for (int q = 0; q < n; ++q) {
        const double p = q <= n / 2 ? q : q - n;
        m_kinetic[static_cast<std::size_t>(q)] = 2 * (p * p) * m_t0;
    }
    m_v.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        m_v[static_cast<std::size_t>(i)] = V[static_cast<std::size_t>(i)] / kHartree;

    m_fft = std::make_unique<Fft>(n);
    m_buf1.resize(static_cast<std::size_t>(n));
    m_buf2.resize(static_cast<std::size_t>(n));
}

FghOperator::~FghOperator() = default;

double FghOperator::kineticMax() const { return m_kinetic[static_cast<std::size_t>(m_n / 2)]; }

template <class Multiplier>
void FghOperator::filter(const double* a, const double* b, double* outA, double* outB, Multiplier m) const
{
    const std::size_t n = static_cast<std::size_t>(m_n);
    for (std::size_t i = 0; i < n; ++i)
        m_buf1[i] = {a[i], b ? b[i] : 0.0};
    m_fft->forward.transform(m_buf1.data(), m_buf2.data());
    for (std::size_t q = 0; q < n; ++q)
        m_buf2[q] *= m(q);
    m_fft->inverse.transform(m_buf2.data(), m_buf1.data());
    const double scale = 1.0 / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        outA[i] = m_buf1[i].real() * scale;
        if (outB)
            outB[i] = m_buf1[i].imag() * scale;
    }
}

void FghOperator::apply(const double* in, double* out, int cols) const
{
    const std::size_t n = static_cast<std::size_t>(m_n);
    const auto kinetic = [this](std::size_t q) { return m_kinetic[q]; };
    for (int c = 0; c < cols; c += 2) {
        const double* a = in + c * n;
        const double* b = c + 1 < cols ? a + n : nullptr;
        double* outA = out + c * n;
        double* outB = b ? outA + n : nullptr;
        filter(a, b, outA, outB, kinetic);
        for (std::size_t i = 0; i < n; ++i) {
            outA[i] += m_v[i] * a[i];
            if (b)
                outB[i] += m_v[i] * b[i];
        }
    }
}

void FghOperator::precondition(const double* in, double* out, int cols, double shift) const
{
    const std::size_t n = static_cast<std::size_t>(m_n);
    const auto inverse = [this, shift](std::size_t q) { return 1 / (m_kinetic[q] + shift); };
    for (int c = 0; c < cols; c += 2) {
        const double* a = in + c * n;
        const double* b = c + 1 < cols ? a + n : nullptr;
        double* outA = out + c * n;
        double* outB = b ? outA + n : nullptr;
        filter(a, b, outA, outB, inverse);
    }
}

} // namespace quorin
