#!/usr/bin/env python3
"""Writes hcl_morse_bohr_hartree.txt: an HCl-like potential curve in bohr and hartree.

A Morse curve E(R) = E0 + De (1 - exp(-a (R - Re)))^2 with constants close to those of H35Cl
(Re = 1.2746 A, De = 37244 cm-1, we = 2990.9 cm-1 at a reduced mass of 0.9797 amu), put into
atomic units with the program's own bohr (0.529177 A) and hartree (219474.63 cm-1), on top of
a total energy E0 as an electronic-structure scan would give it. No measured or computed data
are used: the curve is this formula.
"""
import math

BOHR = 0.529177          # angstrom per bohr
HARTREE = 219474.63      # cm-1 per hartree

re_A, de_cm, we_cm, mu = 1.2746, 37244.0, 2990.9, 0.9797
# Morse range parameter: a = we sqrt(2 pi^2 c mu / (De h)) = 0.1217788 we sqrt(mu / De) per A.
a_per_A = 0.1217788 * we_cm * math.sqrt(mu / de_cm)

re = re_A / BOHR         # bohr
de = de_cm / HARTREE     # hartree
a = a_per_A * BOHR       # per bohr
e0 = -460.8              # hartree

lines = [
    "# HCl-like potential curve for Quorin's examples: a Morse curve in atomic units,",
    "#   E(R) = E0 + De (1 - exp(-a (R - Re)))^2",
    f"#   Re = {re:.6f} bohr, De = {de:.8f} hartree, a = {a:.6f} / bohr, E0 = {e0} hartree",
    "# (made by examples/make_hcl_morse.py from the formula; not measured or computed ab initio).",
    "# Open it with File > Open Potential..., x in bohr, V in hartree, and tick",
    "# \"Measure V from its lowest point\"; the reduced mass of H35Cl is 0.9797 amu.",
    "R/bohr      E/hartree",
]
for k in range(60):
    r = 1.5 + 0.1 * k
    m = 1.0 - math.exp(-a * (r - re))
    lines.append(f"{r:.1f}  {e0 + de * m * m:.10f}")

with open("hcl_morse_bohr_hartree.txt", "w") as f:
    f.write("\n".join(lines) + "\n")
