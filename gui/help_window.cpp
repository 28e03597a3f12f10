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

const char* const kHelp = R"(
<h2>Quorin</h2>
<p>Quorin computes the bound vibrational levels and wavefunctions of a particle of given mass
in a one-dimensional potential by the Fourier grid Hamiltonian method (J. Chem. Phys. 91,
3571 (1989)): the Hamiltonian is set up on an evenly spaced
grid of N points and diagonalised, which gives N levels and their eigenvectors.</p>

<h3>A run</h3>
<p>Choose a source under <b>Data</b>, set the grid under <b>Range</b>: <b>min</b> and
<b>max</b> in &Aring; and <b>Points</b>, an even number from 10 to 710. Give the <b>Mass</b>
in amu (for a diatomic molecule its reduced mass) and the source's parameters, then press
<b>Start</b>. The four <b>Status</b> marks tick as the run passes its stages; then the tables
fill and the plot window opens. Changing a source or a range, mass or point field unticks the
marks; the results stay until the next run completes.</p>

<h3>Sources and their parameters</h3>
<ul>
<li><b>Morse</b>: V(x) = De (1 &minus; e<sup>&minus;&beta;(x &minus; Re)</sup>)<sup>2</sup>.
<b>Re</b> (&Aring;) the equilibrium distance, <b>&beta;</b> (1/&Aring;) the range parameter,
<b>De</b> (cm<sup>&minus;1</sup>) the dissociation energy from the minimum.</li>
<li><b>Double Well</b>: V(x) = C2 x<sup>2</sup> + C4 x<sup>4</sup> + C6 x<sup>6</sup> +
C8 x<sup>8</sup> + C10 x<sup>10</sup> + C12 x<sup>12</sup>, shifted so that its lowest grid
value is 0; x in &Aring;, each Cn in cm<sup>&minus;1</sup> &Aring;<sup>&minus;n</sup>. With
C2 &lt; 0 and C4 &gt; 0 it has two minima; with C2 alone it is a harmonic oscillator.</li>
<li><b>cos(nx)</b>: V(x) = V0 + &Sigma; (Vn/2)(1 &minus; cos nx) for n = 1, 2, 3, 4, 6, 12, all
in cm<sup>&minus;1</sup>. Here x is a torsion angle in radians and the Mass field holds the
reduced moment of inertia in amu &Aring;<sup>2</sup>. Choosing it sets the range to one
period, 0 to 2&pi;(N &minus; 1)/N; <b>Force 2 pi range</b> keeps that range when Points
changes.</li>
<li><b>Read File</b>: a point list from a text file (below), put onto the grid by a natural
cubic spline, or taken as it is when its points are the grid. <b>Xmin</b>, <b>Xmax</b>
(&Aring;) and <b>Points</b> show the list's span and count; the range fields take them too.</li>
<li><b>Read ClipBoard</b>: the same from copied text of numbers, x and V in turn, at most
250 pairs.</li>
<li><b>Square Well</b>: V = 0 for x1 &lt; x &lt; x2 (&Aring;) and 10,000,000
cm<sup>&minus;1</sup> elsewhere. Each run writes <b>Error</b> (%):
100 (s<sup>2</sup> &minus; L<sup>2</sup>) with L = x2 &minus; x1 and s = L + (max &minus; min)/N.</li>
</ul>

<h3>Point-list files</h3>
<p>Plain text: the number of points n, then n pairs of x (&Aring;) and V
(cm<sup>&minus;1</sup>). The numbers are separated by commas or line breaks; a pair may stand
on one line or be split over two; spaces before a number are ignored, and a number may have an
exponent (1.5E-3). The points may come in any order: they are sorted by x. Whatever follows
the n-th pair is not read. Example, three points:</p>
<pre>3
1.2, 3500
1.0,800
1.1, 0</pre>

<h3>The tables</h3>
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

<h3>Fitting</h3>
<p><b>Fit</b> fits the listed levels v = 0 to <b>Max EigenValue</b> (as shown, to 0.1
cm<sup>&minus;1</sup>) to E(v) = Te + &omega;(v + &frac12;) &minus; x(v + &frac12;)<sup>2</sup> +
y(v + &frac12;)<sup>3</sup> + z(v + &frac12;)<sup>4</sup>, all constants in
cm<sup>&minus;1</sup>. Tick x, y and z for the higher terms: the highest ticked box sets how
many terms are fitted. <b>&chi;2</b> is the reduced chi-square of the fit.</p>

<h3>The plot</h3>
<p>The potential (black), the levels as lines across it and, with <b>Display
Eigenvectors</b>, each level's eigenvector drawn about its line in colour. <b>Evec Max</b> is
the number of levels drawn, <b>Evec Amplitude</b> the cm<sup>&minus;1</sup> drawn per unit of
eigenvector component, <b>Energy Max</b> shows the highest level drawn. <b>RePlot</b> (or
Enter in a field) draws again. With <b>Axes</b> the picture is a figure with ticks, axis
titles and a dashed line at the potential of the grid's higher end; without, it is the
classic picture. <b>Export...</b> and the picture's context menu copy it as an image or save
it as PNG, SVG or PDF.</p>

<h3>Reading the level check</h3>
<p>A grid gives good levels only where the wavefunction fits on it. After every run, rows of
levels that are not confined are drawn in grey, and the line at the bottom of the main window
says why: a level at or above the potential at an end of the grid is <b>not bound</b> on this
grid (its energy is set by the grid's end, not by the potential), and a level with more than
0.1 % of its probability in the outer 5 % of the grid <b>touches the edge</b> and may feel it.
<b>Tools &gt; Check Levels...</b> solves the run again with twice the points on the same
range, and on a range widened by a quarter at each end with the same spacing, and gives each
level a verdict: <b>converged</b> when every change is below 0.05 cm<sup>&minus;1</sup> (half
the last digit shown), <b>not converged</b> naming the check that moved it (more points, or a
wider range), <b>touches the edge</b> where the wider range cannot be tried, and <b>not
bound</b>. Where the potential has a closed form (Morse; a double well with C2 alone) the
exact level and the error are shown beside.</p>

<h3>Thermodynamic functions</h3>
<p><b>Thermo</b> sums the levels of the last run, counted from the lowest, at the temperature
given (K) over <b>Max level used</b> levels with the <b>Symmetry number</b>, and shows the
vibrational partition function Q, entropy S and heat capacity C (J/mol K) and the integrated
heat capacity H (kJ/mol).</p>
)";

QString row(const QString& keys, const QString& what)
{
    return QStringLiteral("<tr><td style=\"padding-right:16px\"><b>%1</b></td><td>%2</td></tr>")
        .arg(keys.toHtmlEscaped(), what.toHtmlEscaped());
}

QString keyText(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText);
}

// The menu path of every action under menu that has a shortcut.
void menuShortcuts(const QMenu& menu, const QString& path, QString& rows)
{
    for (QAction* action : menu.actions()) {
        const QString name = path + QStringLiteral(" > ") + action->text().remove(QLatin1Char('&'));
        if (action->menu())
            menuShortcuts(*action->menu(), name, rows);
        else if (!action->shortcut().isEmpty())
            rows += row(keyText(action->shortcut()), name);
    }
}

} // namespace

HelpWindow::HelpWindow(const QString& title, QWidget* parent) : QDialog(parent), m_text(new QTextBrowser(this))
{
    setWindowTitle(title);
    setModal(false);
    m_text->setObjectName(QStringLiteral("HelpText"));
    m_text->setAccessibleName(title);
    m_text->setOpenExternalLinks(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(560, 520);
}

void HelpWindow::setHtml(const QString& html)
{
    m_text->setHtml(html);
    m_text->moveCursor(QTextCursor::Start);
}

QString HelpWindow::plainText() const
{
    return m_text->toPlainText();
}

QString helpHtml()
{
    return QString::fromUtf8(kHelp);
}

QString shortcutsHtml(const QMainWindow& window)
{
    QString main;
    main += row(QStringLiteral("Tab, Shift+Tab"), QStringLiteral("Next or previous control; each table is one stop"));
    main += row(QStringLiteral("Arrow keys"),
                QStringLiteral("Choose a source under Data; move between the cells of a table"));
    main += row(QStringLiteral("Shift+arrow keys"), QStringLiteral("Widen the selection in a table"));
    main += row(keyText(QKeySequence::Copy),
                QStringLiteral("In a table: copy the selected cells with their headings, as Copy to Clipboard"));
    main += row(QStringLiteral("Space"), QStringLiteral("Press the button or tick the check box that has the focus"));
    for (const QShortcut* s : window.findChildren<QShortcut*>())
        if (!s->key().isEmpty() && !s->whatsThis().isEmpty())
            main += row(keyText(s->key()), s->whatsThis());
    for (QAction* action : window.menuBar()->actions())
        if (action->menu())
            menuShortcuts(*action->menu(), action->text().remove(QLatin1Char('&')), main);

    QString plot;
    plot += row(QStringLiteral("Enter"), QStringLiteral("In Evec Max or Evec Amplitude: RePlot"));
    plot += row(QStringLiteral("Space"), QStringLiteral("On Export...: open Copy Image and Save Image..."));

    QString others;
    others += row(QStringLiteral("Esc"), QStringLiteral("Close a help window or a menu; cancel a file dialog"));
    others += row(QStringLiteral("Enter"), QStringLiteral("OK in a message box"));

    auto table = [](const QString& heading, const QString& rows) {
        return QStringLiteral("<h4>%1</h4><table>%2</table>").arg(heading, rows);
    };
    return QStringLiteral("<h3>Keyboard shortcuts</h3>") + table(QStringLiteral("Main window"), main) +
           table(QStringLiteral("Plot window"), plot) + table(QStringLiteral("Help windows, menus and dialogs"), others);
}

void addHelpEntries(QMainWindow& window, QMenu& help)
{
    QAction* contents = help.addAction(QStringLiteral("Quorin Help"));
    contents->setObjectName(QStringLiteral("MenuHelp"));
    contents->setShortcut(QKeySequence::HelpContents);
    // F1 opens the help from the plot and thermodynamics windows as well.
    contents->setShortcutContext(Qt::ApplicationShortcut);
    QAction* keys = help.addAction(QStringLiteral("Keyboard Shortcuts"));
    keys->setObjectName(QStringLiteral("MenuShortcuts"));

    QMainWindow* owner = &window;
    QObject::connect(contents, &QAction::triggered, owner, [owner] {
        auto* w = owner->findChild<HelpWindow*>(QStringLiteral("HelpWindow"));
        if (!w) {
            w = new HelpWindow(QStringLiteral("Quorin Help"), owner);
            w->setObjectName(QStringLiteral("HelpWindow"));
            w->setHtml(helpHtml());
        }
        w->show();
        w->raise();
        w->activateWindow();
    });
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
}

} // namespace quorin
