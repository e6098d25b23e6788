#pragma once
// What a layout window needs from the main window: its data and settings, the layer table, the
// other layout windows, and the main-window state a redraw updates. The main window implements
// it; tests implement it with a fake.
#include "analysis/CrossSectionModel.h"
#include "common/Canvas.h"
#include "layoutdb/LayerTable.h"
#include "layoutdb/MainFormData.h"
#include "layoutwindow/Commands.h"
#include "layoutwindow/PolygonData.h"

#include <QString>
#include <QStringList>

class TCADImageForm;

class TCADImageHost {
public:
    virtual ~TCADImageHost() = default;

    virtual TMainFormData& MainFormData() = 0;
    virtual const TLayerTable& Layers() = 0;
    // Layout window `index` (0, 1, 2 = bird's-eye window); nullptr when it does not exist.
    virtual TCADImageForm* CADImageForm(int index) = 0;
    // Rows of the structure list of a data set.
    virtual int StructureListRowCount(int dataIndex) = 0;
    // Text of a status-bar panel.
    virtual void SetStatusText(int panel, const QString& text) = 0;
    // Whether this application has the input focus.
    virtual bool IsApplicationActive() = 0;

    // Main-window state after a composition: the breadcrumb panel is hidden at the top of the
    // view-in-place chain; the tool buttons take the enabled state of a drawn window; the memo
    // list is rebuilt (not in snapshot mode); the blink timer follows the trace and compare state.
    virtual void HideAscendSelectPanel() = 0;
    virtual void EnableToolButtonsAfterDraw() = 0;
    virtual void MakeGDSMemoList() = 0;
    virtual void UpdateBlinkTimer() = 0;

    // The memo window: selects the row of memo slot `memoIndex` (a click on its label), and
    // whether the window is shown (then the picture does not take the keyboard focus).
    virtual void SelectGDSMemoRow(int memoIndex) = 0;
    virtual bool IsGDSMemoFormVisible() = 0;
    // Runs a main-window command as its menu item would (nothing while the program is busy).
    virtual void RunCommand(TCommand command) = 0;
    // Whether a tool's button is down; setting it runs the button's handler only when asked.
    virtual bool ToolIsOn(TTool tool) = 0;
    virtual void SetToolButton(TTool tool, bool down, bool runHandler) = 0;
    // The timer that pans while a move key is held.
    virtual void StartKeyPolling() = 0;
    virtual void StopKeyPolling() = 0;
    virtual bool KeyPollingRunning() = 0;
    // The timer that makes snapped shapes, traced wires and the bird's-eye rectangle blink.
    virtual void StartBlinkTimer() = 0;
    virtual void StopBlinkTimer() = 0;
    virtual bool BlinkTimerRunning() = 0;
    // The clear-rulers button and menu item follow whether a window has rulers.
    virtual void SetClearRulerEnabled(bool enabled) = 0;

    // The measuring tools: the layer list's selected row (layer slot + 1, 0 for none) and
    // unselecting it; the polygon-data output mode; text for the clipboard. Neutral answers until
    // the main window gives them.
    virtual int SelectedLayerRow() { return 0; }
    virtual void UnselectLayerRow() {}
    virtual TPolygonDataMode PolygonDataMode() { return TPolygonDataMode::Peaks; }
    virtual void SetClipboardText(const QString&) {}
    // The polygon-data text (MainFormData().PolygonDataText) has grown.
    virtual void PolygonDataTextChanged() {}
    // A message box with the text and an OK button (a long operation that refused to start).
    virtual void ShowMessageBox(const QString& text) { (void)text; }
    // Whether the structure list of a data set has a selected row.
    virtual bool StructureListHasSelection(int dataIndex) { return StructureListRowCount(dataIndex) > 0; }
    // Hands a finished cross-section to the cross-section window and shows it (not modal).
    virtual void ShowCrossSection(const TCrossSectionModel& model) { (void)model; }

    // The wire trace's colour (the pressed trace-colour button) and whether the erase button is down.
    virtual TColor GetWireColor() { return 0x000000; }
    virtual bool WireEraseDown() { return false; }

    // Layout-window interaction; a main window without these widgets does nothing. Shows the
    // first row of the data set's structure list whose caption is `name` (scrolled into view,
    // selected, drawn as a list choice would, with mouse tracking off first when asked); false
    // when there is no such row.
    virtual bool SelectStructureRowByName(int dataIndex, const QString& name, bool clearMoveFocus)
    {
        (void)dataIndex, (void)name, (void)clearMoveFocus;
        return false;
    }
    // Selects (without drawing) the structure list's row of the shown structure when the list
    // selects another one or none.
    virtual void SelectShownStructureRow(int dataIndex, int32_t structureIndex) { (void)dataIndex, (void)structureIndex; }
    // The breadcrumb of window `imageIndex`'s view-in-place chain (one entry per text).
    virtual void ShowAscendSelectPanel(int imageIndex, const QStringList& texts) { (void)imageIndex, (void)texts; }
    // The main window's file-open button and recent-file entry `index`.
    virtual void OpenFileFromDialog() {}
    virtual void OpenRecentFile(int index) { (void)index; }
    // Whether highlighted compare differences are shown highlighted (the search dialog's
    // highlight button), with the dialog's pen colour and brush.
    virtual bool CompareHighlight(TColor& color, TBrushStyle& brush)
    {
        (void)color, (void)brush;
        return false;
    }
};
