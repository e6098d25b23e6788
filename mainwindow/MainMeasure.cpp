// What the main window answers the layout windows' measuring tools: the chosen layer, the
// structure-list selection, the polygon-data output mode and the clipboard.
#include "mainwindow/LayerListView.h"
#include "mainwindow/Main.h"
#include "mainwindow/PolygonDataPanel.h"
#include "mainwindow/StructureListView.h"

#include <QClipboard>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QPlainTextEdit>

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

TPolygonDataMode TMainForm::PolygonDataMode()
{
    return PolygonDataModeButtons != nullptr ? PolygonDataModeButtons->Mode() : TPolygonDataMode::Peaks;
}

void TMainForm::SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void TMainForm::PolygonDataTextChanged()
{
    if (PolygonDataMemo != nullptr)
        PolygonDataMemo->setPlainText(PolygonDataText.join(u'\n'));
}

void TMainForm::BuildPolygonDataPanel()
{
    // The output-mode buttons above the text on the polygon-data panel.
    PolygonDataModeButtons = new TPolygonDataPanel(PanelGetPolygonData);
    if (auto* layout = qobject_cast<QBoxLayout*>(PanelGetPolygonData->layout()))
        layout->insertWidget(0, PolygonDataModeButtons);
}
