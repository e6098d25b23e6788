// The main window's commands that open the layer setup and configuration dialogs.
#include "mainwindow/Main.h"

#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Config.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/LayerSetting.h"

#include <QCursor>
#include <QHeaderView>

void TMainForm::ListViewLayerDblClick(int x)
{
    const int slot = ListViewLayer->SelectedSlot();
    if (slot < 0 || LayerSettingForm == nullptr)
        return;
    int compareColumnsLeft = -ListViewLayer->header()->offset();
    for (int c = 0; c <= TLayerListView::VisibleColumn; ++c)
        compareColumnsLeft += ListViewLayer->columnWidth(c);
    // On the compare columns the compare-result dialog opens instead.
    if (x >= compareColumnsLeft)
        return;
    LayerSettingForm->OpenOnLayer(slot, QCursor::pos());
}

void TMainForm::ToolButtonLayerSettingClick()
{
    if (LayerSettingForm != nullptr)
        LayerSettingForm->ShowByCursor(QCursor::pos());
}

void TMainForm::Action_ConfigExecute()
{
    if (ConfigForm != nullptr)
        ConfigForm->ShowByCursor(QCursor::pos());
}
