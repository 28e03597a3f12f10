/*
 * Converts length and mass to atomic units, so hbar drops out.
 */
#include "engine/centrifugal.h"

#include "engine/units.h"

namespace quorin {

double rotationalFunction(double x, double mass)
{
    const double r = x / kBohr;
    return kHartree * (1 / (2 * (mass * kAmu) * (r * r)));
}

} // namespace quorin
