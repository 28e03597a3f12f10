#include "gui/plot_window.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <exception>

#include "gui/twips.h"

namespace quorin {

namespace {

constexpr double kTwipsPerInch = 1440;

QLabel* addLabel(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromUtf8(name));
    placeTwips(label, x, y, w, h);
    // Faces wider than the one the layout was drawn for would clip the caption.
    if (label->sizeHint().width() > label->width())
        label->resize(label->sizeHint().width(), label->height());
    return label;
}

QLineEdit* addField(QWidget* parent, QLabel* label, const char* name, const char* text, int x, int y, int w, int h)
{
    auto* field = new QLineEdit(QString::fromUtf8(text), parent);
    field->setObjectName(QString::fromUtf8(name));
    field->setAccessibleName(label->text());
    label->setBuddy(field);
    placeTwips(field, x, y, w, h);
    return field;
}

bool finite(const PlotPrimitive& p)
{
    return std::isfinite(p.x1) && std::isfinite(p.y1) && std::isfinite(p.x2) && std::isfinite(p.y2) &&
           std::isfinite(p.r);
}

} // namespace

PlotWindow::PlotWindow(SolverState& state, std::function<bool()> fileSourceSelected, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_fileSourceSelected(std::move(fileSourceSelected))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Quorin PLOT"));
    // The client area takes the window's size in twips; a window manager adds its frame.
    move(twipsToPixels(this, 2532), twipsToPixels(this, 3636));
    resize(twipsToPixels(this, 6864), twipsToPixels(this, 6120));
    setAutoFillBackground(true);
    // The layout is drawn for an 8-point sans-serif face, as in the main window.
    QFont face = font();
    face.setPointSizeF(8);
    setFont(face);

    QLabel* label1 = addLabel(this, "Label1", "Energy Max", 120, 0, 1212, 252);
    m_energyMax = addField(this, label1, "Text1", "10000", 120, 240, 972, 288);
    QLabel* label2 = addLabel(this, "Label2", "Evec Max", 1320, 0, 972, 252);
    m_levels = addField(this, label2, "Text2", "15", 1320, 240, 732, 288);
    QLabel* label3 = addLabel(this, "Label3", "Evec Amplitude", 1320, 600, 1212, 252);
    m_amplitude = addField(this, label3, "Text3", "2000", 1320, 840, 732, 288);

    auto* replot = new QPushButton(QStringLiteral("RePlot"), this);
    replot->setObjectName(QStringLiteral("Command1"));
    placeTwips(replot, 2760, 120, 1212, 372);
    connect(replot, &QPushButton::clicked, this, [this] {
        // No exception may leave a slot; running out of memory is the only one plot() can meet.
        try {
            plot();
        } catch (const std::exception& e) {
            QMessageBox::warning(this, QStringLiteral("ERROR"), QString::fromUtf8(e.what()));
        }
    });

    m_eigenvectors = new QCheckBox(QStringLiteral("Display Eigenvectors"), this);
    m_eigenvectors->setObjectName(QStringLiteral("Check1"));
    placeTwips(m_eigenvectors, 4200, 240, 2052, 252);
}

QColor PlotWindow::paletteColour(int paletteIndex)
{
    // The upper half of the standard 16-colour palette.
    static const QColor upper[8] = {
        QColor(128, 128, 128), QColor(0, 0, 255),   QColor(0, 255, 0),   QColor(0, 255, 255),
        QColor(255, 0, 0),     QColor(255, 0, 255), QColor(255, 255, 0), QColor(255, 255, 255),
    };
    if (paletteIndex >= 8 && paletteIndex <= 15)
        return upper[paletteIndex - 8];
    return QColor(0, 0, 0);
}

void PlotWindow::plot()
{
    show();

    m_drawing.setSize(width() * kTwipsPerInch / logicalDpiX(), height() * kTwipsPerInch / logicalDpiY());
    PlotFields fields;
    fields.energyMax = m_energyMax->text().toStdString();
    fields.levels = m_levels->text().toStdString();
    fields.amplitude = m_amplitude->text().toStdString();
    fields.eigenvectors = m_eigenvectors->isChecked();

    quorin::plot(m_state, fields, m_drawing, m_fileSourceSelected && m_fileSourceSelected());

    m_energyMax->setText(QString::fromStdString(fields.energyMax));
    m_levels->setText(QString::fromStdString(fields.levels));
    m_amplitude->setText(QString::fromStdString(fields.amplitude));
    update();
}

void PlotWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Whole pixels in pure palette colours, as the picture always looked.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(logicalDpiX() / kTwipsPerInch, logicalDpiY() / kTwipsPerInch);

    QPen pen;
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter.setBrush(Qt::NoBrush);
    for (const PlotPrimitive& p : m_drawing.primitives()) {
        // A degenerate run (zero range, empty energy range) maps to infinities: nothing to draw.
        if (!finite(p))
            continue;
        pen.setColor(paletteColour(p.paletteIndex));
        painter.setPen(pen);
        if (p.kind == PlotPrimitive::Kind::Line)
            painter.drawLine(QPointF(p.x1, p.y1), QPointF(p.x2, p.y2));
        else
            painter.drawEllipse(QPointF(p.x1, p.y1), p.r, p.r);
    }
}

} // namespace quorin
