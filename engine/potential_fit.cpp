/*
 * Fits the parameters of a potential formula to level energies and level differences by damped,
 * weighted least squares. makeModel checks the input and fixes the parameter order, then evaluate
 * solves the levels once per distinct J and turns them into calculated values and a Jacobian.
 * fitPotential repeats evaluate with trial parameters until chi-square settles, then derives
 * uncertainties and correlations. roundSequentially starts from a finished fit, rounding one
 * parameter at a time and refitting the rest. Positions matter throughout: value vectors follow
 * formula.params, Jacobian columns follow Model::free, and rows follow the data.
 */
#include "engine/potential_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <Eigen/Dense>

#include "engine/formula.h"
#include "engine/solve.h"

namespace quorin {

namespace {

using Error = PotentialFitError;

// The index is the zero-based position in the data, so 0 can mean either the first observation or
// no observation at all; the kind tells which.
Error refusal(Error::Kind kind, std::string name = {}, int index = 0, int line = 0, LevelLabel level = {})
{
    Error e;
    e.kind = kind;
    e.name = std::move(name);
    e.index = index;
    e.line = line;
    e.level = level;
    return e;
}

// The model: the problem's grid and mass, the formula and which of its parameters are free.
struct Model {
    // Serves as a template: each solve copies it and replaces J, the potential and the level
    // request.
    Problem base;
    Formula formula;                 // parameters unique, in order of first appearance
    // Kept sorted and free of duplicates by makeModel; position j here is column j of the Jacobian
    // and element j of a step.
    std::vector<std::size_t> free;   // indices into formula.params
    std::vector<int> Js;             // distinct J of the data, ascending
    // Decides how many levels the solve for that J requests, so it must cover both the upper and
    // the lower labels of the data.
    std::map<int, int> highestV;     // per J
};

// Stops a solve when the fit's observer asks to.
class StopForwarder : public RunObserver {
public:
    // The observer is borrowed and must outlive the solve; null means that a stop is never
    // requested.
    explicit StopForwarder(PotentialFitObserver* o) : m_o(o) {}
    bool stopRequested() override { return m_o && m_o->stopRequested(); }

private:
    PotentialFitObserver* m_o;
};

// Row i of calc and jac belongs to data[i], and column j of jac to the parameter at model.free[j].
struct Evaluation {
    std::vector<double> calc;              // per observation, cm-1
    Eigen::MatrixXd jac;                   // n x m: d calc / d p
    int solves = 0;
};

// What one J's solve leaves for the fit: the levels on the potential's scale and the squares
// of the eigenvectors of the levels the data use.
struct LevelsOfJ {
    // Empty when error is set, so error has to be checked before indexing by v.
    std::vector<double> energy;                // E(v), cm-1 on the potential's scale, v = 0 .. highestV
    std::vector<std::vector<double>> density;  // psi_v(x_i)^2
    // Levels are counted from v = 0, so level v is bound exactly when v < bound.
    int bound = 0;
    std::optional<RunError> error;
};

// Assigns by position, so values must be in the order of f.params and no longer than it.
Formula withValues(const Formula& f, const std::vector<double>& values)
{
    Formula g = f;
    for (std::size_t i = 0; i < values.size(); ++i)
        g.params[i].second = values[i];
    return g;
}

// Solves each J once, in parallel if allowed, then forms each observation as E(upper), or E(upper)
// - E(lower) when a lower level is given. Derivatives come from the eigenvectors of the same
// solves, so the number of free parameters adds formula evaluations but no further solves. With
// checkBound, a label at or above the bound count is refused.
std::variant<Evaluation, Error> evaluate(const Model& model, const std::vector<double>& values,
                                         const std::vector<Observation>& data, PotentialFitObserver* observer,
                                         unsigned threads, bool checkBound)
{
    const Formula formula = withValues(model.formula, values);
    // Sized before any thread starts, so each worker writes its own element without a lock and no
    // reallocation can move the elements.
    std::vector<LevelsOfJ> perJ(model.Js.size());
    std::vector<double> x;
    std::mutex xMutex;
    auto solveOne = [&](std::size_t k) {
        Problem p = model.base;
        p.J = model.Js[k];
        p.potential = formula;
        const int top = model.highestV.at(p.J);
        // Levels count from v = 0, so reaching v = top takes top + 1 of them; a highest v of 4
        // requests 5.
        p.levels = {LevelRequest::Kind::Count, top + 1};
        // With several workers the same observer can be asked from more than one thread, so its
        // stopRequested must tolerate concurrent calls.
        StopForwarder stop(observer);
        SolveOutcome out = solve(p, &stop);
        LevelsOfJ& l = perJ[k];
        if (const RunError* e = std::get_if<RunError>(&out)) {
            l.error = *e;
            return;
        }
        const Result& r = std::get<Result>(out);
        // Fewer levels than requested would make the indexing by v below run past the end, so this
        // J is recorded as failed instead.
        if (r.levelCount() <= top) {
            l.error = RunError::LevelsNotFinite;
            l.bound = r.levelCount();
            return;
        }
        l.bound = r.boundCount();
        for (int v = 0; v <= top; ++v) {
            l.energy.push_back(r.levels()[static_cast<std::size_t>(v)]);
            const std::span<const double> psi = r.vector(v);
            std::vector<double> d(psi.size());
            for (std::size_t i = 0; i < psi.size(); ++i)
                d[i] = psi[i] * psi[i];
            l.density.push_back(std::move(d));
        }
        // x is the one result shared between workers. The first successful solve stores the grid
        // for the rest, which relies on the grid being the same for every J.
        std::lock_guard lock(xMutex);
        if (x.empty())
            x.assign(r.x().begin(), r.x().end());
    };
    // More threads than distinct J would have nothing to do, and the lower limit of 1 also covers
    // a thread count of 0.
    const unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(model.Js.size())));
    if (n == 1) {
        for (std::size_t k = 0; k < model.Js.size(); ++k)
            solveOne(k);
    } else {
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < n; ++t)
            pool.emplace_back([&] {
                // The atomic increment hands each index to exactly one worker, so a slow J does
                // not hold up the others.
                for (std::size_t k; (k = next++) < model.Js.size();)
                    solveOne(k);
            });
        for (std::thread& t : pool)
            t.join();
    }
    std::map<int, std::size_t> indexOfJ;
    // Errors are looked at after all workers have finished, in ascending J, so the reported
    // failure does not depend on thread timing.
    for (std::size_t k = 0; k < model.Js.size(); ++k) {
        indexOfJ[model.Js[k]] = k;
        if (perJ[k].error) {
            Error e = refusal(Error::Kind::Run);
            e.run = *perJ[k].error;
            e.level = {0, model.Js[k]};
            // A stop requested by the observer gets its own kind, because fitPotential ends on it
            // but treats other failures of a trial step as a step that was too long.
            if (e.run == RunError::Cancelled)
                e.kind = Error::Kind::Cancelled;
            return e;
        }
    }

    // dV/dp on the grid by central differences of the formula, one column per free parameter.
    const std::size_t m = model.free.size();
    std::vector<std::vector<double>> dV(m, std::vector<double>(x.size()));
    for (std::size_t j = 0; j < m; ++j) {
        const std::size_t q = model.free[j];
        // The step scales with the parameter, with a floor for values near zero: a value of 2
        // gives h = 2e-6, a value of 0 gives h = 1e-9.
        const double h = 1e-6 * std::max(std::abs(values[q]), 1e-3);
        std::vector<double> up = values, down = values;
        up[q] += h;
        down[q] -= h;
        const FormulaEvaluator fUp(withValues(model.formula, up)), fDown(withValues(model.formula, down));
        // Dividing by the difference of the rounded values, not by 2h, keeps the rounding of up
        // and down out of the quotient.
        const double step = up[q] - down[q];
        for (std::size_t i = 0; i < x.size(); ++i)
            dV[j][i] = (fUp(x[i]) - fDown(x[i])) / step;
    }
    // First-order perturbation theory: dE/dp is the expectation value of dV/dp in the level's
    // state. The plain sum carries no grid weight, so it relies on eigenvectors whose squares sum
    // to 1.
    auto derivative = [&](const LevelLabel& l, std::size_t j) {
        const std::vector<double>& d = perJ[indexOfJ.at(l.J)].density[static_cast<std::size_t>(l.v)];
        double s = 0;
        for (std::size_t i = 0; i < d.size(); ++i)
            s += d[i] * dV[j][i];
        return s;
    };

    Evaluation ev;
    ev.solves = static_cast<int>(model.Js.size());
    ev.calc.resize(data.size());
    ev.jac.resize(static_cast<Eigen::Index>(data.size()), static_cast<Eigen::Index>(m));
    for (std::size_t i = 0; i < data.size(); ++i) {
        const Observation& o = data[i];
        const LevelsOfJ& upper = perJ[indexOfJ.at(o.upper.J)];
        if (checkBound && o.upper.v >= upper.bound)
            return refusal(Error::Kind::NotBound, "", static_cast<int>(i), o.line, o.upper);
        double c = upper.energy[static_cast<std::size_t>(o.upper.v)];
        if (o.lower) {
            const LevelsOfJ& lower = perJ[indexOfJ.at(o.lower->J)];
            if (checkBound && o.lower->v >= lower.bound)
                return refusal(Error::Kind::NotBound, "", static_cast<int>(i), o.line, *o.lower);
            c -= lower.energy[static_cast<std::size_t>(o.lower->v)];
        }
        ev.calc[i] = c;
        for (std::size_t j = 0; j < m; ++j) {
            double d = derivative(o.upper, j);
            if (o.lower)
                d -= derivative(*o.lower, j);
            ev.jac(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) = d;
        }
        // An infinite or NaN value in a single row would spread through the normal equations into
        // every parameter, so it is refused here with its observation.
        if (!std::isfinite(c) || !ev.jac.row(static_cast<Eigen::Index>(i)).allFinite())
            return refusal(Error::Kind::NotFinite, "", static_cast<int>(i), o.line, o.upper);
    }
    return ev;
}

// The model of a problem: its formula with unique parameter names, and the J and v the data use.
std::variant<Model, Error> makeModel(const Problem& start, const std::vector<Observation>& data,
                                     const std::vector<std::string>& free)
{
    Model model;
    model.base = start;
    // A Morse potential is rewritten as a formula, so the rest of the fit has one kind of
    // potential to handle.
    if (const Morse* m = std::get_if<Morse>(&start.potential))
        model.formula = morseFormula(*m);
    else if (const Formula* f = std::get_if<Formula>(&start.potential))
        model.formula.expr = f->expr;
    else
        return refusal(Error::Kind::NotFittable);
    if (const Formula* f = std::get_if<Formula>(&start.potential))
        for (const auto& param : f->params) {
            const std::string& name = param.first;
            auto it = std::find_if(model.formula.params.begin(), model.formula.params.end(),
                                   [&](const auto& p) { return p.first == name; });
            if (it == model.formula.params.end())
                model.formula.params.emplace_back(name, param.second);
            else
                it->second = param.second; // a repeated name takes its last value
        }
    if (data.empty())
        return refusal(Error::Kind::NoData);
    if (free.empty())
        return refusal(Error::Kind::NoFree);
    for (const std::string& name : free) {
        auto it = std::find_if(model.formula.params.begin(), model.formula.params.end(),
                               [&](const auto& p) { return p.first == name; });
        if (it == model.formula.params.end())
            return refusal(Error::Kind::UnknownFree, name);
        const auto q = static_cast<std::size_t>(it - model.formula.params.begin());
        // A name listed twice is taken once; two identical columns would make the normal matrix
        // singular.
        if (std::find(model.free.begin(), model.free.end(), q) == model.free.end())
            model.free.push_back(q);
    }
    // Sorting makes the column order follow the formula, whatever order the caller listed the
    // names in.
    std::sort(model.free.begin(), model.free.end());
    // Compared after duplicates are dropped. Equal counts are accepted, but then no degrees of
    // freedom remain for a standard error.
    if (data.size() < model.free.size())
        return refusal(Error::Kind::TooFewData);
    std::set<int> Js;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const Observation& o = data[i];
        // The negated comparison also rejects a NaN uncertainty, which uncertainty <= 0 would let
        // through; weights are formed later as 1 / uncertainty.
        if (!(o.uncertainty > 0) || !std::isfinite(o.uncertainty) || !std::isfinite(o.value))
            return refusal(Error::Kind::Uncertainty, "", static_cast<int>(i), o.line);
        for (const LevelLabel* l : {&o.upper, o.lower ? &*o.lower : nullptr}) {
            if (!l)
                continue;
            Js.insert(l->J);
            // A J seen for the first time starts at 0, so at least its lowest level is requested.
            int& top = model.highestV[l->J];
            top = std::max(top, l->v);
        }
    }
    model.Js.assign(Js.begin(), Js.end());
    return model;
}

// Same order as formula.params, as withValues expects.
std::vector<double> startValues(const Model& model)
{
    std::vector<double> v;
    for (const auto& p : model.formula.params)
        v.push_back(p.second);
    return v;
}

} // namespace

// The curve is 0 at x = Re and tends to De at large x for positive beta. The free names for a
// Morse start are the ones spelled here, including case.
Formula morseFormula(const Morse& m)
{
    return {"De*(1-exp(-beta*(x-Re)))^2", {{"Re", m.re}, {"beta", m.beta}, {"De", m.de}}};
}

namespace {

// Order 2 gives (b0+b1*y+b2*y^2) with the text of y inserted. The outer parentheses let callers
// multiply or negate the whole sum, and y must come already parenthesised for the power to apply
// to all of it.
std::string betaSeries(int order, const std::string& y)
{
    std::string s = "b0";
    for (int i = 1; i <= order; ++i)
        s += "+b" + std::to_string(i) + "*" + y + (i > 1 ? "^" + std::to_string(i) : "");
    return "(" + s + ")";
}

// Must use the same order as betaSeries so that each name in the text has a value. Coefficients
// missing from b start at 0 and surplus ones are ignored.
void addBetas(Formula& f, int order, const std::vector<double>& b)
{
    for (int i = 0; i <= order; ++i)
        f.params.emplace_back("b" + std::to_string(i), i < static_cast<int>(b.size()) ? b[static_cast<std::size_t>(i)] : 0.0);
}

// For positive p this runs from -1 at x = 0 through 0 at x = re towards 1 at large x, which keeps
// powers of it bounded. With p = 2 and re = 1, x = 3 gives (9-1)/(9+1) = 0.8.
std::string radialVariable(int p)
{
    const std::string n = std::to_string(p);
    return "((x^" + n + "-re^" + n + ")/(x^" + n + "+re^" + n + "))";
}

} // namespace

// The Morse shape with its constant exponent factor replaced by a series in the radial variable;
// the minimum stays 0 at x = re whatever the b values are.
Formula emoFormula(int p, int order, double De, double re, const std::vector<double>& b)
{
    Formula f;
    f.expr = "De*(1-exp(-" + betaSeries(order, radialVariable(p)) + "*(x-re)))^2";
    f.params = {{"De", De}, {"re", re}};
    addBetas(f, order, b);
    return f;
}

// At large x both radial variables tend to 1, so the exponent tends to binf and exp(-binf) =
// C6/(2*De*re^6). The curve then approaches De - C6/x^6 independently of the b values, whose share
// fades with 1 - yp. The logarithm needs 2*De*re^6/C6 to be positive.
Formula mlrFormula(int p, int q, int order, double De, double re, double C6, const std::vector<double>& b)
{
    Formula f;
    const std::string yp = radialVariable(p), yq = radialVariable(q);
    // Left as text, not computed here, so the long-range limit follows De, re and C6 when a fit
    // changes them.
    const std::string binf = "log(2*De*re^6/C6)";
    const std::string beta = "(" + binf + "*" + yp + "+(1-" + yp + ")*" + betaSeries(order, yq) + ")";
    f.expr = "De*(1-(re/x)^6*exp(-" + beta + "*" + yp + "))^2";
    f.params = {{"De", De}, {"re", re}, {"C6", C6}};
    addBetas(f, order, b);
    return f;
}

// Returns one row per observation, evaluated at the start values without a bound check. Columns
// are in formula order with repeated names dropped, which may differ from the order of free.
std::variant<std::vector<std::vector<double>>, PotentialFitError>
levelDerivatives(const Problem& start, const std::vector<Observation>& data, const std::vector<std::string>& free)
{
    auto made = makeModel(start, data, free);
    if (Error* e = std::get_if<Error>(&made))
        return *e;
    const Model& model = std::get<Model>(made);
    auto ev = evaluate(model, startValues(model), data, nullptr, 1, false);
    if (Error* e = std::get_if<Error>(&ev))
        return *e;
    const Evaluation& v = std::get<Evaluation>(ev);
    std::vector<std::vector<double>> rows;
    for (Eigen::Index i = 0; i < v.jac.rows(); ++i) {
        rows.emplace_back();
        for (Eigen::Index j = 0; j < v.jac.cols(); ++j)
            rows.back().push_back(v.jac(i, j));
    }
    return rows;
}

std::variant<std::vector<double>, PotentialFitError> modelValues(const Problem& start,
                                                                 const std::vector<Observation>& data)
{
    // makeModel refuses an empty free list, so one parameter is named to satisfy it. The choice
    // does not affect the result, because the derivatives are discarded.
    std::vector<std::string> free;
    if (const Formula* f = std::get_if<Formula>(&start.potential); f && !f->params.empty())
        free.push_back(f->params.front().first);
    else
        free.push_back("Re");
    auto made = makeModel(start, data, free);
    if (Error* e = std::get_if<Error>(&made))
        return *e;
    const Model& model = std::get<Model>(made);
    auto ev = evaluate(model, startValues(model), data, nullptr, 1, false);
    if (Error* e = std::get_if<Error>(&ev))
        return *e;
    return std::get<Evaluation>(ev).calc;
}

// Levenberg-Marquardt: each iteration solves the damped normal equations for a step, keeps it if
// chi-square does not rise and otherwise retries from the same point with stronger damping.
// Running out of iterations still returns the best parameters found, without setting converged.
PotentialFitOutcome fitPotential(const Problem& start, const std::vector<Observation>& data,
                                 const std::vector<std::string>& free, PotentialFitObserver* observer,
                                 const PotentialFitSettings& settings)
{
    auto made = makeModel(start, data, free);
    if (Error* e = std::get_if<Error>(&made))
        return *e;
    const Model& model = std::get<Model>(made);
    // hardware_concurrency may return 0 when the count is unknown, hence the lower limit of 1.
    const unsigned threads = settings.threads ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
    const auto n = static_cast<Eigen::Index>(data.size());
    const auto m = static_cast<Eigen::Index>(model.free.size());
    Eigen::VectorXd weight(n), y(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        weight(i) = 1 / data[static_cast<std::size_t>(i)].uncertainty;
        y(i) = data[static_cast<std::size_t>(i)].value;
    }

    PotentialFit fit;
    std::vector<double> values = startValues(model);
    // Labels are checked against the bound levels at the start values; trial steps skip the check,
    // so a passing excursion does not end the fit.
    auto first = evaluate(model, values, data, observer, threads, true);
    if (Error* e = std::get_if<Error>(&first))
        return *e;
    Evaluation current = std::move(std::get<Evaluation>(first));
    fit.solves += current.solves;
    auto residuals = [&](const Evaluation& ev) {
        Eigen::VectorXd r(n);
        for (Eigen::Index i = 0; i < n; ++i)
            r(i) = (y(i) - ev.calc[static_cast<std::size_t>(i)]) * weight(i);
        return r;
    };
    // A free parameter the levels do not depend on (the Jacobian's column, times the
    // parameter's size, negligible beside the others) cannot be fitted.
    auto flat = [&](const Eigen::MatrixXd& jac) -> std::optional<std::string> {
        // Multiplying by the parameter's size makes columns in different units comparable. The
        // lambda reads values by reference, so the call after the loop judges the final
        // parameters.
        std::vector<double> size(static_cast<std::size_t>(m));
        double largest = 0;
        for (Eigen::Index j = 0; j < m; ++j) {
            const double p = values[model.free[static_cast<std::size_t>(j)]];
            size[static_cast<std::size_t>(j)] = (weight.asDiagonal() * jac.col(j)).norm() * std::max(std::abs(p), 1e-3);
            largest = std::max(largest, size[static_cast<std::size_t>(j)]);
        }
        // Written as a negated comparison so that NaN and the case where each column is zero (0 >
        // 0 is false) also count as flat.
        for (Eigen::Index j = 0; j < m; ++j)
            if (!(size[static_cast<std::size_t>(j)] > 1e-9 * largest))
                return model.formula.params[model.free[static_cast<std::size_t>(j)]].first;
        return std::nullopt;
    };
    if (const std::optional<std::string> name = flat(current.jac))
        return refusal(Error::Kind::Singular, *name);
    Eigen::VectorXd r = residuals(current);
    double chi2 = r.squaredNorm();
    double lambda = 1e-3;
    for (int iteration = 1; iteration <= settings.maxIterations; ++iteration) {
        if (observer && observer->stopRequested())
            return refusal(Error::Kind::Cancelled);
        const Eigen::MatrixXd Jw = weight.asDiagonal() * current.jac;
        const Eigen::MatrixXd A = Jw.transpose() * Jw;
        const Eigen::VectorXd g = Jw.transpose() * r;
        for (Eigen::Index j = 0; j < m; ++j)
            if (!(A(j, j) > 0))
                return refusal(Error::Kind::Singular, model.formula.params[model.free[static_cast<std::size_t>(j)]].first);
        Eigen::MatrixXd damped = A;
        // Damping in proportion to the diagonal makes the step independent of the units of the
        // parameters. A small lambda gives nearly the Gauss-Newton step, a large one a short step
        // along the scaled gradient.
        for (Eigen::Index j = 0; j < m; ++j)
            damped(j, j) += lambda * A(j, j);
        const Eigen::VectorXd step = damped.ldlt().solve(g);
        std::vector<double> trial = values;
        // Step elements are in free order, values in formula order; fixed parameters keep their
        // values.
        for (Eigen::Index j = 0; j < m; ++j)
            trial[model.free[static_cast<std::size_t>(j)]] += step(j);
        fit.iterations = iteration;
        auto next = evaluate(model, trial, data, observer, threads, false);
        bool accepted = false;
        double trialChi2 = 0;
        if (Error* e = std::get_if<Error>(&next)) {
            if (e->kind == Error::Kind::Cancelled)
                return *e;
            // A step that breaks the curve (a level not finite, a run that fails) is too long.
            fit.solves += static_cast<int>(model.Js.size());
        } else {
            // A NaN chi-square fails the comparison below and is rejected like a step that made
            // the fit worse.
            Evaluation& ev = std::get<Evaluation>(next);
            fit.solves += ev.solves;
            const Eigen::VectorXd rTrial = residuals(ev);
            trialChi2 = rTrial.squaredNorm();
            if (trialChi2 <= chi2) {
                accepted = true;
                // Replaced together with r, so the next Jacobian and residuals belong to the same
                // parameters. After a rejection both stay as they were and only the damping
                // changes.
                current = std::move(ev);
                r = rTrial;
            }
        }
        if (observer)
            observer->iteration(iteration, settings.maxIterations, accepted ? trialChi2 : chi2);
        if (accepted) {
            const double drop = chi2 - trialChi2;
            chi2 = trialChi2;
            values = trial;
            // Success moves towards the faster Gauss-Newton step; the floor keeps lambda from
            // shrinking so far that later rejections need many iterations to raise it.
            lambda = std::max(lambda / 10, 1e-12);
            // Converged when chi^2 no longer falls by a useful amount, or the step is negligible.
            double largest = 0;
            for (Eigen::Index j = 0; j < m; ++j) {
                const double p = values[model.free[static_cast<std::size_t>(j)]];
                largest = std::max(largest, std::abs(step(j)) / std::max(std::abs(p), 1e-10));
            }
            // With chi-square at 50, a drop of 5e-9 or less ends the fit. The 1e-30 floor keeps
            // the threshold above zero for an exact fit.
            if (drop <= 1e-10 * std::max(chi2, 1e-30) || largest < 1e-10) {
                fit.converged = true;
                break;
            }
        } else {
            lambda *= 10;
            if (lambda > 1e12) {
                // No step along the gradient lowers chi^2 any more: the minimum to the
                // precision of the model's levels.
                fit.converged = true;
                break;
            }
        }
    }

    // Covariance and correlation at the final parameters.
    const Eigen::MatrixXd Jw = weight.asDiagonal() * current.jac;
    // Built without damping, which would make the uncertainties too small.
    const Eigen::MatrixXd A = Jw.transpose() * Jw;
    Eigen::FullPivLU<Eigen::MatrixXd> lu(A);
    if (!lu.isInvertible() || flat(current.jac))
        return refusal(Error::Kind::Singular, flat(current.jac).value_or(model.formula.params[model.free.front()].first));
    const Eigen::MatrixXd C = lu.inverse();
    fit.chi2 = chi2;
    // Uncertainties are scaled by the scatter actually found. With as many parameters as data
    // there is no scatter to measure, so the factor is 1 and standardError stays unset.
    const double sigmaF = n > m ? std::sqrt(chi2 / static_cast<double>(n - m)) : 1.0;
    if (n > m)
        fit.standardError = sigmaF;
    fit.formula = withValues(model.formula, values);
    // Every parameter is listed as fixed with zero uncertainty first; the loop below marks the
    // free ones.
    for (std::size_t k = 0; k < model.formula.params.size(); ++k)
        fit.parameters.push_back({model.formula.params[k].first, values[k], false, 0});
    for (Eigen::Index j = 0; j < m; ++j) {
        FittedParameter& p = fit.parameters[model.free[static_cast<std::size_t>(j)]];
        p.free = true;
        p.uncertainty = std::sqrt(C(j, j)) * sigmaF;
        fit.free.push_back(p.name);
        // Appended row by row, so element (j, k) is at j * m + k, in the order of fit.free.
        for (Eigen::Index k = 0; k < m; ++k)
            fit.correlation.push_back(C(j, k) / std::sqrt(C(j, j) * C(k, k)));
    }
    for (Eigen::Index i = 0; i < n; ++i) {
        FitResidual res;
        res.observed = y(i);
        res.calculated = current.calc[static_cast<std::size_t>(i)];
        res.residual = res.observed - res.calculated;
        res.normalized = res.residual * weight(i);
        res.outlier = std::abs(res.normalized) > kOutlierLimit;
        fit.residuals.push_back(res);
    }
    return fit;
}

// Rounds the free parameters one by one, each to the decimal place its effect on the data
// justifies, and refits the remaining ones after each so that they absorb the change. The last one
// has nothing left to compensate for it. Any refusal from a refit or an evaluation ends the
// procedure.
PotentialFitOutcome roundSequentially(const Problem& start, const std::vector<Observation>& data,
                                      const PotentialFit& fit, PotentialFitObserver* observer,
                                      const PotentialFitSettings& settings)
{
    Problem p = start;
    Formula formula = fit.formula;
    std::vector<std::string> free = fit.free;
    PotentialFit current = fit;
    const auto n = static_cast<double>(data.size());
    const double sigmaF = fit.standardError.value_or(1.0);
    // The name must exist in formula. The returned reference stays valid because formula.params is
    // never resized here.
    auto valueOf = [&](const std::string& name) -> double& {
        return std::find_if(formula.params.begin(), formula.params.end(), [&](const auto& q) { return q.first == name; })
            ->second;
    };
    while (!free.empty()) {
        // The free parameter with the largest relative uncertainty goes first.
        std::size_t pick = 0;
        // Starts below zero so that a parameter with zero uncertainty can still be picked.
        double largest = -1;
        for (std::size_t k = 0; k < free.size(); ++k) {
            const auto it = std::find_if(current.parameters.begin(), current.parameters.end(),
                                         [&](const FittedParameter& q) { return q.name == free[k]; });
            const double relative = it->uncertainty / std::max(std::abs(it->value), 1e-300);
            if (relative > largest) {
                largest = relative;
                pick = k;
            }
        }
        const std::string name = free[pick];
        p.potential = formula;
        // Evaluated at the current, partly rounded values; with one free name each row has a
        // single column.
        auto rows = levelDerivatives(p, data, {name});
        if (PotentialFitError* e = std::get_if<PotentialFitError>(&rows))
            return *e;
        double mean = 0;
        const auto& d = std::get<std::vector<std::vector<double>>>(rows);
        for (std::size_t i = 0; i < data.size(); ++i)
            mean += std::abs(d[i][0]) / data[i].uncertainty;
        mean /= n;
        double& value = valueOf(name);
        // Without a usable sensitivity no decimal place can be derived, so the value is held as it
        // is.
        if (mean > 0 && std::isfinite(mean)) {
            // The change in the parameter that shifts the data on average by a tenth of sigmaF,
            // shared among the original free parameters. With sigmaF = 1, two parameters and mean
            // = 20 it is 0.1 / 2 / 20 = 0.0025, so the exponent is -3 and 1.23456 becomes 1.235.
            const double sensitivity = 0.1 * sigmaF / static_cast<double>(fit.free.size()) / mean;
            const int exponent = static_cast<int>(std::floor(std::log10(sensitivity)));
            if (exponent < 0) {
                // The nearest double to the decimal, so that the value prints as its digits.
                char text[64];
                std::snprintf(text, sizeof text, "%.*f", std::min(-exponent, 30), value);
                value = std::strtod(text, nullptr);
            } else {
                // Rounding to tens or above: a sensitivity of 50 gives exponent 1, so 12345.6
                // becomes 12350.
                const double place = std::pow(10.0, exponent);
                value = std::round(value / place) * place;
            }
        }
        // Dropping the name holds the value fixed in the refits that follow.
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(pick));
        if (free.empty())
            break;
        p.potential = formula;
        PotentialFitOutcome refit = fitPotential(p, data, free, observer, settings);
        if (PotentialFitError* e = std::get_if<PotentialFitError>(&refit))
            return *e;
        current = std::move(std::get<PotentialFit>(refit));
        // Copies the refitted values back, so the next rounding and the next refit start from
        // them.
        for (const FittedParameter& q : current.parameters)
            valueOf(q.name) = q.value;
    }
    p.potential = formula;
    auto values = modelValues(p, data);
    if (PotentialFitError* e = std::get_if<PotentialFitError>(&values))
        return *e;
    // Uncertainties and correlations remain those of the unrounded fit; values, residuals and
    // chi-square are replaced below.
    PotentialFit rounded = fit;
    rounded.formula = formula;
    for (FittedParameter& q : rounded.parameters)
        q.value = valueOf(q.name);
    rounded.chi2 = 0;
    const std::vector<double>& calc = std::get<std::vector<double>>(values);
    for (std::size_t i = 0; i < data.size(); ++i) {
        FitResidual& r = rounded.residuals[i];
        r.calculated = calc[i];
        r.residual = r.observed - r.calculated;
        r.normalized = r.residual / data[i].uncertainty;
        r.outlier = std::abs(r.normalized) > kOutlierLimit;
        rounded.chi2 += r.normalized * r.normalized;
    }
    // Uses the original number of free parameters, since rounding does not restore degrees of
    // freedom. fitPotential sets standardError only when n exceeds that number, so the divisor is
    // positive.
    if (fit.standardError)
        rounded.standardError = std::sqrt(rounded.chi2 / (n - static_cast<double>(fit.free.size())));
    return rounded;
}

} // namespace quorin
