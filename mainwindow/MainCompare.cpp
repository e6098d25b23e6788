// The main window's compare mode: the switch between one and two layout windows, the compare
// commands, the run of a compare with its progress panel, and the result dialog's opener.
#include "mainwindow/Main.h"

#include "analysis/CompareItemSearch.h"
#include "common/BusyGuard.h"
#include "layoutwindow/CADImageForm.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/CompareProgressPanel.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/StructureListView.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

namespace {

// The result dialog's view of layout windows 0 and 1.
class TMainCompareSearchHost : public QObject, public TCompareSearchHost {
public:
    explicit TMainCompareSearchHost(TMainForm& form) : QObject(&form), Form_(form) {}
    TCompareResultLists* CompareResults(int window) override
    {
        return window == 0 || window == 1 ? Form_.CADImages[static_cast<size_t>(window)] : nullptr;
    }
    void ShowCompareView(int window, TPoint displayMin, TPoint displayMax) override
    {
        if (TCADImageForm* form = Form_.CADImages[static_cast<size_t>(window)])
            form->ShowViewRectangle(displayMin, displayMax);
    }

private:
    TMainForm& Form_;
};

} // namespace

TCompareSearchHost& TMainForm::CompareSearchHost()
{
    if (CompareSearchHost_ == nullptr)
        CompareSearchHost_ = new TMainCompareSearchHost(*this);
    return *CompareSearchHost_;
}

void TMainForm::BuildCompareMenus(QMenu* tool)
{
    Action_CompareWindow = CommandMenuItem(tool, QStringLiteral("Compare Mode(&C)"), TCommand::CompareWindow, true);
    MainMenu_Compare = tool->addMenu(QStringLiteral("Compare Execute(&E)"));
    Action_SimpleCompare = CommandMenuItem(MainMenu_Compare, QStringLiteral("Simple Compare(&S)"), TCommand::SimpleCompare);
    Action_BooleanCompareMin =
        CommandMenuItem(MainMenu_Compare, QStringLiteral("Compare and Boolean [< 1000 diff](&E)"), TCommand::BooleanCompareMin);
    Action_BooleanCompare = CommandMenuItem(MainMenu_Compare, QStringLiteral("Compare and Boolean [no Limit](&B)"), TCommand::BooleanCompare);

    PopupMenu_Compare = new QMenu(this);
    MenuItem_SimpleCompare = PopupMenu_Compare->addAction(QStringLiteral("Simple Compare"), this, [this] { CompareWithMode(0); });
    MenuItem_CompareBooleanMin =
        PopupMenu_Compare->addAction(QStringLiteral("Compare and Boolean [< 1000 diff]"), this, [this] { CompareWithMode(1); });
    // Left open whether this item should run; it runs mode 2 as its action does.
    MenuItem_CompareBoolean = PopupMenu_Compare->addAction(QStringLiteral("Compare and Boolean [no Limit]"), this, [this] { CompareWithMode(2); });
    PopupMenu_Compare->addSeparator();
    PopupMenu_Compare->addAction(QStringLiteral("All Layer Compare"), this, &TMainForm::Action_AllLayerCompareExecute);
    PopupMenu_Compare->addAction(QStringLiteral("All Layer Not Compare"), this, &TMainForm::Action_AllLayerNotCompareExecute);
}

void TMainForm::ConnectCompareButtons()
{
    PanelProgress = new TCompareProgressPanel(this);
    // The window stays live during a compare: the list shows each layer's counts as it is done.
    connect(PanelProgress, &TCompareProgressPanel::LayerDone, ListViewLayer, &TLayerListView::ShowCompareCounts);
    connect(ListViewLayer, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        const int slot = TLayerListView::RowSlot(row);
        if (!ListViewLayerDblClick(slot, ListViewLayer->viewport()->mapFromGlobal(QCursor::pos()).x()))
            ListViewLayerDblClickLayerSetup(slot);
    });
}

void TMainForm::Action_CompareWindowExecute()
{
    if (BusyGuard::IsBusy()) {
        Action_CompareWindow->setChecked(!IsSingleImage);
        return;
    }
    ToolButtonCompareWindow->setChecked(!ToolButtonCompareWindow->isChecked());
    ToolButtonCompareWindowClick();
}

void TMainForm::ClearCompareAndTraceResults()
{
    if (CADImages[0] == nullptr || CADImages[1] == nullptr)
        return;
    ClearCompareResults(*CADImages[0], *CADImages[1], TMainFormData::Layers);
    CADImages[0]->ClearWireTrace();
    UpdateCompareItemSearchForm();
}

void TMainForm::UpdateCompareItemSearchForm()
{
    TCompareItemSearchForm* dialog = CompareItemSearchForm;
    if (dialog == nullptr || !dialog->isVisible())
        return;
    const int slot = dialog->LayerIndex - 1;
    const TLAYER* layer = slot >= 0 && slot < LayerSlotCount ? &TMainFormData::Layers[static_cast<size_t>(slot)] : nullptr;
    if (IsSingleImage || layer == nullptr || (layer->Compare0 < 1 && layer->Compare1 < 1)) {
        dialog->hide();
        return;
    }
    dialog->Prepare(dialog->LayerIndex, layer->Compare0, layer->Compare1);
}

void TMainForm::ToolButtonCompareWindowClick()
{
    // The mode stays while a compare or a trace runs.
    if (BusyGuard::IsBusy()) {
        ToolButtonCompareWindow->setChecked(!IsSingleImage);
        return;
    }
    IsSingleImage = !ToolButtonCompareWindow->isChecked();
    // Window 1 is hidden in one-window mode: the commands of the window last used go to window 0.
    if (IsSingleImage && ActiveImageIndex == 1) {
        ActiveImageIndex = 0;
        ActiveDataIndex = 0;
    }
    // A picture hidden with the panels below passes the keyboard on to the next control.
    const QWidget* const keyboard = focusWidget();
    PanelCADImage0->hide();
    if (!IsSingleImage) {
        if (CADImages[2] != nullptr)
            CADImages[2]->hide();
        if (ToolButtonBirdseyeView != nullptr)
            ToolButtonBirdseyeView->setChecked(false);
        SplitterCADImageCenter->setOrientation(MultiImageVertical ? Qt::Horizontal : Qt::Vertical);
        SplitterCADImageCenter->setHandleWidth(8);
        const int extent = MultiImageVertical ? PanelMainCilent->width() : PanelMainCilent->height();
        const int half = std::max((extent - 8) / 2, 0);
        SplitterCADImageCenter->setSizes({half, half});
        const int listHeight = (PanelMainRight->height() - PanelMainRightTop->height()) / 2;
        PanelMainRightClientClient->setSizes({listHeight, listHeight});
    }
    PanelCADImage0->show();
    PanelCADImage1->setVisible(!IsSingleImage);
    StructureLists[1]->setVisible(!IsSingleImage);
    // Keys given next, with the mouse still, go to the picture of the window last used.
    if (focusWidget() != keyboard)
        CADImages[ActiveImageIndex == 1 ? 1 : 0]->PanelMainCilent->setFocus(Qt::OtherFocusReason);

    for (TLAYER& layer : TMainFormData::Layers)
        layer.SimpleCompare = true;
    if (CADImages[0] != nullptr && CADImages[1] != nullptr)
        ClearCompareResults(*CADImages[0], *CADImages[1], TMainFormData::Layers);
    UpdateCompareItemSearchForm();
    FillLayerListRows(true);
    // The tools that work on one window only are there exactly in single-window mode.
    EnableToolButtonsAfterDraw();
    InitLayerListWidth();
    ListViewLayer->viewport()->update();
    RedrawLayoutWindows();
}

void TMainForm::ToolButtonCompareStructureClick()
{
    PopupMenu_Compare->popup(ToolButtonCompareStructure->mapToGlobal(QPoint(0, 40)));
}

void TMainForm::CompareWithMode(int32_t mode)
{
    if (BusyGuard::IsBusy())
        return;
    CompareBooleanMode = mode;
    CompareExcute();
}

void TMainForm::Action_AllLayerCompareExecute() { SetAllLayersCompared(true); }

void TMainForm::Action_AllLayerNotCompareExecute() { SetAllLayersCompared(false); }

void TMainForm::SetAllLayersCompared(bool compared)
{
    if (IsSingleImage)
        return;
    for (TLAYER& layer : TMainFormData::Layers)
        layer.CompareEnable = compared;
    ListViewLayer->viewport()->update();
}

void TMainForm::CompareExcute()
{
    if (BusyGuard::IsBusy() || CADImages[0] == nullptr || CADImages[1] == nullptr)
        return;
    // Held from the first message pass on: nothing may start another compare or replace the data.
    const BusyGuard busy;

    // The controls that could replace or change what is compared stay off while it runs.
    // Each gets back the state it had, so a tool that was off (the clear-ruler button without
    // rulers, a one-window tool in two-window mode) stays off.
    const std::initializer_list<QWidget*> controls = {
        ToolButtonGDSFileOpen, ToolButtonLayerSetting,  ToolButtonBirdseyeView,   ToolButtonCompareWindow,
        ToolButtonCompareStructure, ToolButtonRuler,   ToolButtonClearRuler,     ToolButtonAutoRuler,
        ToolButtonWireTrace,   ToolButtonGetPolygonData, ToolButtonMemo,        ToolButtonCrossSection,
        ToolButtonShowText,    ToolButtonHatchEnable,   SpeedButtonLayersListisible, SpeedButtonStructureListVisible,
        ButtonLoadTecFile,     ComboBoxTecFiles,        ButtonLayerSettingInit};
    std::vector<std::pair<QWidget*, bool>> enabled;
    for (QWidget* control : controls)
        if (control != nullptr) {
            enabled.emplace_back(control, control->isEnabled());
            control->setEnabled(false);
        }
    QApplication::processEvents();

    TCADImageForm* window = CADImages[0];
    PanelProgress->ShowOver(window);
    // The previous results go once the compare is sure to run: a refused one changes nothing.
    window->CompareStructure(*PanelProgress, [this] {
        ClearCompareResults(*CADImages[0], *CADImages[1], TMainFormData::Layers);
        ListViewLayer->ShowCompareCounts();
    });
    PanelProgress->hide();

    for (const auto& [control, wasEnabled] : enabled)
        control->setEnabled(wasEnabled);
    FillLayerListRows(false);
    InitLayerListWidth();
    ListViewLayer->viewport()->update();
    UpdateCompareItemSearchForm();
    if (window->StructureIndex >= 0)
        window->DrawStructure(window->StructureIndex);
}

bool TMainForm::ListViewLayerDblClick(int slot, int x)
{
    int compareColumnsFrom = 0;
    for (int c = 0; c <= TLayerListView::CompareColumn - 1; ++c)
        compareColumnsFrom += ListViewLayer->columnWidth(c);
    if (slot < 0 || slot >= LayerSlotCount || x < compareColumnsFrom)
        return false;
    auto* dialog = static_cast<TCompareItemSearchForm*>(CompareItemSearchForm);
    ClearCompareHighlights(CompareSearchHost());
    const TLAYER& layer = TMainFormData::Layers[static_cast<size_t>(slot)];
    if (dialog == nullptr || (layer.Compare0 < 1 && layer.Compare1 < 1))
        return true;
    dialog->Prepare(slot + 1, layer.Compare0, layer.Compare1);
    if (dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
    } else {
        PlaceInWorkArea(dialog, QCursor::pos());
        dialog->show();
    }
    return true;
}
