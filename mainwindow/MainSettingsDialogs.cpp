// The main window's layer-list double-click that opens the layer setup dialog on a layer.
#include "mainwindow/Main.h"

#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/LayerSetting.h"

#include <QCursor>

void TMainForm::ListViewLayerDblClickLayerSetup(int slot)
{
    if (slot < 0 || slot != ListViewLayer->SelectedSlot() || LayerSettingForm == nullptr)
        return;
    LayerSettingForm->OpenOnLayer(slot, QCursor::pos());
}
