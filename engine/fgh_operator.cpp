#include "engine/fgh_operator.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <kissfft/kissfft.hh>

#include "engine/units.h"

namespace quorin {

namespace {

// Largest prime factor of n (n >= 1).
int largestPrimeFactor(int n)
{
    int largest = 1;
    for (int p = 2; p * p <= n; ++p)
        while (n % p == 0) {
            largest = p;
            n /= p;
        }
    return n > 1 ? n : largest;
}

// The smallest number of the form 2^a 3^b 5^c at or above n.
int smoothAtLeast(int n)
{
    for (int m = n;; ++m)
        if (largestPrimeFactor(m) <= 5)
            return m;
}

} // namespace

// KISS FFT is fast for lengths made of 2, 3 and 5; a larger prime factor (1,420 = 4 x 5 x 71,
// the level check's doubled 710) goes through its generic butterfly at about p operations a
// point. Such lengths take the circulant product as a linear convolution instead, through
// FFTs of a 5-smooth length M >= 2N - 1 (no wrap-around within the N outputs): three times
// faster at 1,420 points, the same products to rounding.
struct FghOperator::Fft {
    explicit Fft(int n) : forward(static_cast<std::size_t>(n), false), inverse(static_cast<std::size_t>(n), true)
    {
        if (largestPrimeFactor(n) > 5) {
            padded = smoothAtLeast(2 * n - 1);
            forwardPadded = std::make_unique<kissfft<double>>(static_cast<std::size_t>(padded), false);
            inversePadded = std::make_unique<kissfft<double>>(static_cast<std::size_t>(padded), true);
            bufA.resize(static_cast<std::size_t>(padded));
            bufB.resize(static_cast<std::size_t>(padded));
        }
    }

    // The spectrum (length M) of the convolution kernel whose circulant has eigenvalues
    // m(q), q = 0 .. N-1: the kernel k = F^-1 m, laid out at offsets -(N-1) .. N-1 modulo M,
    // computed in T through the plans given (N-point inverse, M-point forward).
    template <class T>
    std::vector<std::complex<double>> kernelSpectrum(const std::vector<double>& m, kissfft<T>& inverseN,
                                                     kissfft<T>& forwardM) const
    {
        const std::size_t n = m.size();
        const auto size = static_cast<std::size_t>(padded);
        std::vector<std::complex<T>> in(n), k(n), laid(size), out(size);
        for (std::size_t q = 0; q < n; ++q)
            in[q] = static_cast<T>(m[q]);
        inverseN.transform(in.data(), k.data());
        for (std::size_t d = 0; d < n; ++d)
            laid[d] = k[d] / static_cast<T>(n);
        for (std::size_t d = 1; d < n; ++d)
            laid[size - d] = k[n - d] / static_cast<T>(n);
        forwardM.transform(laid.data(), out.data());
        std::vector<std::complex<double>> spectrum(size);
        for (std::size_t q = 0; q < size; ++q)
            spectrum[q] = {static_cast<double>(out[q].real()), static_cast<double>(out[q].imag())};
        return spectrum;
    }

    // The kinetic kernel's spectrum in extended precision: in double, its low-frequency
    // values (the kinetic energies of the bound levels, a ten-thousandth of the grid's largest)
    // would carry rounding of order eps times the largest, which moves levels on fine grids by
    // 1e-7 cm-1; computed in long double and rounded once, each is exact to its own last bit.
    // The preconditioner's spectrum needs no such care and uses the double plans.
    std::vector<std::complex<double>> preciseKernelSpectrum(const std::vector<double>& m) const
    {
        kissfft<long double> wideInverse(m.size(), true), wideForward(static_cast<std::size_t>(padded), false);
        return kernelSpectrum(m, wideInverse, wideForward);
    }

    kissfft<double> forward;
    kissfft<double> inverse;
    int padded = 0; ///< M, or 0 when N is 5-smooth
    std::unique_ptr<kissfft<double>> forwardPadded, inversePadded;
    std::vector<std::complex<double>> bufA, bufB;
    std::vector<std::complex<double>> kineticSpectrum;
    // The preconditioner's spectra of the last few shifts, newest last: the eigensolver's
    // preconditioner by decades takes one shift per decade in each step.
    std::vector<std::pair<double, std::vector<std::complex<double>>>> preconditionSpectra;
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
    if (m_fft->padded)
        m_fft->kineticSpectrum = m_fft->preciseKernelSpectrum(m_kinetic);
}

void FghOperator::convolve(const double* a, const double* b, double* outA, double* outB,
                           const std::vector<std::complex<double>>& spectrum) const
{
    const std::size_t n = static_cast<std::size_t>(m_n);
    const auto size = static_cast<std::size_t>(m_fft->padded);
    std::vector<std::complex<double>>& x = m_fft->bufA;
    std::vector<std::complex<double>>& y = m_fft->bufB;
    for (std::size_t i = 0; i < n; ++i)
        x[i] = {a[i], b ? b[i] : 0.0};
    std::fill(x.begin() + static_cast<std::ptrdiff_t>(n), x.end(), std::complex<double>());
    m_fft->forwardPadded->transform(x.data(), y.data());
    for (std::size_t q = 0; q < size; ++q)
        y[q] *= spectrum[q];
    m_fft->inversePadded->transform(y.data(), x.data());
    const double scale = 1.0 / static_cast<double>(size);
    for (std::size_t i = 0; i < n; ++i) {
        outA[i] = x[i].real() * scale;
        if (outB)
            outB[i] = x[i].imag() * scale;
    }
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
        if (m_fft->padded)
            convolve(a, b, outA, outB, m_fft->kineticSpectrum);
        else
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
    const std::vector<std::complex<double>>* spectrum = nullptr;
    if (m_fft->padded) {
        auto& spectra = m_fft->preconditionSpectra;
        const auto found = std::find_if(spectra.begin(), spectra.end(), [shift](const auto& s) { return s.first == shift; });
        if (found != spectra.end()) {
            spectrum = &found->second;
        } else {
            std::vector<double> m(n);
            for (std::size_t q = 0; q < n; ++q)
                m[q] = inverse(q);
            constexpr std::size_t kKept = 12;
            if (spectra.size() >= kKept)
                spectra.erase(spectra.begin());
            spectra.emplace_back(shift, m_fft->kernelSpectrum(m, m_fft->inverse, *m_fft->forwardPadded));
            spectrum = &spectra.back().second;
        }
    }
    for (int c = 0; c < cols; c += 2) {
        const double* a = in + c * n;
        const double* b = c + 1 < cols ? a + n : nullptr;
        double* outA = out + c * n;
        double* outB = b ? outA + n : nullptr;
        if (m_fft->padded)
            convolve(a, b, outA, outB, *spectrum);
        else
            filter(a, b, outA, outB, inverse);
    }
}

} // namespace quorin
