#include "engine/iterative_solver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <cstdio>
#include <cstdlib>

#include <Eigen/Dense>
#include <complex>
#include <kissfft/kissfft.hh>

#include "engine/eigensolver.h"
#include "engine/fgh_operator.h"
#include "engine/workspace.h"
#include "engine/units.h"

namespace quorin {

namespace {

using Mat = Eigen::MatrixXd;
using Vec = Eigen::VectorXd;

constexpr double kResidualTolerance = 1e-11; // hartree, 2e-6 cm-1
// Bound on a level's error for runs that want the levels alone: 1e-9 cm-1, in hartree.
constexpr double kEnergyTolerance = 1e-9 / kHartree;

void applyH(const FghOperator& h, const Mat& in, Mat& out)
{
    out.resize(in.rows(), in.cols());
    if (in.cols() > 0)
        h.apply(in.data(), out.data(), static_cast<int>(in.cols()));
}

// Orthonormalises the columns of V by the eigen-decomposition of their scaled Gram matrix
// (SVQB), twice; directions whose Gram eigenvalue falls below 1e-13 of the largest are
// dropped. AV, when given, undergoes the same column operations so that it stays H V.
void orthonormalize(Mat& V, Mat* AV)
{
    for (int pass = 0; pass < 2 && V.cols() > 0; ++pass) {
        const Mat G = V.transpose() * V;
        Vec scale(G.rows());
        for (Eigen::Index i = 0; i < G.rows(); ++i)
            scale(i) = G(i, i) > 0 ? 1 / std::sqrt(G(i, i)) : 0.0;
        const Mat Gs = scale.asDiagonal() * G * scale.asDiagonal();
        const Eigen::SelfAdjointEigenSolver<Mat> es(Gs);
        const Vec& ev = es.eigenvalues();
        const double largest = ev(ev.size() - 1);
        Eigen::Index first = 0;
        while (first < ev.size() && !(ev(first) > 1e-13 * largest))
            ++first;
        const Eigen::Index kept = ev.size() - first;
        Mat T = scale.asDiagonal() * es.eigenvectors().rightCols(kept);
        for (Eigen::Index j = 0; j < kept; ++j)
            T.col(j) /= std::sqrt(ev(first + j));
        V = V * T;
        if (AV)
            *AV = *AV * T;
    }
}

// Removes from V (and from AV alongside) its components along the orthonormal columns of Q,
// by classical Gram-Schmidt. A second pass runs only when a column lost more than 1 - 1/sqrt(2)
// of its length to the first ("twice is enough": otherwise one pass already leaves it orthogonal
// to rounding).
void projectOut(const Mat& Q, const Mat* AQ, Mat& V, Mat* AV)
{
    if (Q.cols() == 0 || V.cols() == 0)
        return;
    constexpr double kKept = 0.70710678118654752; // 1/sqrt(2)
    for (int pass = 0; pass < 2; ++pass) {
        const Vec before = V.colwise().norm().transpose();
        const Mat c = Q.transpose() * V;
        V.noalias() -= Q * c;
        if (AV && AQ)
            AV->noalias() -= *AQ * c;
        if ((V.colwise().norm().transpose().array() >= kKept * before.array()).all())
            break;
    }
}

// The dense Fourier grid Hamiltonian with true pi, hartree: for grids too small for the
// block method to pay.
Mat denseHamiltonian(const FghOperator& h)
{
    const int n = h.size();
    const double t0 = h.t0();
    const double nn = n;
    const double theta = kPiFull / nn;
    Mat H(n, n);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            if (i == j) {
                H(i, i) = t0 * (nn * nn + 2) / 6 + h.potential()[static_cast<std::size_t>(i)];
                continue;
            }
            const int k = i - j;
            const double sk = std::sin(k * theta);
            double value = t0 / (sk * sk);
            if (k % 2 != 0)
                value = -value;
            H(i, j) = value;
        }
    }
    return H;
}

RunError validate(const std::vector<double>& x, const std::vector<double>& V, double mass, int K)
{
    const std::size_t n = x.size();
    if (V.size() != n)
        return RunError::BadList;
    if (n % 2 != 0)
        return RunError::OddCount;
    if (n < 4)
        return RunError::TooFew;
    if (K < 1 || static_cast<std::size_t>(K) > n)
        return RunError::BadList;
    if (!(std::isfinite(mass) && mass > 0))
        return RunError::Mass;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(V[i]))
            return RunError::PotentialNotFinite;
        if (i > 0 && !(x[i] > x[i - 1]))
            return RunError::BadList;
    }
    return RunError::Cancelled; // stands for "nothing wrong"
}

std::variant<IterativeLevels, RunError> finish(const FghOperator& h, const Mat& X, const Vec& theta,
                                               const Vec& residuals, int K, IterativeLevels out)
{
    const int n = h.size();
    out.points = n;
    out.levels.resize(static_cast<std::size_t>(K));
    out.residuals.resize(static_cast<std::size_t>(K));
    out.vectors.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(K));
    for (int v = 0; v < K; ++v) {
        const double e = kHartree * theta(v);
        if (!std::isfinite(e))
            return RunError::LevelsNotFinite;
        out.levels[static_cast<std::size_t>(v)] = e;
        out.residuals[static_cast<std::size_t>(v)] = residuals(v);
        double* column = out.vectors.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(n);
        Eigen::Map<Vec>(column, n) = X.col(v).normalized();
        fixSign({column, static_cast<std::size_t>(n)});
    }
    return out;
}

} // namespace

namespace {

// The converged block of a run: the m Ritz vectors (N x m) and their values (hartree).
struct Block {
    Mat X;
    Vec theta;
    Vec residuals;
};

// Below this many points a grid is solved densely (as the start of a finer grid, or when the
// block method's basis of 3m columns would span most of the space).
constexpr int kDensePoints = 400;
// Residual of the coarse grids' starting vectors, hartree: their error is the coarse grid's
// discretisation anyway, and converging them further costs more than it saves on the fine
// grid (measured on the Morse curve at 3,000 and 30,000 points).
constexpr double kStartTolerance = 1e-3;
// Points where V exceeds the highest wanted level by more than this fraction of the grid's
// largest kinetic energy are preconditioned by the diagonal (a wall); tuned on Morse walls:
// 0.3 leaves most of the gain, 0.03 slows grids without walls.
constexpr double kWallFraction = 0.1;
// Rise above the levels, in decades of the preconditioner's shift, from which the potential
// takes the preconditioner by decades (precondition()). Measured at 20,000 points: a
// Lennard-Jones wall from 1 A took 577 iterations before, 54 with it (47 from 2.5 A, 96
// before); a Morse curve from 0.2 A at 10,000 points 249, now 102. Morse wells that rise about
// one decade above their levels keep the single pass.
constexpr double kBandFirst = 1.5;
// Heights above the m-th lowest grid value, in the grid's largest kinetic energies: the start
// grid's potential is capped at the first, and the start vectors are zero beyond the second
// (where a wanted level's vector falls by more than e^-pi per grid step).
constexpr double kStartCap = 100;
constexpr double kStartZero = 10;

std::variant<Block, RunError> lowestBlock(const std::vector<double>& x, const std::vector<double>& V, double mass,
                                          int K, int m, double tolerance, RunObserver* observer, bool reportProgress,
                                          IterativeLevels& counts, bool energyOnly = false,
                                          int maxIterations = kIterativeMaxIterations);

// The grid's potential at N' points spread evenly over the same periodic box (N dx), by
// linear interpolation between grid points (across the box's end for the last interval).
void coarseGrid(const std::vector<double>& x, const std::vector<double>& V, int coarse, std::vector<double>& xc,
                std::vector<double>& vc)
{
    const int n = static_cast<int>(x.size());
    const double dx = (x[n - 1] - x[0]) / (n - 1);
    const double step = (n * dx) / coarse; // angstrom
    xc.resize(static_cast<std::size_t>(coarse));
    vc.resize(static_cast<std::size_t>(coarse));
    for (int j = 0; j < coarse; ++j) {
        const double pos = j * step / dx; // in fine spacings from x(0)
        int i = static_cast<int>(std::floor(pos));
        i = std::clamp(i, 0, n - 1);
        const double f = pos - i;
        const double a = V[static_cast<std::size_t>(i)];
        const double b = V[static_cast<std::size_t>((i + 1) % n)];
        xc[static_cast<std::size_t>(j)] = x[0] + j * step;
        vc[static_cast<std::size_t>(j)] = a + f * (b - a);
    }
}

// Trigonometric interpolation of the columns of a coarse block (Nc points) onto N points of
// the same periodic box: the coarse Fourier coefficients, padded with zeros; the Nyquist
// coefficient is split between +Nc/2 and -Nc/2.
Mat fourierInterpolate(const Mat& coarse, int n)
{
    const int nc = static_cast<int>(coarse.rows());
    kissfft<double> forward(static_cast<std::size_t>(nc), false);
    kissfft<double> inverse(static_cast<std::size_t>(n), true);
    std::vector<std::complex<double>> in(static_cast<std::size_t>(nc)), c(static_cast<std::size_t>(nc));
    std::vector<std::complex<double>> pad(static_cast<std::size_t>(n)), out(static_cast<std::size_t>(n));
    Mat fine(n, coarse.cols());
    for (Eigen::Index col = 0; col < coarse.cols(); ++col) {
        for (int i = 0; i < nc; ++i)
            in[static_cast<std::size_t>(i)] = coarse(i, col);
        forward.transform(in.data(), c.data());
        std::fill(pad.begin(), pad.end(), std::complex<double>());
        for (int q = 0; q < nc / 2; ++q)
            pad[static_cast<std::size_t>(q)] = c[static_cast<std::size_t>(q)];
        for (int q = 1; q < nc / 2; ++q)
            pad[static_cast<std::size_t>(n - q)] = c[static_cast<std::size_t>(nc - q)];
        pad[static_cast<std::size_t>(nc / 2)] = c[static_cast<std::size_t>(nc / 2)] / 2.0;
        pad[static_cast<std::size_t>(n - nc / 2)] = c[static_cast<std::size_t>(nc / 2)] / 2.0;
        inverse.transform(pad.data(), out.data());
        for (int i = 0; i < n; ++i)
            fine(i, col) = out[static_cast<std::size_t>(i)].real() / nc;
    }
    return fine;
}

// Which Ritz pairs of the block are converged: a residual at or below tol, or, when only the
// levels are wanted, a residual r whose bound on the level's error, r^2 / gap (Kato-Temple),
// is below kEnergyTolerance. The gap is taken at its smallest: to the Ritz value below, and to
// the one above less that one's own residual (an eigenvalue lies within it). A level in a
// near-degenerate pair has a tiny gap and so needs the residual tolerance all the same; a level
// a thousand cm-1 from its neighbours is exact to 1e-9 cm-1 at a residual near 5e-9 hartree.
std::vector<char> convergedColumns(const Vec& theta, const Vec& residuals, double tol, bool energyOnly)
{
    const Eigen::Index m = theta.size();
    std::vector<char> done(static_cast<std::size_t>(m));
    for (Eigen::Index j = 0; j < m; ++j) {
        bool ok = residuals(j) <= tol;
        if (!ok && energyOnly && j + 1 < m) {
            double gap = (theta(j + 1) - residuals(j + 1)) - theta(j);
            if (j > 0)
                gap = std::min(gap, theta(j) - theta(j - 1));
            ok = gap > 0 && residuals(j) * residuals(j) <= kEnergyTolerance * gap;
        }
        done[static_cast<std::size_t>(j)] = ok;
    }
    return done;
}

// The energy scale of the m lowest levels and of the rounding in their residuals, hartree.
// The FFTs round T u to about eps times the largest kinetic energy; V u and E u are rounded
// component by component, and for an eigenvector V(i) u(i) = E u(i) - (T u)(i), so that no
// wall, however high, enlarges them beyond |E| and the kinetic energy. Since T is at most its
// largest eigenvalue, the j-th level lies between min V and that plus the j-th smallest V.
// Steep walls (1e27 cm-1 at the inner end of a Lennard-Jones grid) thus leave the scale, and
// with it the tolerance, where the well is.
double levelScale(const FghOperator& h, double vmin, double vlow)
{
    return h.kineticMax() + std::max(std::abs(vmin), std::abs(h.kineticMax() + vlow));
}

// The m-th smallest value of V (m from 1).
double mthLowest(const std::vector<double>& V, int m)
{
    std::vector<double> v = V;
    const auto nth = v.begin() + std::clamp(m, 1, static_cast<int>(v.size())) - 1;
    std::nth_element(v.begin(), nth, v.end());
    return *nth;
}

// The m lowest eigenpairs of the dense matrix (true pi), by the engine's own Householder
// reduction and QL iterations: their blocked inner loops take a few milliseconds at the 400
// points of a start grid, where a plain dense eigensolver takes several times longer.
std::variant<Block, RunError> denseBlock(const FghOperator& h, int m)
{
    const int n = h.size();
    const Mat H = denseHamiltonian(h);
    Workspace w(n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            w.hmat(i + 1, j + 1) = H(i, j);
    if (tridiag(w, n) != EigenStatus::Success || eigen(w, n) != EigenStatus::Success)
        return RunError::NoConvergence;
    Block b;
    b.X.resize(n, m);
    b.theta.resize(m);
    for (int v = 0; v < m; ++v) {
        b.theta(v) = w.d[static_cast<std::size_t>(v) + 1] / kHartree;
        b.X.col(v) = Eigen::Map<const Vec>(w.hmat.column(v + 1) + 1, n);
    }
    Mat AX;
    applyH(h, b.X, AX);
    b.residuals = (AX - b.X * b.theta.asDiagonal()).colwise().norm().transpose();
    return b;
}

// Scratch blocks of precondition(), kept between iterations.
struct Preconditioning {
    Mat in, part;
    Vec weight, wall;
    std::vector<double> band; // each point's place on the band scale (see precondition())
};

// W <- P W, P an approximate inverse of H - E for the levels up to `top` (hartree), symmetric
// positive definite. The kinetic preconditioner (T + s)^-1, s = `shift` (the depth of the
// levels above the well's bottom), suits the points where V is within a few s of the levels.
// Where V rises far above them, the local operator is T + (V - E): there (T + s)^-1 makes the
// smooth part of a correction up to (V - E) / s times too large, and LOBPCG crawls (a plateau
// of 1e6 cm-1 under a 100 cm-1 well did not converge in 1,000 iterations). So:
// - points where V - top passes a tenth of the grid's largest kinetic energy (a steep wall)
//   take the diagonal inverse 1 / (V - top + T(i, i));
// - points where V - top passes kBandFirst s take (T + s 10^b)^-1, b = 1, 2, ... the decade
//   of (V - top) / s, blended between neighbouring decades by weights w_b(i) whose squares
//   sum to one (P = sum_b D_b (T + s_b)^-1 D_b, each term positive semidefinite);
// - the others the plain (T + s)^-1.
// Wells without a rise of kBandFirst s above their levels are preconditioned as before, with
// one FFT pass; each decade costs one more.
void precondition(const FghOperator& h, double top, double shift, Mat& W, Preconditioning& work)
{
    const int n = h.size();
    const double wallStart = kWallFraction * h.kineticMax();
    const double kineticDiagonal = h.t0() * (static_cast<double>(n) * n + 2) / 6;
    const double decade = std::log(10.0);
    work.wall.resize(n);
    work.band.assign(static_cast<std::size_t>(n), 0.0);
    bool anyWall = false;
    double highest = 0; // the highest place on the band scale
    for (int i = 0; i < n; ++i) {
        const double rise = h.potential()[static_cast<std::size_t>(i)] - top;
        const bool wall = rise > wallStart;
        work.wall(i) = wall ? 1 / (rise + kineticDiagonal) : 0.0;
        anyWall = anyWall || wall;
        if (wall)
            work.band[static_cast<std::size_t>(i)] = -1;
        else if (rise > shift)
            work.band[static_cast<std::size_t>(i)] = std::log(rise / shift) / decade;
        highest = std::max(highest, work.band[static_cast<std::size_t>(i)]);
    }
    if (!anyWall && highest < kBandFirst) {
        h.precondition(W.data(), W.data(), static_cast<int>(W.cols()), shift);
        return;
    }
    work.in = W;
    W = work.wall.asDiagonal() * work.in;
    // Without a rise worth the decades, one kinetic pass for the points off the wall.
    const int bands = highest < kBandFirst ? 1 : static_cast<int>(std::ceil(highest)) + 1;
    work.weight.resize(n);
    for (int b = 0; b < bands; ++b) {
        bool any = false;
        for (int i = 0; i < n; ++i) {
            const double place = work.band[static_cast<std::size_t>(i)];
            double w = 0;
            if (place >= 0)
                w = bands == 1 ? 1.0 : b == 0 && place == 0 ? 1.0 : std::max(0.0, 1 - std::abs(place - b));
            work.weight(i) = std::sqrt(w);
            any = any || w > 0;
        }
        if (!any)
            continue;
        work.part = work.weight.asDiagonal() * work.in;
        h.precondition(work.part.data(), work.part.data(), static_cast<int>(work.part.cols()),
                       shift * std::pow(10.0, b));
        W += work.weight.asDiagonal() * work.part;
    }
}

std::variant<Block, RunError> lowestBlock(const std::vector<double>& x, const std::vector<double>& V, double mass,
                                          int K, int m, double tolerance, RunObserver* observer, bool reportProgress,
                                          IterativeLevels& counts, bool energyOnly, int maxIterations)
{
    const FghOperator h(x, V, mass);
    const int n = h.size();
    if (n <= kDensePoints || 3 * m >= n)
        return denseBlock(h, m);

    const double vmin = *std::min_element(h.potential().begin(), h.potential().end());
    // Below this residual a level is exact to far better than 1e-8 cm-1 (its error is about
    // residual^2 / gap); on very fine grids the rounding of the largest kinetic energies sets
    // the floor instead.
    const double eps = std::numeric_limits<double>::epsilon();
    const double vlow = mthLowest(h.potential(), m);
    const double tol = std::max(tolerance, 50 * eps * levelScale(h, vmin, vlow));

    // Start: the block of a grid a quarter as fine over the same box, interpolated; its
    // vectors already hold the smooth part of the answer, so that the iterations here only
    // have to correct the fine grid's short waves.
    Mat X;
    {
        int coarse = n / 4;
        coarse -= coarse % 2;
        coarse = std::max(coarse, std::min(n / 2 - (n / 2) % 2, 3 * m + 2));
        // A wall far above the wanted levels is cut down for the start alone: the coarse
        // grid's dense solve keeps its precision, and its vectors are negligible there anyway.
        std::vector<double> capped(V.size());
        const double cap = kHartree * (vlow + kStartCap * h.kineticMax());
        std::transform(V.begin(), V.end(), capped.begin(), [cap](double v) { return std::min(v, cap); });
        std::vector<double> xc, vc;
        coarseGrid(x, capped, coarse, xc, vc);
        auto start = lowestBlock(xc, vc, mass, m, m, kStartTolerance, observer, false, counts);
        if (auto* e = std::get_if<RunError>(&start))
            return *e;
        X = fourierInterpolate(std::get<Block>(start).X, n);
        // The interpolation leaves ripples of the coarse grid's error everywhere; on a wall
        // they would be multiplied by V and stay in every later product as rounding far above
        // the tolerance, so the start vectors are zero where the levels cannot reach.
        const double forbidden = vlow + kStartZero * h.kineticMax();
        for (int i = 0; i < n; ++i)
            if (h.potential()[static_cast<std::size_t>(i)] > forbidden)
                X.row(i).setZero();
    }
    orthonormalize(X, nullptr);
    if (X.cols() < K)
        return RunError::NoConvergence;
    Mat AX;
    applyH(h, X, AX);
    counts.products += static_cast<int>(X.cols());

    Vec theta;
    // Rayleigh-Ritz on the columns of X alone.
    const auto ritzOnX = [&]() {
        Mat G = X.transpose() * AX;
        G = (G + G.transpose()) / 2;
        const Eigen::SelfAdjointEigenSolver<Mat> es(G);
        theta = es.eigenvalues();
        X = X * es.eigenvectors();
        AX = AX * es.eigenvectors();
    };
    ritzOnX();

    Mat P(n, 0), AP(n, 0);
    Mat R, W, AW;
    Mat nextX, nextAX, nextP; // the next step's blocks, swapped in: their storage is reused
    // Locked pairs: the lowest wanted levels once converged leave the block (hard locking), so
    // that the steps that follow, which polish the slow upper levels, work on fewer columns.
    // The new directions are kept orthogonal to them; all are checked together at the end.
    Mat Q(n, 0), AQ(n, 0);
    Vec thetaQ(0);
    const auto unlock = [&]() {
        if (Q.cols() == 0)
            return;
        Mat joined(n, Q.cols() + X.cols()), joinedA(n, Q.cols() + X.cols());
        joined << Q, X;
        joinedA << AQ, AX;
        X.swap(joined);
        AX.swap(joinedA);
        Vec t(thetaQ.size() + theta.size());
        t << thetaQ, theta;
        theta.swap(t);
        Q.resize(n, 0);
        AQ.resize(n, 0);
        thetaQ.resize(0);
    };
    Preconditioning scratch;
    for (int it = 1; it <= maxIterations; ++it) {
        counts.iterations += 1;
        R = AX - X * theta.asDiagonal();
        Vec residuals = R.colwise().norm().transpose();
        // A potential too large for the arithmetic (1e300 cm-1) overflows in the products: no
        // iteration can mend that.
        if (!residuals.allFinite() || !theta.allFinite())
            return RunError::NoConvergence;
        std::vector<char> done = convergedColumns(theta, residuals, tol, energyOnly);
        const int locked = static_cast<int>(Q.cols());
        int lead = 0;
        while (locked + lead < K && done[static_cast<std::size_t>(lead)])
            ++lead;
        // Lock the converged leading columns when they are a quarter of the block or more and
        // leave at least the guard columns' worth behind.
        if (lead > 0 && lead >= X.cols() / 4 && locked + lead < K && X.cols() - lead > m - K) {
            Mat q(n, locked + lead), aq(n, locked + lead);
            q << Q, X.leftCols(lead);
            aq << AQ, AX.leftCols(lead);
            Q.swap(q);
            AQ.swap(aq);
            Vec t(locked + lead);
            t << thetaQ, theta.head(lead);
            thetaQ.swap(t);
            const Eigen::Index rest = X.cols() - lead;
            X = X.rightCols(rest).eval();
            AX = AX.rightCols(rest).eval();
            R = R.rightCols(rest).eval();
            theta = theta.tail(rest).eval();
            residuals = residuals.tail(rest).eval();
            done.erase(done.begin(), done.begin() + lead);
            lead = 0;
        }
        int converged = static_cast<int>(Q.cols());
        while (converged < K && done[static_cast<std::size_t>(converged - Q.cols())])
            ++converged;
        if (observer) {
            if (reportProgress)
                observer->progress(static_cast<double>(converged) / K);
            observer->pump();
            if (observer->stopRequested())
                return RunError::Cancelled;
        }
        if (converged == K) {
            // Confirm with a fresh H X: the block's images are updated by recurrences that
            // gather rounding.
            unlock();
            applyH(h, X, AX);
            counts.products += static_cast<int>(X.cols());
            ritzOnX();
            const Vec fresh = (AX - X * theta.asDiagonal()).colwise().norm().transpose();
            const std::vector<char> confirmed = convergedColumns(theta, fresh, tol, energyOnly);
            if (std::all_of(confirmed.begin(), confirmed.begin() + K, [](char c) { return c != 0; }))
                return Block{X, theta, fresh};
            P.resize(n, 0);
            AP.resize(n, 0);
            continue;
        }

        // Soft locking: converged columns stay in the basis but get no new directions.
        std::vector<Eigen::Index> active;
        for (Eigen::Index j = 0; j < X.cols(); ++j)
            if (!done[static_cast<std::size_t>(j)])
                active.push_back(j);
        W.resize(n, static_cast<Eigen::Index>(active.size()));
        for (std::size_t a = 0; a < active.size(); ++a)
            W.col(static_cast<Eigen::Index>(a)) = R.col(active[a]);
        const double top = theta(theta.size() - 1);
        const double shift = std::max(top - vmin, 2 * h.t0());
        precondition(h, top, shift, W, scratch);

        projectOut(Q, nullptr, W, nullptr);
        projectOut(X, nullptr, W, nullptr);
        orthonormalize(W, nullptr);
        applyH(h, W, AW);
        counts.products += static_cast<int>(W.cols());
        // The previous directions shrink with the residuals; their images are taken afresh
        // after the orthonormalisation, since images carried along through it lose their
        // accuracy in proportion and spoil the Rayleigh-Ritz step.
        projectOut(Q, nullptr, P, nullptr);
        projectOut(X, nullptr, P, nullptr);
        projectOut(W, nullptr, P, nullptr);
        orthonormalize(P, nullptr);
        applyH(h, P, AP);
        counts.products += static_cast<int>(P.cols());

        // Rayleigh-Ritz on [X W P], its projected matrix assembled block by block (the upper
        // blocks only: it is symmetric), without copying the three blocks side by side.
        const Eigen::Index nx = X.cols(), nw = W.cols(), np = P.cols();
        Mat G(nx + nw + np, nx + nw + np);
        G.block(0, 0, nx, nx).noalias() = X.transpose() * AX;
        G.block(0, nx, nx, nw).noalias() = X.transpose() * AW;
        G.block(nx, nx, nw, nw).noalias() = W.transpose() * AW;
        if (np > 0) {
            G.block(0, nx + nw, nx, np).noalias() = X.transpose() * AP;
            G.block(nx, nx + nw, nw, np).noalias() = W.transpose() * AP;
            G.block(nx + nw, nx + nw, np, np).noalias() = P.transpose() * AP;
        }
        // Diagonal blocks, computed on both sides, are averaged; the rest mirrors the upper
        // blocks.
        const auto blockOf = [nx, nw](Eigen::Index i) { return i < nx ? 0 : i < nx + nw ? 1 : 2; };
        for (Eigen::Index j = 0; j < G.cols(); ++j)
            for (Eigen::Index i = 0; i < j; ++i) {
                if (blockOf(i) == blockOf(j))
                    G(i, j) = (G(i, j) + G(j, i)) / 2;
                G(j, i) = G(i, j);
            }
        const Eigen::SelfAdjointEigenSolver<Mat> es(G);
        if (es.info() != Eigen::Success)
            return RunError::NoConvergence;
        theta = es.eigenvalues().head(nx);
        const Mat C = es.eigenvectors().leftCols(nx);

        // The new search directions: the W and P parts of the active Ritz vectors.
        Mat Cd(nw + np, static_cast<Eigen::Index>(active.size()));
        for (std::size_t a = 0; a < active.size(); ++a)
            Cd.col(static_cast<Eigen::Index>(a)) = C.col(active[a]).tail(nw + np);
        nextP.noalias() = W * Cd.topRows(nw);
        if (np > 0)
            nextP.noalias() += P * Cd.bottomRows(np);
        nextX.noalias() = X * C.topRows(nx);
        nextX.noalias() += W * C.middleRows(nx, nw);
        nextAX.noalias() = AX * C.topRows(nx);
        nextAX.noalias() += AW * C.middleRows(nx, nw);
        if (np > 0) {
            nextX.noalias() += P * C.bottomRows(np);
            nextAX.noalias() += AP * C.bottomRows(np);
        }
        P.swap(nextP);
        X.swap(nextX);
        AX.swap(nextAX);
    }
    return RunError::NoConvergence;
}

} // namespace

std::variant<IterativeLevels, RunError> solveLowest(const std::vector<double>& x, const std::vector<double>& V,
                                                    double mass, int K, RunObserver* observer, bool levelsOnly,
                                                    int maxIterations)
{
    if (const RunError e = validate(x, V, mass, K); e != RunError::Cancelled)
        return e;
    const int n = static_cast<int>(x.size());
    // Guard vectors beyond K speed up the highest wanted levels and keep a near-degenerate
    // pair at the edge of the block together.
    const int m = std::min(n, K + std::max(4, K / 4));
    IterativeLevels out;
    auto block = lowestBlock(x, V, mass, K, m, kResidualTolerance, observer, true, out, levelsOnly, maxIterations);
    if (auto* e = std::get_if<RunError>(&block))
        return *e;
    const Block& b = std::get<Block>(block);
    const FghOperator h(x, V, mass);
    return finish(h, b.X, b.theta, b.residuals, K, out);
}

void fixSign(std::span<double> v)
{
    double largest = 0;
    for (double c : v)
        largest = std::max(largest, std::abs(c));
    if (largest == 0)
        return;
    for (double c : v) {
        if (std::abs(c) > 1e-6 * largest) {
            if (c < 0)
                for (double& d : v)
                    d = -d;
            return;
        }
    }
}

double boundThreshold(std::span<const double> V, bool periodic)
{
    if (periodic)
        return *std::max_element(V.begin(), V.end());
    return std::min(V.front(), V.back());
}

int boundLevelCount(std::span<const double> levels, double threshold)
{
    int count = 0;
    for (double e : levels)
        if (e < threshold)
            ++count;
    return std::max(count, 1);
}

int semiclassicalLevelCount(std::span<const double> x, std::span<const double> V, double mass, double threshold)
{
    if (x.size() < 2)
        return 1;
    const double m = kAmu * mass;
    const double dx = std::fabs(x[x.size() - 1] - x[0]) / static_cast<double>(x.size() - 1) / kBohr; // bohr
    double action = 0; // integral of the classical momentum, hbar = 1
    for (std::size_t i = 0; i < V.size(); ++i) {
        const double depth = (threshold - V[i]) / kHartree;
        if (depth > 0)
            action += std::sqrt(2 * m * depth) * dx;
    }
    const double count = std::floor(action / kPiFull + 0.5);
    return std::max(1, static_cast<int>(std::min(count, 2e9)));
}

double denseMemoryBytes(double points, bool vectors)
{
    const double n = points + 1;
    // hmat; d, e, x, V, the spline's y2, the reduction's three scratch rows, its diagonal copy
    // and the Hamiltonian's potential in hartree.
    double bytes = 8 * (n * n + 10 * n);
    if (vectors)
        bytes += 8 * (points * n / 2 + 1) + 8 * n * 32; // the reflections, the accumulation's block
    return bytes;
}

double iterativeMemoryBytes(double points, int K)
{
    const double m = K + std::max(4, K / 4);
    // X, AX, R, W, AW, P, AP and the Rayleigh-Ritz basis S, AS (three blocks each), the FFT's
    // two complex buffers, the grid's arrays (the workspace's and the solver's copies), and
    // the K vectors as found and as kept.
    return 8 * points * (13 * m + 13 + 2.0 * K);
}

std::optional<SteepWall> steepWall(std::span<const double> x, std::span<const double> V, double mass)
{
    const std::size_t n = std::min(x.size(), V.size());
    if (n < 2)
        return std::nullopt;
    const double dx = std::fabs(x[n - 1] - x[0]) / static_cast<double>(n - 1) / kBohr; // bohr
    const double kineticMax = kPiFull * kPiFull / (2 * kAmu * mass * dx * dx) * kHartree; // cm-1
    std::vector<double> sorted(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(n));
    const auto nth = sorted.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(n, 16) - 1);
    std::nth_element(sorted.begin(), nth, sorted.end());
    const double limit = *nth + kWallLimitFactor * kineticMax;
    std::size_t top = 0;
    bool anyNotFinite = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(V[i])) {
            anyNotFinite = true;
            top = i;
            break;
        }
        if (V[i] > V[top])
            top = i;
    }
    if (!anyNotFinite && !(V[top] > limit))
        return std::nullopt;
    SteepWall wall;
    wall.x = x[top];
    wall.V = V[top];
    wall.limit = limit;
    // Which end the wall belongs to: the side of the well (the lowest value) it is not on.
    const std::size_t lowest = static_cast<std::size_t>(std::min_element(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(n)) - V.begin());
    const bool beforeWell = top < lowest;
    wall.atEnd = !std::isfinite(V[beforeWell ? 0 : n - 1]) || V[beforeWell ? 0 : n - 1] > limit;
    // The grid points from the wall towards the well, up to the first one back below the limit.
    if (beforeWell) {
        for (std::size_t i = top; i <= lowest; ++i)
            if (V[i] <= limit) {
                wall.edge = x[i];
                break;
            }
    } else {
        for (std::size_t i = top + 1; i-- > lowest;)
            if (V[i] <= limit) {
                wall.edge = x[i];
                break;
            }
    }
    // In x: a grid that runs downwards has its first point at the high-x end.
    const bool increasing = x[n - 1] > x[0];
    wall.lowEnd = beforeWell == increasing;
    return wall;
}

} // namespace quorin
