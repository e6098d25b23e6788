// What the main window answers the layout windows' measuring tools: the chosen layer, the
// structure-list selection, the polygon-data output mode and the clipboard.
#include "mainwindow/LayerListView.h"
#include "mainwindow/Main.h"
#include "mainwindow/PolygonDataPanel.h"
#include "mainwindow/StructureListView.h"

#include <QClipboard>
#include <QGuiApplication>

int TMainForm::SelectedLayerRow()
{
    const int slot = ListViewLayer != nullptr ? ListViewLayer->SelectedSlot() : -1;
    return slot >= 0 ? slot + 1 : 0;
}

void TMainForm::UnselectLayerRow()
{
    if (ListViewLayer != nullptr)
        ListViewLayer->clearSelection();
}

bool TMainForm::StructureListHasSelection(int dataIndex)
{
    if (dataIndex < 0 || dataIndex > 1 || StructureLists[static_cast<size_t>(dataIndex)] == nullptr)
        return false;
    return StructureLists[static_cast<size_t>(dataIndex)]->SelectedRow() != nullptr;
}

TPolygonDataMode TMainForm::PolygonDataMode()
{
    return PanelGetPolygonData != nullptr ? PanelGetPolygonData->Mode() : TPolygonDataMode::Peaks;
}

void TMainForm::SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void TMainForm::BuildPolygonDataPanel()
{
    PanelGetPolygonData = new TPolygonDataPanel(PanelMainCilent);
    PanelGetPolygonData->hide();
}
