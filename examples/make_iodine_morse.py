#!/usr/bin/env python3
"""Writes iodine_x_morse.json and iodine_b_morse.json: two Morse curves for a Franck-Condon example.

The lower curve is close to the ground state X of I2 and the upper one to its excited state B
(the pair behind the visible absorption of iodine vapour), each a Morse curve
V = De (1 - exp(-beta (x - Re)))^2 with round constants of the size found in textbooks:

    lower: Re = 2.666 A, we = 214.5 cm-1, De = 12550 cm-1
    upper: Re = 3.025 A, we = 125.7 cm-1, De = 4440 cm-1, Te = 15770 cm-1 above the lower minimum

for the reduced mass of 127I2 (126.9044719 / 2 amu). No measured or computed curve is used:
the curves are this formula. Both files share one grid (2.3 to 5.0 A, 480 points), as the
Franck-Condon analysis needs; the upper curve's minimum is at its own V = 0, so Te is given
apart, e.g.

    quorin-cli fcf examples/iodine_x_morse.json examples/iodine_b_morse.json --Te 15770
"""
import json
import math

MASS = 126.9044719 / 2   # amu
GRID = {"xmin": 2.3, "xmax": 5.0, "points": 480}


def beta(we, de):
    # Morse range parameter: beta = we sqrt(2 pi^2 c mu / (De h)) = 0.1217788 we sqrt(mu / De) per A.
    return round(0.1217788 * we * math.sqrt(MASS / de), 6)


def write(name, re, we, de):
    problem = {"source": "morse", "params": {"Re": re, "beta": beta(we, de), "De": de}}
    problem.update(GRID)
    problem["mass"] = MASS
    with open(name, "w") as f:
        f.write(json.dumps(problem, indent=2) + "\n")


write("iodine_x_morse.json", 2.666, 214.5, 12550.0)
write("iodine_b_morse.json", 3.025, 125.7, 4440.0)
