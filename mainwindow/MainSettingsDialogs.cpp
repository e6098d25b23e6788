// The main window's layer-list double-click that opens the layer setup dialog on a layer.
#include "mainwindow/Main.h"

#include "mainwindow/ApplicationWindows.h"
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
