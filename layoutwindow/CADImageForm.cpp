#include "layoutwindow/CADImageForm.h"

#include "layoutwindow/RulerLayout.h"

#include <QCursor>
#include <QGridLayout>
#include <QMetaObject>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// The client panel: paints the window's picture and keeps an empty picture at its own size.
class TCADImagePanel : public QWidget {
public:
    explicit TCADImagePanel(TCADImageForm& form) : QWidget(&form), Form_(form) { setMinimumSize(1, 1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, Form_.CADImage.Image());
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (Form_.StructureIndex < 0)
            Form_.CanvasClear();
    }

private:
    TCADImageForm& Form_;
};

// A fixed-ruler strip: paints the ruler picture it is given, drawn by the window's composition.
class TRulerPanel : public QWidget {
public:
    TRulerPanel(QWidget* parent, const TCanvas& picture) : QWidget(parent), Picture_(picture) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        painter.drawImage(0, 0, Picture_.Image());
    }

private:
    const TCanvas& Picture_;
};

}  // namespace

TCADImageForm::TCADImageForm(TCADImageHost& host, int imageIndex, QWidget* parent) : QWidget(parent), Host_(host)
{
    ImageIndex = imageIndex;
    DataIndex = imageIndex == 1 ? 1 : 0;
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelMainCilent = new TCADImagePanel(*this);
    ScrollBarCADImageH = new QScrollBar(Qt::Horizontal, this);
    ScrollBarCADImageV = new QScrollBar(Qt::Vertical, this);
    // The top ruler runs across the corner above the left ruler; both stay hidden until the main
    // window shows them.
    PanelTopRuler = new TRulerPanel(this, ImageTopRuler);
    PanelLeftRuler = new TRulerPanel(this, ImageLeftRuler);
    PanelTopRuler->setFixedHeight(FixRulerStripSize);
    PanelLeftRuler->setFixedWidth(FixRulerStripSize);
    PanelTopRuler->hide();
    PanelLeftRuler->hide();
    layout->addWidget(PanelTopRuler, 0, 0, 1, 2);
    layout->addWidget(PanelLeftRuler, 1, 0);
    layout->addWidget(PanelMainCilent, 1, 1);
    layout->addWidget(ScrollBarCADImageV, 1, 2);
    layout->addWidget(ScrollBarCADImageH, 2, 1);
    // All room beyond the strips and the bars goes to the picture, with the strips shown or not.
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    for (QScrollBar* bar : {ScrollBarCADImageH, ScrollBarCADImageV}) {
        bar->setSingleStep(100);
        ApplyScrollBar(bar, TScrollBarSetting{});
        // A click beside the thumb moves by 200, whatever the thumb's size.
        connect(bar, &QScrollBar::actionTriggered, this, [bar](int action) {
            if (action == QAbstractSlider::SliderPageStepAdd)
                bar->setSliderPosition(bar->value() + 200);
            else if (action == QAbstractSlider::SliderPageStepSub)
                bar->setSliderPosition(bar->value() - 200);
        });
    }
    // One redraw 100 ms after a settings change, once the dialog that made it has closed.
    TimerCADImageDraw = new QTimer(this);
    TimerCADImageDraw->setSingleShot(true);
    TimerCADImageDraw->setInterval(100);
    connect(TimerCADImageDraw, &QTimer::timeout, this, [this] {
        if (StructureIndex >= 0)
            DrawStructure(StructureIndex);
    });
    connect(ScrollBarCADImageH, &QScrollBar::valueChanged, this, [this](int) { ScrollBarCADImageHChange(); });
    connect(ScrollBarCADImageV, &QScrollBar::valueChanged, this, [this](int) { ScrollBarCADImageVChange(); });
    BuildInteraction();
    // The menu of a double-click takes the mouse from the press that opened it, so that press ends
    // as the menu closes: a button down now belongs to a press on the menu or beside it. A chosen
    // entry is triggered right after the menu hides and draws the structure stepped into; the
    // shown one is redrawn (without the solid layer) only when nothing else has been drawn by then.
    connect(PopupMenu_StructuresUnderCursor, &QMenu::aboutToHide, this, [this] {
        if (!EndPressReleasedElsewhere(false, false))
            return;
        SolidLayerRedrawOwed_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (SolidLayerRedrawOwed_)
                    DrawStructure(StructureIndex);
            },
            Qt::QueuedConnection);
    });
    CanvasClear();
}

void TCADImageForm::ShowFixRulerPanels(bool shown)
{
    PanelTopRuler->setVisible(shown);
    PanelLeftRuler->setVisible(shown);
}

TCADImageForm* TCADImageForm::Partner()
{
    if (Host_.MainFormData().IsSingleImage || SnapshotMode || (ImageIndex != 0 && ImageIndex != 1))
        return nullptr;
    return Host_.CADImageForm(1 - ImageIndex);
}

void TCADImageForm::CanvasClear()
{
    TLayoutImage::CanvasClear(PanelMainCilent->width(), PanelMainCilent->height(), Host_.MainFormData().BackGroundColor);
    PanelMainCilent->update();
}

void TCADImageForm::RedrawCentre(int32_t structureIndex)
{
    TMainFormData& data = Host_.MainFormData();
    const TLayerTable& layers = Host_.Layers();
    DrawStructureBitmapInit(structureIndex, data, layers, [&] {
        TCADImageForm* partner = Partner();
        if (partner != nullptr && partner->StructureIndex >= 0 && Host_.StructureListRowCount(partner->DataIndex) > 0) {
            partner->View.DisplayPointMin = View.DisplayPointMin;
            partner->View.DisplayPointMax = View.DisplayPointMax;
        }
    });
    LastContext_ = MakeRenderContext(structureIndex, data, layers);
    if (IsDrawable(LastContext_.Structure(), layers))
        DrawStructureBitmapByLayer(LastContext_, false);
    DrawStructureToCanvas(structureIndex);
}

void TCADImageForm::DrawStructure(int32_t structureIndex)
{
    // The redraw pumps no input, so nothing can start another redraw, an open or a drop while it
    // runs; a redraw asked for from inside one (a host callback) is ignored.
    if (Drawing_)
        return;
    Drawing_ = true;
    SolidLayerRedrawOwed_ = false;
    CanvasClear();
    StructureIndex = structureIndex;
    if (structureIndex < 0) {
        Drawing_ = false;
        return;
    }
    ImageScrollEnable = false;
    View.PixelShift = {};
    Clock_.start();
    ms = Clock_.msecsSinceReference();
    RedrawCentre(structureIndex);
    Host_.SetStatusText(2, QStringLiteral("Draw: %1mSec").arg(Clock_.elapsed()));
    TCADImageForm* partner = Partner();
    if (partner != nullptr && partner->StructureIndex >= 0)
        partner->RedrawCentre(partner->StructureIndex);
    // The visible pictures are shown before the outer ring is rendered.
    PanelMainCilent->repaint();
    if (partner != nullptr)
        partner->PanelMainCilent->repaint();
    if (Host_.MainFormData().UseOuterImage) {
        if (IsDrawable(LastContext_.Structure(), Host_.Layers()))
            DrawStructureBitmapByLayer(LastContext_, true);
        if (partner != nullptr && partner->StructureIndex >= 0 && IsDrawable(partner->LastContext_.Structure(), Host_.Layers()))
            partner->DrawStructureBitmapByLayer(partner->LastContext_, true);
    }
    TotalShiftX = TotalShiftY = 0.0;
    TotalDrawShiftX = TotalDrawShiftY = 0;
    ImageScrollEnable = true;
    Drawing_ = false;
}

void TCADImageForm::DrawStructureToCanvas(int32_t structureIndex)
{
    TMainFormData& data = Host_.MainFormData();
    if (structureIndex < 0 || !IsDrawable(ShownStructure(data), Host_.Layers())) {
        PanelMainCilent->update();
        return;
    }
    if (ViewInPlaceHierarchy == 0)
        Host_.HideAscendSelectPanel();
    ImageScrollEnable = false;
    ComposeTiles(data);
    SetScrollBars();
    Host_.EnableToolButtonsAfterDraw();
    if (!SnapshotMode)
        Host_.MakeGDSMemoList();
    Host_.UpdateBlinkTimer();
    DrawOverlays(true);
    ImageScrollEnable = true;
    PanelMainCilent->update();
}

void TCADImageForm::CADImageRefresh()
{
    if (StructureIndex < 0)
        return;
    ComposeTiles(Host_.MainFormData());
    if (Host_.IsApplicationActive())
        DrawOverlays(false);
    PanelMainCilent->update();
}

void TCADImageForm::ApplyScrollBar(QScrollBar* bar, const TScrollBarSetting& setting)
{
    bar->setPageStep(std::max(setting.PageSize, 1));
    bar->setRange(ScrollBarMin, std::max(ScrollBarMin, ScrollBarMax - setting.PageSize + 1));
    bar->setValue(setting.Position);
}

void TCADImageForm::SetScrollBars()
{
    const TSTRUCTURE* shown = ShownStructure(Host_.MainFormData());
    if (shown == nullptr)
        return;
    ScrollBarsFromView(View, shown->PointMin, shown->PointMax, HorizontalBar, VerticalBar);
    ApplyScrollBar(ScrollBarCADImageH, HorizontalBar);
    ApplyScrollBar(ScrollBarCADImageV, VerticalBar);
}

void TCADImageForm::ScrollBarCADImageHChange()
{
    const TSTRUCTURE* shown = ShownStructure(Host_.MainFormData());
    if (!ImageScrollEnable || shown == nullptr)
        return;
    HorizontalBar.Position = ScrollBarCADImageH->value();
    ViewFromHorizontalBar(View, shown->PointMin, shown->PointMax, HorizontalBar);
    DrawStructure(StructureIndex);
}

void TCADImageForm::ScrollBarCADImageVChange()
{
    const TSTRUCTURE* shown = ShownStructure(Host_.MainFormData());
    if (!ImageScrollEnable || shown == nullptr)
        return;
    VerticalBar.Position = ScrollBarCADImageV->value();
    ViewFromVerticalBar(View, shown->PointMin, shown->PointMax, VerticalBar);
    DrawStructure(StructureIndex);
}

void TCADImageForm::DrawZoomIn() { DrawZoomAt(PanelMainCilent->mapFromGlobal(QCursor::pos()), true); }

void TCADImageForm::DrawZoomOut() { DrawZoomAt(PanelMainCilent->mapFromGlobal(QCursor::pos()), false); }

void TCADImageForm::DrawZoomAt(QPoint cursorPixel, bool zoomIn)
{
    const TSTRUCTURE* shown = ShownStructure(Host_.MainFormData());
    if (!ImageScrollEnable || shown == nullptr)
        return;
    if (!zoomIn && !ZoomOutAllowed(View, shown->PointMin, shown->PointMax))
        return;
    ZoomStepRectangle(View, {cursorPixel.x(), cursorPixel.y()}, zoomIn);
    DrawStructure(StructureIndex);
}

void TCADImageForm::CADMenu_FittoScreenClick()
{
    const TSTRUCTURE* shown = ShownStructure(Host_.MainFormData());
    if (shown == nullptr)
        return;
    View.DisplayPointMin = shown->PointMin;
    View.DisplayPointMax = shown->PointMax;
    DrawStructure(StructureIndex);
}

void TCADImageForm::ShowViewRectangle(TPoint displayMin, TPoint displayMax)
{
    if (ShownStructure(Host_.MainFormData()) == nullptr)
        return;
    WidenToMinimumView(displayMin, displayMax);
    View.DisplayPointMin = displayMin;
    View.DisplayPointMax = displayMax;
    DrawStructure(StructureIndex);
}

void TCADImageForm::MoveToXY(int32_t x, int32_t y)
{
    if (ShownStructure(Host_.MainFormData()) == nullptr)
        return;
    MoveViewTo(View, x, y);
    DrawStructure(StructureIndex);
}

void TCADImageForm::ShiftImageByWheel(double shiftX, double shiftY)
{
    const TSTRUCTURE* shown = ShownStructure(Host_.MainFormData());
    if (shown == nullptr)
        return;
    ShiftViewByFraction(View, shown->PointMin, shown->PointMax, shiftX, shiftY);
    DrawStructure(StructureIndex);
}
