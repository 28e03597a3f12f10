/*
 * Builds the plot window and keeps the picture it shows. RePlot, or Enter in the level or
 * amplitude field, runs plot(), which sizes the display list in twips, hands the fields' text to
 * quorin::plot() and writes the corrected text back. Painting, copying and saving then work from
 * the stored m_picture without drawing the run again, so switching "Axes" needs just a repaint.
 * The run, the point list and the plotScaled flag live in the WindowState shared with the main
 * window.
 */
#include "gui/plot_window.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <algorithm>
#include <exception>
#include <variant>

#include "gui/twips.h"
#include "text/messages.h"

namespace quorin {

namespace {

// At 96 dpi one pixel is 15 twips, so the bar is 80 pixels high and the minimum width is 424.
constexpr double kTwipsPerInch = 1440;
constexpr int kBarHeight = 1200;     // twips: the fields and buttons above the drawing
constexpr int kMinimumWidth = 6360;  // twips: the bar's controls stay whole
constexpr int kMinimumDrawing = 2400; // twips: the least height left to the drawing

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

// The label must exist first: its caption becomes the field's accessible name, and as its buddy
// the field takes the focus of a shortcut in the caption.
QLineEdit* addField(QWidget* parent, QLabel* label, const char* name, const char* text, int x, int y, int w, int h)
{
    auto* field = new QLineEdit(QString::fromUtf8(text), parent);
    field->setObjectName(QString::fromUtf8(name));
    field->setAccessibleName(label->text());
    label->setBuddy(field);
    placeTwips(field, x, y, w, h);
    return field;
}

// The drawing below the bar: paints through its window, which keeps the picture.
class DrawingArea : public QWidget {
public:
    DrawingArea(std::function<void(QPainter&)> paint, QWidget* parent) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    // Runs on exposure and after update(). The painter lives only for this event, so the callback
    // must not keep a reference to it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

// withSuffix() searches the chosen filter for "*.svg" and "*.pdf", so these patterns and that
// function must change together.
const char* const kImageFilters = "PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)";

// The name as chosen, with the suffix of the chosen filter when it has none of the three.
QString withSuffix(const QString& path, const QString& filter)
{
    if (imageFormatOf(path))
        return path;
    if (filter.contains(QLatin1String("*.svg")))
        return path + QLatin1String(".svg");
    if (filter.contains(QLatin1String("*.pdf")))
        return path + QLatin1String(".pdf");
    // Also the answer for an empty or unknown filter. "run" with the PDF filter becomes "run.pdf",
    // while "run.svg" stays as typed whatever the filter.
    return path + QLatin1String(".png");
}

} // namespace

// The state is held by reference and must outlive the window. Qt::Window keeps this a top-level
// window even when a parent owns it.
PlotWindow::PlotWindow(WindowState& state, std::function<bool()> fileSourceSelected, QWidget* parent,
                       Services* services)
    : QWidget(parent, Qt::Window), m_state(state), m_fileSourceSelected(std::move(fileSourceSelected)),
      m_services(services)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Quorin PLOT"));
    // The client area takes the window's size in twips; a window manager adds its frame.
    move(twipsToPixels(this, 2532), twipsToPixels(this, 3636));
    resize(twipsToPixels(this, 6864), twipsToPixels(this, 6120));
    setMinimumSize(twipsToPixels(this, kMinimumWidth), twipsToPixels(this, kBarHeight + kMinimumDrawing));
    setAutoFillBackground(true);
    // The layout is drawn for an 8-point sans-serif face, as in the main window.
    QFont face = font();
    face.setPointSizeF(8);
    // Set before the children are made, because addLabel() widens a label by its size hint, which
    // depends on the font inherited from here.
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
    auto replotGuarded = [this] {
        // No exception may leave a slot; running out of memory is the only one plot() can meet.
        try {
            plot();
        } catch (const std::exception& e) {
            QMessageBox::warning(this, QStringLiteral("ERROR"), QString::fromUtf8(e.what()));
        }
    };
    connect(replot, &QPushButton::clicked, this, replotGuarded);
    // Enter in a field the drawing reads draws again, as RePlot does.
    connect(m_levels, &QLineEdit::returnPressed, this, replotGuarded);
    connect(m_amplitude, &QLineEdit::returnPressed, this, replotGuarded);

    m_eigenvectors = new QCheckBox(QStringLiteral("Display Eigenvectors"), this);
    m_eigenvectors->setObjectName(QStringLiteral("Check1"));
    placeTwips(m_eigenvectors, 4200, 240, 2052, 252);

    // The figure: frame, ticks and axis titles; unchecked, the classic picture.
    m_axes = new QCheckBox(QStringLiteral("Axes"), this);
    m_axes->setObjectName(QStringLiteral("CheckAxes"));
    m_axes->setChecked(true);
    placeTwips(m_axes, 4200, 840, 1212, 252);

    // Painting asks style(), which reads m_axes, so that check box has to exist before the area
    // can be painted.
    m_canvas = new DrawingArea([this](QPainter& painter) { paintDrawing(painter); }, this);
    m_canvas->setObjectName(QStringLiteral("Drawing"));
    m_canvas->setAccessibleName(QStringLiteral("Plot"));
    connect(m_axes, &QCheckBox::toggled, m_canvas, qOverload<>(&QWidget::update));

    // Copy and save, from the Export button and from the drawing's context menu.
    auto* copy = new QAction(QStringLiteral("Copy Image"), this);
    copy->setObjectName(QStringLiteral("CopyImage"));
    connect(copy, &QAction::triggered, this, [this] { copyImage(); });
    auto* save = new QAction(QStringLiteral("Save Image..."), this);
    save->setObjectName(QStringLiteral("SaveImage"));
    connect(save, &QAction::triggered, this, [this] { chooseFileAndSave(); });
    m_canvas->addAction(copy);
    m_canvas->addAction(save);
    // With this policy Qt builds the context menu from the area's own actions, the same two
    // objects the Export menu holds, so both menus run the same code.
    m_canvas->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_export = new QPushButton(QStringLiteral("Export..."), this);
    m_export->setObjectName(QStringLiteral("ExportButton"));
    placeTwips(m_export, 2760, 756, 1212, 372);
    auto* menu = new QMenu(m_export);
    menu->setObjectName(QStringLiteral("ExportMenu"));
    menu->addAction(copy);
    menu->addAction(save);
    m_export->setMenu(menu);

    // Tab: the fields, RePlot, the check boxes, Export.
    setTabOrder(m_energyMax, m_levels);
    setTabOrder(m_levels, m_amplitude);
    setTabOrder(m_amplitude, replot);
    setTabOrder(replot, m_eigenvectors);
    setTabOrder(m_eigenvectors, m_axes);
    setTabOrder(m_axes, m_export);

    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // writableLocation() may name a folder that does not exist, in which case the save dialog
    // starts in the home folder.
    m_saveFolder = QDir(pictures).exists() ? pictures : QDir::homePath();
    // Needed here because a hidden widget gets its resize event only when shown; until then the
    // area would keep Qt's default geometry.
    placeDrawingArea();
}

QColor PlotWindow::paletteColour(int paletteIndex)
{
    return plotColour(paletteIndex, PlotStyle::Classic);
}

PlotStyle PlotWindow::style() const
{
    return m_axes->isChecked() ? PlotStyle::Figure : PlotStyle::Classic;
}

void PlotWindow::placeDrawingArea()
{
    const int bar = twipsToPixels(this, kBarHeight);
    // The height is held at 0 or more should the window ever be lower than the bar.
    m_canvas->setGeometry(0, bar, width(), std::max(0, height() - bar));
}

void PlotWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDrawingArea();
}

void PlotWindow::plot()
{
    // Comes before the area is measured: showing the window delivers a pending resize event, which
    // sets the area's final geometry.
    show();

    const QSize pixels = m_canvas->size();
    const double dpiX = m_canvas->logicalDpiX();
    const double dpiY = m_canvas->logicalDpiY();
    // 400 pixels at 96 dpi make 6000 twips. Only the size changes here; the recorded primitives
    // stay until quorin::plot() clears them.
    m_picture.list.setSize(pixels.width() * kTwipsPerInch / dpiX, pixels.height() * kTwipsPerInch / dpiY);
    PlotFields fields;
    fields.energyMax = m_energyMax->text().toStdString();
    fields.levels = m_levels->text().toStdString();
    fields.amplitude = m_amplitude->text().toStdString();
    fields.eigenvectors = m_eigenvectors->isChecked();

    // Without a run the fields keep the text as typed and the area is just repainted.
    if (!m_state.result) {
        m_canvas->update();
        return;
    }
    const Result& run = *m_state.result;
    // The callback is tested first because calling an empty std::function throws.
    const bool fileSource = m_fileSourceSelected && m_fileSourceSelected();
    // quorin::plot() clears the surface only when it draws, so a changed count tells a new drawing
    // from a run of no points. In the latter case the old list must keep its old scale and sizes.
    const int clearsBefore = m_picture.list.clears();
    // The qualification is needed: inside the class, plain plot() means the member. plotScaled
    // goes in by reference, so the first drawing of a run sets it and later ones keep the
    // amplitude the user typed.
    const PlotScale scale =
        quorin::plot(run, m_state.plotScaled, fields, m_picture.list, fileSource ? &m_state.points : nullptr);
    if (m_picture.list.clears() != clearsBefore) {
        // A new drawing: keep what its figure needs beside it.
        m_picture.scale = scale;
        m_picture.pixels = pixels;
        m_picture.dpiX = dpiX;
        m_picture.dpiY = dpiY;
        m_picture.angle = isPeriodic(run.problem().potential);
        const auto V = run.V();
        // front() and back() need at least one point. That holds here, since an empty run never
        // clears the surface. Ends at 5000 and 12000 give an edge energy of 12000.
        m_picture.edgeEnergy = std::max(V.front(), V.back());
    }

    // Shows what was really used: a level count of "0" comes back as "1". setText() does not emit
    // returnPressed, so this cannot start another plot.
    m_energyMax->setText(QString::fromStdString(fields.energyMax));
    m_levels->setText(QString::fromStdString(fields.levels));
    m_amplitude->setText(QString::fromStdString(fields.amplitude));
    m_canvas->update();
}

void PlotWindow::paintDrawing(QPainter& painter)
{
    // Passes the area's present size, not the m_picture.pixels kept from the drawing; the two
    // differ once the window has been resized.
    paintPicture(painter, QSizeF(m_canvas->size()), m_picture, style(), m_canvas->palette().color(QPalette::Window),
                 m_canvas->font());
}

QImage PlotWindow::image() const
{
    // The factor 2 turns an area of 400 by 300 pixels into an image of 800 by 600.
    return pictureImage(m_canvas->size(), 2, m_picture, style(), m_canvas->palette().color(QPalette::Window),
                        m_canvas->font());
}

void PlotWindow::copyImage()
{
    QGuiApplication::clipboard()->setImage(image());
}

bool PlotWindow::saveImage(const QString& path)
{
    // Stays empty on success; any text in it is the reason for the failure and leads to the
    // message below.
    QString why;
    if (const std::optional<ImageFormat> format = imageFormatOf(path))
        why = savePicture(path, *format, m_canvas->size(), m_picture, style(),
                          m_canvas->palette().color(QPalette::Window), m_canvas->font());
    else
        why = QStringLiteral("The name must end in .png, .svg or .pdf.");
    if (why.isEmpty())
        return true;

    const std::string text = saveImageErrorText(QDir::toNativeSeparators(path).toStdString(), why.toStdString());
    // The service gets the text with its line ends unchanged, whereas the window's own box turns
    // each "\r\n" into "\n" first.
    if (m_services)
        m_services->message(kSaveImageTitle, text);
    else
        QMessageBox::warning(this, QString::fromUtf8(kSaveImageTitle),
                             QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    return false;
}

void PlotWindow::chooseFileAndSave()
{
    QString filter;
    const QString path =
        QFileDialog::getSaveFileName(this, QString::fromUtf8(kSaveImageTitle),
                                     QDir(m_saveFolder).filePath(QStringLiteral("quorin-plot.png")),
                                     QString::fromUtf8(kImageFilters), &filter);
    // An empty path means the dialog was cancelled; the remembered folder then stays as it was.
    if (path.isEmpty())
        return;
    const QString file = withSuffix(path, filter);
    // Remembered before saving, so the next dialog opens in this folder even if the save fails.
    m_saveFolder = QFileInfo(file).absolutePath();
    saveImage(file);
}

} // namespace quorin
