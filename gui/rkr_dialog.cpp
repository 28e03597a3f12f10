/*
 * Turns molecular constants typed in or loaded from a file into an RKR potential curve, draws it
 * with a report, and on OK hands its points and mass to the caller. Each way in ends in compute():
 * the Compute button, load() and accept() all have the fields read anew by readFields(), which
 * writes them as JSON text and lets the constants-file parser judge them. The result is kept in
 * m_curve and m_curveMass, and the view gets a copy of the curve. Errors are shown through the
 * services object, which must outlive the dialog.
 */
#include "gui/rkr_dialog.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/core/guarded.h"
#include "gui/core/services.h"
#include "text/constants_file.h"
#include "text/number_text.h"

namespace quorin {

namespace {

constexpr const char* kTitle = "RKR";

// Rows of the constants table: term constants or the Dunham coefficients they stand for.
constexpr const char* kTermRows[] = {"we", "wexe", "weye", "weze", "Be", "alphae", "gammae"};
// Both lists need seven names in matching order, as setMode() picks them by row. The names shown
// also serve as JSON keys in readFields(), so their spelling must be one the parser knows.
constexpr const char* kDunhamRows[] = {"Y10", "Y20", "Y30", "Y40", "Y01", "Y11", "Y21"};

} // namespace

RkrCurveView::RkrCurveView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RkrCurve"));
    setMinimumSize(320, 220);
}

// Takes a copy, so the caller's curve may change or go away afterwards. A null pointer clears the
// view back to its prompt.
void RkrCurveView::setCurve(const RkrCurve* curve)
{
    if (curve)
        m_curve = *curve;
    else
        m_curve.reset();
    update();
}

void RkrCurveView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    // The wider margins on the left and below leave room for the axis numbers and titles.
    const QRectF frame = QRectF(rect()).adjusted(56, 12, -12, -32);
    p.drawRect(frame);
    if (!m_curve) {
        p.drawText(frame, Qt::AlignCenter, QStringLiteral("Compute draws the curve"));
        return;
    }
    const std::vector<double>& x = m_curve->points.x;
    const std::vector<double>& V = m_curve->points.V;
    // The axis ends are the first and last entries, so points must run in rising x and turning
    // points in rising energy, and neither list may be empty.
    const double x0 = x.front(), x1 = x.back();
    const double v0 = m_curve->turning.front().energy;
    const double top = m_curve->turning.back().energy;
    // A quarter more height than the levels need, so the highest one sits at 80 % of the frame.
    // With levels from 1000 to 9000 the axis ends at 11000.
    const double v1 = v0 + 1.25 * (top - v0);
    auto at = [&](double xv, double vv) {
        const double px = frame.left() + (xv - x0) / (x1 - x0) * frame.width();
        // The inner wall can rise far above the top level; energies beyond the axis are drawn
        // along the frame's edge. Widget y grows downwards, hence the subtraction from the bottom
        // below.
        const double clamped = std::clamp(vv, v0, v1);
        return QPointF(px, frame.bottom() - (clamped - v0) / (v1 - v0) * frame.height());
    };
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(frame);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    // Only every fifth level gets a line, at entries 0, 5, 10 and so on, while each turning point
    // gets its dot further down.
    for (std::size_t i = 0; i < m_curve->turning.size(); i += 5) {
        const RkrTurningPoint& t = m_curve->turning[i];
        p.drawLine(at(t.inner, t.energy), at(t.outer, t.energy));
    }
    QPainterPath path(at(x[0], V[0]));
    for (std::size_t i = 1; i < x.size(); ++i)
        path.lineTo(at(x[i], V[i]));
    p.setPen(QPen(Qt::blue, 1.5));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    for (const RkrTurningPoint& t : m_curve->turning) {
        p.drawEllipse(at(t.inner, t.energy), 2.5, 2.5);
        p.drawEllipse(at(t.outer, t.energy), 2.5, 2.5);
    }
    // The labels lie outside the frame and would be cut off by the clip set for the curve.
    p.setClipping(false);
    p.setPen(Qt::black);
    p.drawText(QRectF(frame.left(), frame.bottom() + 4, frame.width(), 24), Qt::AlignLeft,
               QString::number(x0, 'f', 3));
    p.drawText(QRectF(frame.left(), frame.bottom() + 4, frame.width(), 24), Qt::AlignRight,
               QString::number(x1, 'f', 3));
    p.drawText(QRectF(frame.left(), frame.bottom() + 4, frame.width(), 24), Qt::AlignHCenter,
               QStringLiteral("r (A); dots: turning points"));
    p.drawText(QRectF(0, frame.top() - 2, frame.left() - 4, 16), Qt::AlignRight, QString::number(v1, 'f', 0));
    p.drawText(QRectF(0, frame.bottom() - 14, frame.left() - 4, 16), Qt::AlignRight, QString::number(v0, 'f', 0));
    // The title is drawn around a new origin at the middle of the left edge, turned to read
    // upwards; restore() undoes both changes.
    p.save();
    p.translate(14, frame.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-80, -10, 160, 20), Qt::AlignCenter, QStringLiteral("V (cm-1)"));
    p.restore();
}

RkrDialog::RkrDialog(Services& services, std::function<void(const PointList&, double)> usePoints, QWidget* parent)
    : QDialog(parent), m_services(services), m_usePoints(std::move(usePoints))
{
    setObjectName(QStringLiteral("RkrDialog"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setModal(true);

    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("RkrMode"));
    m_mode->addItems({QStringLiteral("Term constants"), QStringLiteral("Dunham coefficients")});
    m_mass = new QLineEdit(this);
    m_mass->setObjectName(QStringLiteral("RkrMass"));
    m_te = new QLineEdit(QStringLiteral("0"), this);
    m_te->setObjectName(QStringLiteral("RkrTe"));
    m_vmax = new QLineEdit(this);
    m_vmax->setObjectName(QStringLiteral("RkrVmax"));
    m_vmax->setPlaceholderText(QStringLiteral("one below dG/dv = 0"));
    m_constants = new QTableWidget(7, 2, this);
    m_constants->setObjectName(QStringLiteral("RkrConstants"));
    m_constants->setHorizontalHeaderLabels({QStringLiteral("Constant"), QStringLiteral("Value (cm-1)")});
    m_constants->verticalHeader()->hide();
    m_constants->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < 7; ++i) {
        auto* name = new QTableWidgetItem();
        // Enabled but not editable: these names become JSON keys, so the user may change only the
        // value column.
        name->setFlags(Qt::ItemIsEnabled);
        m_constants->setItem(i, 0, name);
        m_constants->setItem(i, 1, new QTableWidgetItem());
    }
    // Fills in the names for the combo box's first entry. It needs the items made just above, and
    // the signal that calls it later is not connected yet.
    setMode(0);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Constants"), m_mode);
    form->addRow(QStringLiteral("Mass (amu)"), m_mass);
    form->addRow(QStringLiteral("Te (cm-1)"), m_te);
    form->addRow(QStringLiteral("Highest v"), m_vmax);
    auto* loadButton = new QPushButton(QStringLiteral("Load..."), this);
    loadButton->setObjectName(QStringLiteral("RkrLoad"));
    auto* computeButton = new QPushButton(QStringLiteral("Compute"), this);
    computeButton->setObjectName(QStringLiteral("RkrCompute"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(loadButton);
    buttons->addWidget(computeButton);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(m_constants);
    left->addLayout(buttons);
    auto* help = new QLabel(QStringLiteral("B(v) must be the molecule's own: a Pekeris Be and alphae alone do not "
                                           "give a Morse curve's turning points."),
                            this);
    help->setWordWrap(true);
    left->addWidget(help);

    m_view = new RkrCurveView(this);
    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("RkrReport"));
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_report->setFont(QFont(QStringLiteral("Monospace")));
    auto* right = new QVBoxLayout;
    right->addWidget(m_view, 3);
    right->addWidget(m_report, 2);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("RkrOk"));
    auto* top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addLayout(right, 3);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(box);
    resize(960, 560);

    connect(m_mode, &QComboBox::currentIndexChanged, this, [this](int mode) { setMode(mode); });
    connect(computeButton, &QPushButton::clicked, this, [this] { guarded(m_services, [this] { compute(); }); });
    connect(loadButton, &QPushButton::clicked, this, [this] {
        guarded(m_services, [this] {
            const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load Constants"), QString(),
                                                              QStringLiteral("Constants (*.json);;All files (*)"));
            if (!path.isEmpty())
                load(path);
        });
    });
    // Goes to the dialog's own accept(), which computes again and may refuse to close, so the
    // button box is not tied to QDialog::accept().
    connect(box, &QDialogButtonBox::accepted, this, [this] { guarded(m_services, [this] { accept(); }); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Changes the names only. Values already typed stay in their rows unconverted: a number beside
// wexe then stands beside Y20.
void RkrDialog::setMode(int mode)
{
    for (int i = 0; i < 7; ++i)
        m_constants->item(i, 0)->setText(QString::fromLatin1(mode == 0 ? kTermRows[i] : kDunhamRows[i]));
}

std::optional<RkrConstants> RkrDialog::readFields()
{
    // The fields as a constants file, so that the file's rules and sentences apply.
    auto field = [this](const QString& name, const QString& text) -> std::optional<std::string> {
        const std::optional<double> v = strictNumber(text.toStdString());
        if (!v) {
            m_services.message(kTitle, name.toStdString() + ": '" + text.toStdString() + "' is not a number");
            return std::nullopt;
        }
        // Returns the text as typed, not the number, so the parser sees the user's own digits.
        return text.trimmed().toStdString();
    };
    const auto mass = field(QStringLiteral("Mass"), m_mass->text());
    // An empty Te counts as 0, whereas an empty mass is reported as an error.
    const auto te = field(QStringLiteral("Te"), m_te->text().trimmed().isEmpty() ? QStringLiteral("0") : m_te->text());
    if (!mass || !te)
        return std::nullopt;
    std::string json = "{\"mass\": " + *mass + ", \"Te\": " + *te;
    // An empty field leaves the key out, so that vmax stays unset and the default is used.
    if (!m_vmax->text().trimmed().isEmpty()) {
        const auto vmax = field(QStringLiteral("Highest v"), m_vmax->text());
        if (!vmax)
            return std::nullopt;
        json += ", \"vmax\": " + *vmax;
    }
    json += m_mode->currentIndex() == 0 ? ", \"terms\": {" : ", \"dunham\": {";
    bool first = true;
    // Empty rows are left out as well. Mass 0.98, an empty Te, we 2990 and Be 10.59 give {"mass":
    // 0.98, "Te": 0, "terms": {"we": 2990, "Be": 10.59}}.
    for (int i = 0; i < 7; ++i) {
        const QString text = m_constants->item(i, 1)->text().trimmed();
        if (text.isEmpty())
            continue;
        const auto v = field(m_constants->item(i, 0)->text(), text);
        if (!v)
            return std::nullopt;
        json += (first ? "\"" : ", \"") + m_constants->item(i, 0)->text().toStdString() + "\": " + *v;
        first = false;
    }
    // Closes the inner object and the outer one.
    json += "}}";
    std::string error;
    std::optional<RkrConstants> c = parseConstantsFile(json, error);
    if (!c)
        m_services.message(kTitle, error);
    return c;
}

// Returns false once a message has been shown. A failure returns before m_curve is assigned, so
// the last good curve, its mass, the drawing and the report all stay.
bool RkrDialog::compute()
{
    const std::optional<RkrConstants> c = readFields();
    if (!c)
        return false;
    const RkrOutcome out = rkr(*c);
    if (const RkrError* e = std::get_if<RkrError>(&out)) {
        m_services.message(kTitle, rkrErrorText(*e));
        return false;
    }
    m_curve = std::get<RkrCurve>(out);
    // Kept with the curve, as the mass field may be edited before the points are handed over.
    m_curveMass = c->mass;
    const auto check = rkrCheck(*m_curve, *c, 600);
    // Null when the check ended in its other result; the report is then written without check
    // figures.
    const RkrCheck* k = std::get_if<RkrCheck>(&check);
    m_report->setPlainText(QString::fromStdString(rkrReportText(*m_curve, k)));
    m_view->setCurve(&*m_curve);
    return true;
}

bool RkrDialog::load(const QString& path)
{
    std::string error;
    // Read in full before any field is set, so a bad file leaves the dialog as it was.
    const std::optional<RkrConstants> c = readConstantsFile(path.toStdString(), error);
    if (!c) {
        m_services.message(kTitle, error);
        return false;
    }
    // Shown as term constants when the file's polynomials fit the table's rows, else as Dunham.
    m_mass->setText(QString::fromStdString(numberText(c->mass)));
    m_te->setText(QString::fromStdString(numberText(c->Te)));
    m_vmax->setText(c->vmax ? QString::fromStdString(numberText(*c->vmax)) : QString());
    // Index 1 names the rows as Dunham coefficients, to match the values below: G[1] to G[4] go
    // beside Y10 to Y40 and B[0] to B[2] beside Y01 to Y21.
    m_mode->setCurrentIndex(1);
    // Either polynomial may be shorter than the table; a coefficient it lacks counts as 0.
    const double values[7] = {c->G.size() > 1 ? c->G[1] : 0, c->G.size() > 2 ? c->G[2] : 0,
                              c->G.size() > 3 ? c->G[3] : 0, c->G.size() > 4 ? c->G[4] : 0,
                              !c->B.empty() ? c->B[0] : 0,  c->B.size() > 1 ? c->B[1] : 0,
                              c->B.size() > 2 ? c->B[2] : 0};
    for (int i = 0; i < 7; ++i)
        m_constants->item(i, 1)->setText(values[i] != 0 ? QString::fromStdString(numberText(values[i])) : QString());
    // Computes from the fields just filled, not from c, so the curve matches what the dialog
    // shows. If this fails, the loaded values stay in place for editing.
    return compute();
}

void RkrDialog::accept()
{
    // The curve of the fields as they are now.
    if (!compute())
        return;
    const std::size_t n = m_curve->points.x.size();
    // Exactly 711 points still pass. On a longer curve the dialog stays open, so the fields can be
    // changed.
    if (n > 711) {
        m_services.message(kTitle, "The curve has " + std::to_string(n) +
                                       " points; the window reads at most 711. Use quorin-cli rkr for more.");
        return;
    }
    PointList list;
    list.resize(static_cast<int>(n));
    // PointList counts from 1, so curve point 0 goes to entry 1 and the last one to entry n.
    for (std::size_t i = 0; i < n; ++i) {
        list.xa[i + 1] = m_curve->points.x[i];
        list.ya[i + 1] = m_curve->points.V[i];
    }
    // The points are handed over before the dialog closes; an empty callback is allowed.
    if (m_usePoints)
        m_usePoints(list, m_curveMass);
    // The class name is needed, as a plain accept() would call this method again without end.
    QDialog::accept();
}

} // namespace quorin
