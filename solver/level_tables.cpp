#include "solver/level_tables.h"

#include <algorithm>
#include <cmath>

#include "ui/services/number_text.h"

namespace quorin {

double Expec1(const SolverState& s, int n, int i)
{
    const double* z = s.hmat.column(i);
    double sum = 0;
    for (int k = 1; k <= n; ++k)
        sum = sum + (z[k] * s.xgrid[k]) * z[k];
    return sum;
}

double Expec2(const SolverState& s, int n, int i)
{
    const double* z = s.hmat.column(i);
    double sum = 0;
    for (int k = 1; k <= n; ++k)
        sum = sum + ((z[k] * s.xgrid[k]) * s.xgrid[k]) * z[k];
    const double root = std::sqrt(sum);
    if (std::isfinite(root) || std::isnan(root))
        return root;
    // x^2 left the double range (a grid reaching past about 1e154 A) although sqrt<x^2>,
    // never above the largest |x|, is a finite number. Same sum with x divided by that
    // largest |x|; ordinary grids never come here, so their values keep every bit.
    double scale = 0;
    for (int k = 1; k <= n; ++k)
        scale = std::max(scale, std::fabs(s.xgrid[k]));
    double scaled = 0;
    for (int k = 1; k <= n; ++k) {
        const double u = s.xgrid[k] / scale;
        scaled = scaled + ((z[k] * u) * u) * z[k];
    }
    return scale * std::sqrt(scaled);
}

void fillLevelTables(const SolverState& s, int n, GridControl& grid1, GridControl& grid2)
{
    // The lowest third of the levels, one per row below the header row.
    const int levels = n / 3;
    grid1.setRows(levels + 1);
    grid2.setRows(levels + 1);

    grid1.setCellText(0, 1, "E(v)");
    grid1.setCellText(0, 0, "v");
    grid1.setCellText(0, 2, "E(v)-E(0)");
    grid1.setCellText(0, 3, "E(v)-E(v-1)");
    grid2.setCellText(0, 1, "<x>");
    grid2.setCellText(0, 2, "sqrt<x^2>");

    const GridArray& d = s.d;
    for (int r = 1; r <= levels; ++r) {
        const std::string v = numberText(r - 1);
        grid1.setCellText(r, 0, v);
        grid2.setCellText(r, 0, v);

        grid1.setCol(1);
        grid2.setCol(1);
        grid1.setText(format(d[r], "0.0"));
        grid2.setText(format(Expec1(s, n, r), "0.000"));

        grid2.setCol(2);
        grid2.setText(format(Expec2(s, n, r), "0.000"));

        if (r > 1) {
            grid1.setCol(2);
            grid1.setText(format(d[r] - d[1], "0.0000"));
            grid1.setCol(3);
            grid1.setText(format(d[r] - d[r - 1], "0.0000"));
        }
        // Fit results of an earlier run no longer belong to these levels.
        grid1.setCol(4);
        grid1.setText("");
        grid1.setCol(5);
        grid1.setText("");
    }
}

} // namespace quorin
