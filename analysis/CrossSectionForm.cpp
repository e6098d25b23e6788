/*
 * Builds the "Crosssection" window: a picture area beside a right panel holding a copy button and
 * five exclusive vertical-scale buttons, plus a context menu for copying. Every draw passes the
 * model, a style and the picture area's size to DrawCrossSectionPicture. The result is kept in
 * CrossSectionBitmap, while Shown is what gets painted. A mouse move resets Shown to that bitmap
 * and lays a cross-hair at a snapped pixel. Resizing the area redraws it, and copying redraws in
 * fixed colours.
 */
#include "analysis/CrossSectionForm.h"

#include "common/Canvas.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The picture area: shows the form's current image and reports mouse moves.
class TCrossSectionImage : public QWidget {
public:
    // Form is held by reference; the widget is a Qt child of PanelMain, so it is destroyed along
    // with the form.
    explicit TCrossSectionImage(TCrossSectionForm& form, QWidget* parent) : QWidget(parent), Form(form)
    {
        // Without tracking, Qt would deliver mouse moves only while a button is held, so the
        // cross-hair would not follow the pointer.
        setMouseTracking(true);
        // Makes a right click emit customContextMenuRequested, which the constructor connects to
        // PopupMenu1.
        setContextMenuPolicy(Qt::CustomContextMenu);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Shown stays null until the first draw or CanvasClear, and nothing is painted until then.
        if (!Form.Shown.isNull())
            painter.drawImage(0, 0, Form.Shown);
    }
    void mouseMoveEvent(QMouseEvent* event) override { Form.CrossSectionImageMouseMove(event->position().toPoint()); }
    // PanelMainResize: the picture follows the panel's size.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The picture is laid out for the area's current size, so any change in size needs a full
        // redraw.
        Form.DrawCrossSection();
    }

private:
    TCrossSectionForm& Form;
};

} // namespace

TCrossSectionForm::TCrossSectionForm(TMainFormData& data, QWidget* parent) : QWidget(parent, Qt::Window), Data(data)
{
    setWindowTitle(QStringLiteral("Crosssection"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelMain = new QWidget(this);
    PanelMain->setFocusPolicy(Qt::StrongFocus);
    auto* panelLayout = new QVBoxLayout(PanelMain);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    CrossSectionImage = new TCrossSectionImage(*this, PanelMain);
    panelLayout->addWidget(CrossSectionImage);
    layout->addWidget(PanelMain, 1);

    PaneRight = new QWidget(this);
    PaneRight->setFixedWidth(40);
    auto* right = new QVBoxLayout(PaneRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    const auto button = [this, right](const QString& caption) {
        auto* b = new QToolButton(PaneRight);
        b->setText(caption);
        b->setAutoRaise(true);
        b->setFixedSize(40, 40);
        right->addWidget(b);
        return b;
    };
    SpeedButton6 = button(QStringLiteral("C"));
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // Each entry pairs with the SpeedButtons slot of the same index; there are five of each.
    const int factors[] = {1, 2, 3, 5, 10};
    for (size_t i = 0; i < SpeedButtons.size(); ++i) {
        QToolButton* b = button(QString::number(factors[i]));
        b->setCheckable(true);
        group->addButton(b);
        const int factor = factors[i];
        connect(b, &QToolButton::clicked, this, [this, factor] { SetDisplayYScale(factor); });
        SpeedButtons[i] = b;
    }
    // Index 1 is factor 2, which matches the default value of DisplayYScale.
    SpeedButtons[1]->setChecked(true);
    right->addStretch(1);
    layout->addWidget(PaneRight);

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("Copy Bitmap to Clipboard")), &QAction::triggered, this, [this] { N1Click(); });
    connect(PopupMenu1->addAction(QStringLiteral("Copy Crosspoint parameter")), &QAction::triggered, this, [this] { N2Click(); });
    connect(CrossSectionImage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(CrossSectionImage->mapToGlobal(at)); });

    resize(784, 362);
}

TCrossSectionColors TCrossSectionForm::CurrentColors() const { return {Data.BackGroundColor, Data.TextColor, Data.CrossCursorColor}; }

TCrossSectionStyle TCrossSectionForm::Style(const TCrossSectionColors& colors) const
{
    return {&Data.Layers, &Data.ProcessOrder, DisplayYScale, colors};
}

void TCrossSectionForm::SetCrossSection(const TCrossSectionModel& model)
{
    Model = model;
    // Clearing Drawn first means that if the new model cannot be drawn, the mouse stays ignored.
    Drawn = false;
    DrawCrossSection();
}

void TCrossSectionForm::CanvasClear()
{
    const QSize size = CrossSectionImage->size();
    CrossSectionBitmap = QImage(size, QImage::Format_RGB32);
    CrossSectionBitmap.fill(TColorToQColor(Data.BackGroundColor));
    Shown = CrossSectionBitmap;
    CrossSectionImage->update();
}

void TCrossSectionForm::DrawCrossSection()
{
    const TCrossSectionPicture picture = DrawCrossSectionPicture(Model, Style(CurrentColors()), CrossSectionImage->size());
    // When nothing is drawn, the previous image, margins and fit are left in place.
    if (!picture.Drawn)
        return;
    Margins = picture.Margins;
    Fit = picture.Fit;
    DisplayZoomRatio = Fit.Ratio;
    CrossSectionBitmap = picture.Image;
    Shown = CrossSectionBitmap;
    // The cross-hair is only enabled when the fit is valid.
    Drawn = Fit.Valid;
    CrossSectionImage->update();
}

void TCrossSectionForm::SetDisplayYScale(int factor)
{
    DisplayYScale = factor;
    DrawCrossSection();
}

void TCrossSectionForm::DrawCrossCursor(QPoint p)
{
    const int w = Shown.width(), h = Shown.height();
    if (!CrossCursorVisible(p, w, h))
        return;
    // The cross-hair is drawn on a copy of Shown, so CrossSectionBitmap keeps the clean picture.
    TCanvas canvas(w, h);
    canvas.Draw(0, 0, Shown);
    canvas.Pen = {Data.CrossCursorColor, TPenStyle::Solid, 1, TPenMode::Copy};
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.MoveTo(0, p.y());
    canvas.LineTo(w, p.y());
    canvas.MoveTo(p.x(), 0);
    canvas.LineTo(p.x(), h);
    // copy() detaches the image from the canvas, which goes out of scope at the end of the method.
    Shown = canvas.Image().copy();
    CrossSectionImage->update();
}

void TCrossSectionForm::CrossSectionImageMouseMove(QPoint pixel)
{
    PanelMain->setFocus();
    // Mouse moves are ignored until a picture with a valid fit is shown.
    if (!Drawn || !Fit.Valid)
        return;
    const double unitSecond = Data.GDS2Stream[0].GDSHeader.UnitSecond;
    // The pointer is snapped using the first stream's units, the snap grid and the current
    // vertical scale.
    const QPoint at = CrossSectionCursorPixel(Fit, Margins, CrossSectionBitmap.height(), pixel, unitSecond, Data.SnapGrid, DisplayYScale);
    // Restoring the clean bitmap erases the last cross-hair; if the new point is not visible, the
    // picture is shown with no cross-hair.
    Shown = CrossSectionBitmap;
    CrossSectionImage->update();
    DrawCrossCursor(at);
}

QImage TCrossSectionForm::CopyPicture() const
{
    // Slots follow CurrentColors: background white, text black, cross-hair grey.
    const TCrossSectionColors copy{0xFFFFFF, 0x000000, 0x808080};
    // The picture is redrawn at the area's size, so the image may be null when nothing can be
    // drawn.
    return DrawCrossSectionPicture(Model, Style(copy), CrossSectionImage->size()).Image;
}

QString TCrossSectionForm::CopyText() const { return CrossElementText(Model.CrossElementList); }

void TCrossSectionForm::N1Click()
{
    const QImage picture = CopyPicture();
    // A null picture is never put on the clipboard.
    if (!picture.isNull())
        QApplication::clipboard()->setImage(picture);
}

void TCrossSectionForm::SpeedButton6Click() { N1Click(); }

void TCrossSectionForm::N2Click() { QApplication::clipboard()->setText(CopyText()); }
