/*
 * Builds the program's help texts as HTML strings and shows them in non-modal windows opened from
 * the Help menu. The long texts are constants compiled into the program; helpHtml() and
 * commandLineHelpHtml() wrap them in headings, while shortcutsHtml() assembles its list from fixed
 * rows and from the shortcuts it finds in the main window when called. addHelpEntries() ties these
 * together: a menu entry looks for its window among the main window's children by object name,
 * makes it if it is not there, and brings it to the front. No pointer to a window is kept
 * elsewhere, so those object names are the shared state. Closing a window only hides it, and the
 * next use of the entry finds the same one again.
 */
#include "gui/help_window.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quorin {

namespace {

// The help, a page per feature; helpHtml() puts them after a list of contents that links to
// each. Where the README says the same thing it says it in the same words.
struct Page {
    // Goes unescaped into both the href of the contents link and the name of the heading, and is
    // read as Latin-1, so keep it to plain letters. It must be unique in kPages: with two equal
    // anchors both links would lead to the same place.
    const char* anchor;
    // UTF-8 and inserted as HTML without escaping, in the contents and in the page's h3 heading. A
    // title with an ampersand or an angle bracket would have to be written with entities.
    const char* title;
    // The body below the heading, as HTML in UTF-8, with no heading of its own for the page. A
    // null pointer means that the page shows kCommandLine, which is defined only after this table.
    const char* html;
};

// The order here is the order of both the contents list and the pages; helpHtml() walks the whole
// array, so a new entry needs no other change. The bodies are raw strings: line breaks and quotes
// stand as typed, but a closing parenthesis directly followed by a double quote would end the
// literal early. Text that means a literal less-than sign has to use its entity, as in "C2 &lt;
// 0", or the parser takes it for a tag. The tags have to stay within the HTML subset that Qt's
// rich text understands.
const Page kPages[] = {
{"run", "A run", R"(
<p>Quorin computes the bound vibrational levels and wavefunctions of a particle of given mass
in a one-dimensional potential by the Fourier grid Hamiltonian method (J. Chem. Phys. 91,
3571 (1989)): the Hamiltonian is set up on an evenly spaced
grid of N points and diagonalised, which gives N levels and their eigenvectors.</p>
<p>Choose a source under <b>Data</b>, set the grid under <b>Range</b>: <b>min</b> and
<b>max</b> in &Aring; and <b>Points</b>, an even number from 10 to 710. Give the <b>Mass</b>
in amu (for a diatomic molecule its reduced mass) and the source's parameters, then press
<b>Start</b>. The four <b>Status</b> marks tick as the run passes its stages; then the tables
fill and the plot window opens. Changing a source or a range, mass or point field unticks the
marks; the results stay until the next run completes.</p>
)"},
{"sources", "Sources and units", R"(
<p>x is in &Aring;, energies in cm<sup>&minus;1</sup>, the mass in amu.</p>
<ul>
<li><b>Morse</b>: V(x) = De (1 &minus; e<sup>&minus;&beta;(x &minus; Re)</sup>)<sup>2</sup>.
<b>Re</b> (&Aring;) the equilibrium distance, <b>&beta;</b> (1/&Aring;) the range parameter,
<b>De</b> (cm<sup>&minus;1</sup>) the dissociation energy from the minimum.</li>
<li><b>Double Well</b>: V(x) = C2 x<sup>2</sup> + C4 x<sup>4</sup> + C6 x<sup>6</sup> +
C8 x<sup>8</sup> + C10 x<sup>10</sup> + C12 x<sup>12</sup>, shifted so that its lowest grid
value is 0; x in &Aring;, each Cn in cm<sup>&minus;1</sup> &Aring;<sup>&minus;n</sup>. With
C2 &lt; 0 and C4 &gt; 0 it has two minima; with C2 alone it is a harmonic oscillator. Its levels
are measured on the shifted curve, and the value subtracted (the polynomial's lowest grid value)
moves with the grid: for C2 alone it is C2 (dx/2)<sup>2</sup>, dx the grid spacing, so E(0) of
a harmonic well lies below &omega;/2 by that much. Add it back to compare with the polynomial as
written or with another grid: <tt>quorin-cli</tt> gives it as <tt>shift</tt>, Python as
<tt>Result.shift</tt>, and the level check compares every grid on that one scale. Every other
source keeps V as given: its levels are on the potential's own energy scale.</li>
<li><b>cos(nx)</b>: V(x) = V0 + &Sigma; (Vn/2)(1 &minus; cos nx) for n = 1, 2, 3, 4, 6, 12, all
in cm<sup>&minus;1</sup>. Here x is a torsion angle in radians and the Mass field holds the
reduced moment of inertia in amu &Aring;<sup>2</sup>. Choosing it sets the range to one
period, 0 to 2&pi;(N &minus; 1)/N; <b>Force 2 pi range</b> keeps that range when Points
changes.</li>
<li><b>Read File</b>: a point list from a text file (see Files), put onto the grid by a natural
cubic spline, or taken as it is when its points are the grid. <b>Xmin</b>, <b>Xmax</b>
(&Aring;) and <b>Points</b> show the list's span and count; the range fields take them too.</li>
<li><b>Read ClipBoard</b>: the same from copied text of numbers, x and V in turn, at most
250 pairs.</li>
<li><b>Square Well</b>: V = 0 for x1 &lt; x &lt; x2 (&Aring;) and 10,000,000
cm<sup>&minus;1</sup> elsewhere. Each run writes <b>Error</b> (%):
100 (s<sup>2</sup> &minus; L<sup>2</sup>) with L = x2 &minus; x1 and s = L + (max &minus; min)/N.</li>
<li><b>Formula</b>: V in cm<sup>&minus;1</sup> typed as an expression in x (&Aring;; radians for a
torsion) in the field beside the option, such as <tt>De*(1-exp(-a*(x-re)))^2 - C6/x^6</tt>. It
may use + &minus; * / ^, parentheses, pi, the functions exp, log, sqrt, sin, cos, tanh, abs,
pow, min and max, and names of its own: the parameter rows take the names in the order they
first appear, at most seven, and each keeps its value while the formula is edited. A mistake in
the formula is shown when Start is pressed, with what is wrong and where; the field keeps the
text.</li>
</ul>
)"},
{"files", "Files", R"(
<h4>Point-list files</h4>
<p>Plain text: the number of points n, then n pairs of x (&Aring;) and V
(cm<sup>&minus;1</sup>). The numbers are separated by commas or line breaks; a pair may stand
on one line or be split over two; spaces before a number are ignored, and a number may have an
exponent (1.5E-3). The points may come in any order: they are sorted by x. Whatever follows
the n-th pair is not read. Example, three points:</p>
<pre>3
1.2, 3500
1.0,800
1.1, 0</pre>
<h4>Open Potential</h4>
<p><b>File &gt; Open Potential...</b> reads a potential curve of your own as the program's point
list or as columns: one point per line, two or three numbers separated by commas, TABs,
semicolons or blanks, with any number of header lines before the first point and <tt>#</tt> or
<tt>!</tt> comment lines anywhere. The "Import Potential" dialog asks which columns hold x and
V, the unit of x (&Aring;, bohr, pm, nm; rad or degree for a torsion angle) and of V
(cm<sup>&minus;1</sup>, hartree, eV, kJ/mol, kcal/mol), preset from a header that names them,
and whether V is to be measured from its lowest point. A file holds at most 711 points, each x
once; a file that cannot be read gives one message naming the line and what was wrong, and
changes nothing. <b>File &gt; Recent Potentials</b> opens one of the last potential files
again.</p>
<h4>Problems, results and eigenvectors</h4>
<p><b>Save Problem...</b> and <b>Open Problem...</b> write and read the problem file of
<tt>quorin-cli</tt> (JSON, in &Aring;, cm<sup>&minus;1</sup> and amu); opening one sets the
source and the fields as typing them would, without a run.</p>
<p><b>Save Results...</b> writes the level table (CSV, or TAB-separated for a <tt>.tsv</tt>
name) and <b>Save Eigenvectors...</b> x, V and one column per listed level, a row per grid
point. The column names are the first line and the rows follow; the program, the date, the
problem and the units come in <tt>#</tt> comment lines after the rows, so
<tt>pandas.read_csv(path, comment="#")</tt>, <tt>numpy.genfromtxt(path, delimiter=",",
names=True)</tt> and a spreadsheet read the file unaided. Every number is the shortest text
that reads back to the same double, and a save that fails leaves the file that was there
unchanged.</p>
<p>Eigenvectors are normalised so that the sum of &psi;<sup>2</sup> over the grid points is 1
(the eigenvector of the matrix), or so that the integral of &psi;<sup>2</sup> dx is 1 with x
in &Aring; (&psi; in &Aring;<sup>&minus;1/2</sup>, the sum one divided by &radic;dx, dx the grid
spacing); <b>Save Eigenvectors...</b> asks which, and the file says which in its last comment
line.</p>
)"},
{"tables", "The tables", R"(
<p>Of the N levels of a grid only the lowest third are listed: the higher ones depend on the
grid more than on the potential.</p>
<p><b>EigenValues</b>: <b>v</b> the vibrational quantum number; <b>E(v)</b> the level in
cm<sup>&minus;1</sup> on the potential's own energy scale; <b>E(v)-E(0)</b> its height above
the lowest level; <b>E(v)-E(v-1)</b> the spacing to the level below; <b>Calc E(v)</b> and
<b>Diff</b> come from Fit: the fitted level and the fitted minus the listed one.</p>
<p><b>Expectation Values</b>: for each level v, <b>&lt;x&gt;</b> the mean position and
<b>sqrt&lt;x^2&gt;</b> the root-mean-square position, both in &Aring;.</p>
<p><b>Copy to Clipboard</b> copies the selected cells of the level table with the column and
level headings, tab-separated for a spreadsheet; Ctrl+C in either table does the same for its
selection. <b>EigenVectors to Clipboard</b> copies the grid and every level with its
eigenvector.</p>
)"},
{"check", "The level check and its verdicts", R"(
<p>A grid gives good levels only where the wavefunction fits on it. After every run the line at
the bottom of the main window says which levels to trust, and the rows of the others are drawn
in grey with the reason as their tooltip. At Done it gives a first hint from the run itself: a
level at or above the potential at an end of the grid is <b>not bound</b> on this grid (its
energy is set by the grid's end, not by the potential); a level whose wavefunction is still
large enough at an end for a wall there to move it <b>comes close</b> to that end, and only the
check can tell by how much; one that the end surely moves by 0.05 cm<sup>&minus;1</sup> or more
<b>feels</b> it. Meanwhile the level check runs by itself (a new Start, another source or an
edit of a field stops it), and a moment later its verdicts take the hint's place, in the line
and on the grey rows. The check solves the run again with twice the points on the same range,
and on a range widened by a quarter at each end with the same spacing (for a distance it stops
above x = 0, and it stops before V is not a finite number or exceeds every level by far: the
table's note says where), or for a tabulated potential with its other interpolation, and gives
each level a verdict:</p>
<ul>
<li><b>converged</b> when every change is below 0.05 cm<sup>&minus;1</sup> (half the last digit
shown): the level can be trusted to the digits the table shows;</li>
<li><b>not converged</b> naming the check that moved it: more points (the grid is too coarse
for it: raise Points) or a wider range (the range cuts it off: widen min and max);</li>
<li><b>touches the edge</b> where the wider range cannot be tried (a tabulated potential, which
a spline would only extrapolate, and the cosine series, whose range is one period) and the
level touches the edge;</li>
<li><b>not bound</b>: the level lies above the potential at an end of the grid (never for the
cosine series or a formula marked periodic, whose grid is one period with no ends);</li>
<li><b>limited by the data</b>: a tabulated potential whose natural cubic spline and rational
interpolation (Import Potential's "between points") place the level 0.05 cm<sup>&minus;1</sup>
or more apart: the points are too sparse to fix it, whatever the grid;</li>
<li><b>not checked</b>: a re-solve of the check failed (not enough memory, no convergence), and
the line says why.</li>
</ul>
<p><b>Tools &gt; Check Levels...</b> shows the check as a table, each level at twice the points and
on the wider range with the changes. Where the potential has a closed form (Morse; a double
well with C2 alone) the exact level and the error are shown beside. Every column is on the
level table's scale: for the double well the re-solves' levels and the exact
(v + &frac12;)&omega; are moved by the shifts of their grids, so the exact column shows
(v + &frac12;)&omega; less this grid's shift. <b>Copy</b> copies the table
as tab-separated text.</p>
<p>The same line says what the run finds wrong with its own problem: a grid that runs beyond the
tabulated points of a point list (V there is the spline's extrapolation), and a cosine series
whose grid is not a whole number of periods. A field whose text is not wholly a number is read
by its leading number (<tt>1,5</tt> as 1, <tt>37244x</tt> as 37244, an empty field as 0), and
the line says so, e.g. <tt>De: "1,5" was read as 1.</tt>; an empty coefficient of the double
well or the cosine series is a term left out.</p>
)"},
{"fit", "Fitting the levels", R"(
<p><b>Fit</b> fits the listed levels v = 0 to <b>Max EigenValue</b> (as shown, to 0.1
cm<sup>&minus;1</sup>) to E(v) = Te + &omega;(v + &frac12;) &minus; x(v + &frac12;)<sup>2</sup> +
y(v + &frac12;)<sup>3</sup> + z(v + &frac12;)<sup>4</sup>, all constants in
cm<sup>&minus;1</sup>. Tick x, y and z for the higher terms: the highest ticked box sets how
many terms are fitted. <b>&chi;2</b> is the reduced chi-square of the fit. The status line
warns when the fit used levels that are not confined (once the level check is done, levels it
did not call converged).</p>
)"},
{"thermo", "Thermodynamic functions and the thermo table", R"(
<p><b>Thermo</b> sums the levels of the last run, counted from the lowest, at the temperature
given (K) over <b>Max level used</b> levels with the <b>Symmetry number</b>, and shows the
vibrational partition function Q, entropy S and heat capacity C (J/mol K) and the integrated
heat capacity H (kJ/mol).</p>
<p><b>Table</b> writes the same over temperature, from <b>From (K)</b> to <b>To (K)</b> in steps
of <b>Step (K)</b>, into a window of its own: for the level sum Q, S and Cp in J/mol K,
H&minus;H(0) in kJ/mol, &minus;(G&minus;H(0))/T in J/mol K and the last Boltzmann factor of the
sum; then Q, S, Cp and H&minus;H(0) of the harmonic oscillator of the curvature of V at its
lowest minimum (its frequency in the line above the table) and, for
cos(nx), of the free rotor, the same symmetry number in all. Cp = Cv for these internal modes.
Below the table Cp and S are plotted against T. <b>Copy</b> copies the table as tab-separated
text and <b>Save...</b> writes it as CSV.</p>
)"},
{"diatomic", "Diatomic tools", R"(
<p><b>Tools &gt; Reduced Mass...</b> gives the reduced mass &mu; = m<sub>1</sub>m<sub>2</sub> /
(m<sub>1</sub> + m<sub>2</sub>) in amu of two atoms chosen by element and isotope, with the
masses of the isotopes; <b>Use</b> puts it into the Mass field as typing would.</p>
<p><b>Tools &gt; Rotational Constants...</b> gives for each level v of the last run, with x the
internuclear distance in &Aring; and the reduced mass in amu, the rotational constant
B<sub>v</sub> = &lt;v|&#295;<sup>2</sup>/(2&mu;x<sup>2</sup>)|v&gt; in cm<sup>&minus;1</sup> and
MHz and the centrifugal distortion constant D<sub>v</sub>, and fits
B<sub>v</sub> = B<sub>e</sub> &minus; &alpha;<sub>e</sub>(v + &frac12;) +
&gamma;<sub>e</sub>(v + &frac12;)<sup>2</sup> (&gamma;<sub>e</sub> from three levels on) over a
range of levels: by default the lowest ones that one straight line B<sub>e</sub> &minus;
&alpha;<sub>e</sub>(v + &frac12;) describes, each B<sub>v</sub> within 1 % of &alpha;<sub>e</sub>
of it (higher levels curve away from the line and would pull B<sub>e</sub> and
&alpha;<sub>e</sub> from their values at the minimum). <b>Fit v from</b> ... <b>to</b> sets the
range yourself; <b>Default</b> goes back to the default one. <b>Copy</b> copies the table and
the fitted constants as tab-separated text.</p>
<p><b>Tools &gt; Rovibrational Levels...</b> solves the last run's curve again on its grid for
every J from 0 to <b>J max</b>, the centrifugal term J(J+1)&#295;<sup>2</sup>/(2&mu;x<sup>2</sup>)
added, and shows E(v, J) in cm<sup>&minus;1</sup> (v rows, J columns; the levels bound on the
grid, up to <b>v max</b>) with B<sub>v</sub> and D<sub>v</sub> beside; <b>Copy</b> and
<b>Save...</b> give the table as text. <b>Line List...</b> makes every P and R line between
these levels for a dipole function &mu;(x) (a number or coefficients c0, c1, ... of
c0 + c1(x &minus; x0) + ...), nuclear-spin weights of even and odd J and a temperature:
Einstein A, intensities S(T) in cm/molecule by the HITRAN convention, Q(T), a stick or
broadened (Gaussian, Lorentzian, Voigt) spectrum, saved as ExoMol files
(.states, .trans, .pf, .def.json) or a csv. Quasibound levels are not yet marked.</p>
)"},
{"franck", "Franck-Condon factors", R"(
<p><b>Tools &gt; Franck-Condon...</b> puts two curves together as an electronic transition.
The lower state is the last run; the upper state has its own <b>Source</b> (Morse, Double
Well, Square Well, or a <b>Point File...</b> read through the import dialog) and is solved on
the lower state's grid with its mass when you press <b>Compute</b> (<b>Cancel</b> stops it).
<b>Te</b> (cm<sup>&minus;1</sup>) is the energy between the two minima; left empty it is the
difference of the minima on the curves' own energy scale, right for two point lists read with
absolute energies. The <b>Transition moment</b> is a number or the coefficients c0, c1, ... of
&mu; = c0 + c1 (x &minus; x0) + ..., in debye or atomic units.</p>
<p>Only the bound levels of each state are used: those below the potential at both ends of
the grid (the levels above are the grid's box states, not the molecule's). <b>Highest v''</b>
and <b>Highest v'</b> show fewer, <b>Unbound levels too</b> uses every level of both runs, and
the status line says how many unbound levels were left out. Each lifetime sums over every
bound lower level, whatever is shown.</p>
<p>The tab <b>Franck-Condon factors</b> shows |&lt;v'|v''&gt;|<sup>2</sup> with a row for each
lower level v'' and a column for each upper level v', the strongest band of each row in bold;
the second tab the r-centroids &lt;v'|x|v''&gt;/&lt;v'|v''&gt; (&Aring;; blank where the
overlap is below 1e-3 of the largest of its v' or the value lies off the grid) and the band
wavenumbers Te + E'(v') &minus; E''(v'') (cm<sup>&minus;1</sup>, each level from its curve's
minimum, found on the curve between the grid points). <b>Spectrum</b> draws the bands as sticks and their profile for absorption or
emission at the temperature <b>T</b>, with Gaussian or Lorentzian lines <b>FWHM</b>
cm<sup>&minus;1</sup> wide. <b>Copy</b> copies every band (wavenumber, overlap, factor,
r-centroid, transition moment, Einstein A, lifetime, intensity) as tab-separated text,
<b>Save...</b> writes them as CSV (on the Spectrum tab, the spectrum), and <b>Export...</b>
saves the spectrum as PNG, SVG or PDF. <tt>quorin-cli fcf</tt> and
<tt>quorin.franck_condon</tt> give the same numbers.</p>
)"},
{"inverse", "RKR curves and fitted potentials", R"(
<p><b>Tools &gt; RKR...</b> builds a Rydberg-Klein-Rees curve from term constants
(&omega;<sub>e</sub>, &omega;<sub>e</sub>x<sub>e</sub>, ..., B<sub>e</sub>,
&alpha;<sub>e</sub>, &gamma;<sub>e</sub>) or Dunham coefficients Y<sub>k0</sub>,
Y<sub>k1</sub> in cm<sup>&minus;1</sup>, typed or read with <b>Load...</b> from a constants
file. <b>Compute</b> draws the curve with its turning points and lists how well the curve's
levels give back G(v) and B(v); <b>OK</b> makes it the point list of "Read File" and puts its
mass in the Mass field. B(v) must be the molecule's own: a Pekeris B<sub>e</sub> and
&alpha;<sub>e</sub> alone do not give a Morse curve's turning points.</p>
<p><b>Tools &gt; Fit Potential...</b> fits the parameters of a potential (the main window's,
Morse, EMO or MLR) to a file of observed levels (v J E uncertainty) or lines (v' J' v'' J''
wavenumber uncertainty), on the grid and with the mass of the last run. Tick <b>Free</b> for the
parameters to fit; <b>Fit</b> runs with a progress bar and <b>Cancel</b>, then shows the values
with their 1&sigma; uncertainties, the dimensionless standard error and the residuals in units
of their uncertainty (beyond 3: outliers, marked *). <tt>quorin-cli rkr</tt>,
<tt>quorin-cli fitpot</tt>, <tt>quorin.rkr</tt> and <tt>quorin.fit_potential</tt> do the same.</p>
)"},
{"figures", "The plot and figures", R"(
<p>The potential (black), the levels as lines across it and, with <b>Display
Eigenvectors</b>, each level's eigenvector drawn about its line in colour. <b>Evec Max</b> is
the number of levels drawn, <b>Evec Amplitude</b> the cm<sup>&minus;1</sup> drawn per unit of
eigenvector component, <b>Energy Max</b> shows the highest level drawn. <b>RePlot</b> (or
Enter in a field) draws again. With <b>Axes</b> the picture is a figure with ticks, axis
titles and a dashed line at the potential of the grid's higher end; without, it is the
classic picture. <b>Export...</b> and the picture's context menu copy it as an image or save
it as PNG, SVG or PDF.</p>
)"},
{"keyboard", "Keyboard", R"(
<p>Every control is reached with Tab and Shift+Tab, the sources under Data and the cells of a
table with the arrow keys, and Space presses the button or ticks the box that has the focus.
Alt with the underlined letter opens a menu; F1 opens this help from every window, and Esc
closes it. From every window F5 presses Start, Ctrl+R RePlot and Ctrl+T Thermo (the
<b>Run</b> menu). The <b>Window</b> menu (Plot, Thermodynamics, Level Check, Thermo Table)
brings back each of those windows after it was closed. <b>Help &gt; Keyboard Shortcuts</b> lists every
key, read from the menus as they are.</p>
)"},
{"cli", "Command Line and Python", nullptr}, // the text of commandLineHelpHtml()
{"scan", "Torsions from scans", R"(
<p><b>File &gt; Open Scan...</b> reads a dihedral scan (a Gaussian or ORCA output, an ORCA
.relaxscanact.dat, a multi-frame XYZ file with energies, or two columns angle, energy) and shows
it in <b>Torsion from Scan</b>: the points with the fit used (solid) and the other fit
(dashed), the residuals below, and the atoms of the lowest point with their <b>Pivot</b> and
<b>Top</b> boxes, preset to the scanned bond and its smaller side; tick others to choose another
bond or top. It gives the reduced moment I(2,1) of the top about the bond and I(2,3), corrected
for the turning and moving back of the whole molecule (East and Radom), the symmetry number
from the scan and from the top's geometry, the barrier, the torsional frequency and the fits'
errors, with every warning about the points (missing, failed, repeated, a gap in the period,
another conformer). <b>OK</b> puts the torsion into the window as cos(nx) or as the fit's point
list on one period, with the mass I in amu &Aring;<sup>2</sup>, and presses Start.
<tt>quorin-cli rotor</tt> and <tt>quorin.rotor_from_scan</tt> give the same numbers.</p>
)"},
};

// Shared by commandLineHelpHtml() and by the "cli" page of helpHtml(), so an edit here changes
// both places. It starts without a heading because each user puts its own above it: h2 in the
// separate window, h3 within the full help. In a raw string the backslash at the end of the first
// command line is an ordinary character and does not join the lines, so the pre block shows the
// command on two lines as it would be typed in a shell.
const char* const kCommandLine = R"(
<p><b>quorin-cli</b> runs the same engine without a window, for scripts, scans and runs a
colleague can repeat, and prints exactly the numbers the window shows for the same inputs. It
is installed beside <tt>quorin</tt> (<tt>/usr/bin/quorin-cli</tt> from the Debian package; in a
build folder <tt>build/cli/quorin-cli</tt>). <tt>quorin-cli help solve</tt> (or <tt>fit</tt>,
<tt>thermo</tt>, <tt>scan</tt>, <tt>fcf</tt>) lists every option, and <tt>man quorin-cli</tt> shows them
all:</p>
<pre>quorin-cli solve --source morse --param Re=1.2746 --param beta=1.8677 --param De=37244 \
                 --xmin 0.8 --xmax 3.0 --points 400 --mass 0.979593</pre>
<p>The Python module <b>quorin</b> is the same engine for numpy users. The Debian package puts
it where Debian's <tt>python3</tt> finds it; from the source folder, <tt>pip install
--no-build-isolation .</tt> builds and installs it into the running Python's environment (a
virtual environment made with <tt>--system-site-packages</tt> too). <tt>help(quorin.solve)</tt>
tells the units and defaults:</p>
<pre>import quorin
r = quorin.solve(quorin.Morse(re=1.2746, beta=1.8677, de=37244), xmin=0.8, xmax=3.0, points=400, mass=0.979593)
r.levels[:5]          # numpy array, cm-1, the same doubles the window and quorin-cli give</pre>
)";

// One table row, keys in bold on the left and their meaning on the right. Both arguments are plain
// text and get escaped here, so callers must not pass markup or text that is escaped already: the
// path "File > Open Scan..." goes in as it reads and comes out with &gt; in the HTML.
QString row(const QString& keys, const QString& what)
{
    // The two texts are given to one arg() call, which fills both places in a single pass. With
    // two chained calls, a "%2" that happened to occur in the key text would be taken for the
    // second place.
    return QStringLiteral("<tr><td style=\"padding-right:16px\"><b>%1</b></td><td>%2</td></tr>")
        .arg(keys.toHtmlEscaped(), what.toHtmlEscaped());
}

// Gives the keys as the platform writes them, so the list matches what the menus show. A standard
// key such as QKeySequence::Copy may be passed too: it converts to the first key sequence bound to
// it on the running platform, for instance Ctrl+C on Windows and Linux.
QString keyText(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText);
}

// The menu path of every action under menu that has a shortcut.
void menuShortcuts(const QMenu& menu, const QString& path, QString& rows)
{
    // Walks the menu in its displayed order and goes into a submenu where it stands, so the rows
    // follow the menus from top to bottom. Separators drop out because they have neither a submenu
    // nor a shortcut. Whether an action is enabled or visible at the moment plays no part.
    for (QAction* action : menu.actions()) {
        // The ampersands mark the underlined letters and would look wrong in the list. text()
        // returns a copy, so removing them leaves the menu itself unchanged. With path "File" and
        // an action "&Open Scan..." the name becomes "File > Open Scan...".
        const QString name = path + QStringLiteral(" > ") + action->text().remove(QLatin1Char('&'));
        // An action that opens a submenu gets no row itself; its name becomes the path for the
        // entries below it. An entry two levels down therefore reads "Menu > Submenu > Entry".
        // Actions without a shortcut are left out, and of an action with several shortcuts only
        // the primary one is listed.
        if (action->menu())
            menuShortcuts(*action->menu(), name, rows);
        else if (!action->shortcut().isEmpty())
            rows += row(keyText(action->shortcut()), name);
    }
}

} // namespace

// The window starts empty; the caller fills it with setHtml(). The browser, the button box and the
// layout are children of the dialog and go with it, and the dialog itself belongs to parent if one
// is given.
HelpWindow::HelpWindow(const QString& title, QWidget* parent) : QDialog(parent), m_text(new QTextBrowser(this))
{
    setWindowTitle(title);
    // Together with show() in addHelpEntries() this leaves the main window usable while the help
    // is open, so the text can be read beside the fields it explains.
    setModal(false);
    m_text->setObjectName(QStringLiteral("HelpText"));
    // The browser shows no label of its own, so a screen reader announces it by the window's
    // title.
    m_text->setAccessibleName(title);
    // A click on a web link would not start a browser. The links of the contents list still work,
    // since following links inside the text is a separate setting that stays at its default, on.
    m_text->setOpenExternalLinks(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so the box reports it as rejected() and not as
    // accepted(). Esc is handled by QDialog itself. Neither deletes the window, because
    // delete-on-close is not set: it is hidden with its text and size kept, and addHelpEntries()
    // relies on finding it again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    // Only the starting size, in pixels. A size the user gives the window lasts as long as the
    // object does, so it is still there after closing and reopening.
    resize(560, 520);
}

void HelpWindow::setHtml(const QString& html)
{
    m_text->setHtml(html);
    // Moving the text cursor to the start makes the view follow it. This matters for the shortcuts
    // window, which is filled again at each opening and might otherwise be left somewhere in the
    // middle of the new text.
    m_text->moveCursor(QTextCursor::Start);
}

QString HelpWindow::plainText() const
{
    // This is the text after parsing, without tags and with entities resolved: "&Aring;" in the
    // source comes back as the letter itself. Searches in it must use the displayed characters,
    // not the HTML spelling.
    return m_text->toPlainText();
}

// The heading is added here and not in kCommandLine, since the same text also appears under the h3
// title of its page in the full help. The wording of the title is repeated in kPages and in the
// menu entry; a change of name has to be made in each.
QString commandLineHelpHtml()
{
    return QStringLiteral("<h2>Command Line and Python</h2>") + QString::fromUtf8(kCommandLine);
}

QString helpHtml()
{
    // The contents list and the pages grow side by side in one pass over kPages, so they cannot
    // differ in order or number. The paragraph opened here holds all the links and is closed only
    // after the loop, before the pages are appended.
    QString contents = QStringLiteral("<h2>Quorin</h2><p>");
    QString pages;
    for (const Page& page : kPages) {
        const QString title = QString::fromUtf8(page.title);
        // For the first entry this gives a link to "#run" with the text "A run", and the next
        // statement places the anchor named "run" inside that page's heading. Both must use the
        // same string, or the link leads nowhere.
        contents += QStringLiteral("<a href=\"#%1\">%2</a><br>").arg(QLatin1String(page.anchor), title);
        pages += QStringLiteral("<h3><a name=\"%1\"></a>%2</h3>").arg(QLatin1String(page.anchor), title);
        // The body is appended as it is and not passed through arg(), so percent signs in the help
        // text, as in "within 1 %", need no care. Without the test for null the command line page
        // would be a bare heading, as fromUtf8() turns a null pointer into an empty string.
        pages += page.html ? QString::fromUtf8(page.html) : QString::fromUtf8(kCommandLine);
    }
    return contents + QStringLiteral("</p>") + pages;
}

// Reads the window as it is at the time of the call and keeps nothing, so a caller who wants
// shortcuts added later must call it again. The main window's table holds three groups in this
// order: the fixed keys, the QShortcut children, then the menus. Nothing removes duplicates: a key
// bound both by a QShortcut with a description and by a menu action gets two rows.
QString shortcutsHtml(const QMainWindow& window)
{
    QString main;
    // These first rows are typed by hand because they describe how keys act on the focused control
    // and are not looked up from an action or a QShortcut. If the behaviour of the controls
    // changes, the rows have to be changed with it.
    main += row(QStringLiteral("Tab, Shift+Tab"), QStringLiteral("Next or previous control; each table is one stop"));
    main += row(QStringLiteral("Arrow keys"),
                QStringLiteral("Choose a source under Data; move between the cells of a table"));
    main += row(QStringLiteral("Shift+arrow keys"), QStringLiteral("Widen the selection in a table"));
    // The key is asked from Qt and not written as text, so the row shows the platform's own copy
    // key.
    main += row(keyText(QKeySequence::Copy),
                QStringLiteral("In a table: copy the selected cells with their headings, as Copy to Clipboard"));
    main += row(QStringLiteral("Space"), QStringLiteral("Press the button or tick the check box that has the focus"));
    // findChildren() searches the whole tree below the window, so shortcuts on nested widgets and
    // on windows that are its children are found as well. The whatsThis text serves as the
    // description, and a shortcut without one is skipped: a new QShortcut has to be given a
    // whatsThis to appear in the list.
    for (const QShortcut* s : window.findChildren<QShortcut*>())
        if (!s->key().isEmpty() && !s->whatsThis().isEmpty())
            main += row(keyText(s->key()), s->whatsThis());
    // menuBar() creates an empty bar if the window has none, so the pointer can be used without a
    // test and the loop then simply adds nothing. Entries that are not menus are passed over. The
    // title without its ampersand starts the path, so "&Tools" yields rows beginning with "Tools >
    // ".
    for (QAction* action : window.menuBar()->actions())
        if (action->menu())
            menuShortcuts(*action->menu(), action->text().remove(QLatin1Char('&')), main);

    // The plot window's rows are fixed text; nothing is read from that window. Keys that come to
    // it later have to be added here by hand, unlike new menu shortcuts of the main window.
    QString plot;
    plot += row(QStringLiteral("Enter"), QStringLiteral("In Evec Max or Evec Amplitude: RePlot"));
    plot += row(QStringLiteral("Space"), QStringLiteral("On Export...: open Copy Image and Save Image..."));

    QString others;
    others += row(QStringLiteral("Esc"), QStringLiteral("Close a help window or a menu; cancel a file dialog"));
    others += row(QStringLiteral("Enter"), QStringLiteral("OK in a message box"));

    // rows is finished HTML from row() and is inserted unescaped; escaping it a second time would
    // show the tags as text. The single arg() call also keeps a percent sign followed by a digit
    // in some menu text from being filled in as a place marker.
    auto table = [](const QString& heading, const QString& rows) {
        return QStringLiteral("<h4>%1</h4><table>%2</table>").arg(heading, rows);
    };
    return QStringLiteral("<h3>Keyboard shortcuts</h3>") + table(QStringLiteral("Main window"), main) +
           table(QStringLiteral("Plot window"), plot) + table(QStringLiteral("Help windows, menus and dialogs"), others);
}

// Meant to be called once for a window: a second call would add the three entries again, and two
// actions with the same shortcut make the key ambiguous, so that neither is triggered. The entries
// are appended to help in the order Quorin Help, Keyboard Shortcuts, Command Line and Python,
// after whatever the menu already holds.
void addHelpEntries(QMainWindow& window, QMenu& help)
{
    QAction* contents = help.addAction(QStringLiteral("Quorin Help"));
    contents->setObjectName(QStringLiteral("MenuHelp"));
    // The standard help key, F1 on Windows and Linux, and the platform's own choice elsewhere. As
    // an ordinary action shortcut it also turns up in the shortcuts list by itself when help hangs
    // in the window's menu bar.
    contents->setShortcut(QKeySequence::HelpContents);
    // F1 opens the help from the plot and thermodynamics windows as well.
    contents->setShortcutContext(Qt::ApplicationShortcut);
    QAction* keys = help.addAction(QStringLiteral("Keyboard Shortcuts"));
    keys->setObjectName(QStringLiteral("MenuShortcuts"));
    QAction* commandLine = help.addAction(QStringLiteral("Command Line and Python"));
    commandLine->setObjectName(QStringLiteral("MenuCommandLine"));

    // The lambdas copy this pointer, and the window is also the context object of the three
    // connections. They are dropped when the window is destroyed, so no lambda runs with a
    // dangling owner.
    QMainWindow* owner = &window;
    QObject::connect(contents, &QAction::triggered, owner, [owner] {
        // The lookup by type and name stands in for a stored pointer. The three help windows share
        // one class, so only the object name tells them apart. It finds a closed window too, as
        // closing merely hides it.
        auto* w = owner->findChild<HelpWindow*>(QStringLiteral("HelpWindow"));
        if (!w) {
            w = new HelpWindow(QStringLiteral("Quorin Help"), owner);
            // Must be the same string as in the lookup above. If the two differed, findChild()
            // would come back empty at each use and another window would be made every time, all
            // of them staying in memory until the main window goes.
            w->setObjectName(QStringLiteral("HelpWindow"));
            // Filled only on creation, because the help text consists of constants and cannot
            // change while the program runs. A reader who closes the window and opens it again
            // therefore comes back to the place where they stopped.
            w->setHtml(helpHtml());
        }
        // All three calls are needed: show() makes a new or closed window visible but does nothing
        // for one that is already open, raise() lifts that one above the others, and
        // activateWindow() gives it the keyboard so that the arrow keys and Esc work at once.
        w->show();
        w->raise();
        w->activateWindow();
    });
    // Differs from the other two entries in that only the window is kept between uses and not its
    // text. The creation step just makes and names it; the content is set outside that branch at
    // every trigger, which also returns the view to the top.
    QObject::connect(keys, &QAction::triggered, owner, [owner] {
        auto* w = owner->findChild<HelpWindow*>(QStringLiteral("ShortcutsWindow"));
        if (!w) {
            w = new HelpWindow(QStringLiteral("Quorin Keyboard Shortcuts"), owner);
            w->setObjectName(QStringLiteral("ShortcutsWindow"));
        }
        // Read afresh: the menus may have gained entries since.
        w->setHtml(shortcutsHtml(*owner));
        w->show();
        w->raise();
        w->activateWindow();
    });
    // Follows the pattern of the help entry: constant text, filled once, with the scroll position
    // kept between uses. The window is separate from the full help, so both can be open side by
    // side although they show the same kCommandLine text.
    QObject::connect(commandLine, &QAction::triggered, owner, [owner] {
        auto* w = owner->findChild<HelpWindow*>(QStringLiteral("CommandLineWindow"));
        if (!w) {
            w = new HelpWindow(QStringLiteral("Command Line and Python"), owner);
            w->setObjectName(QStringLiteral("CommandLineWindow"));
            w->setHtml(commandLineHelpHtml());
        }
        w->show();
        w->raise();
        w->activateWindow();
    });
}

} // namespace quorin
