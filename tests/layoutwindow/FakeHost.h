/*
 * Stands in for the main window of the layout windows. Each query returns a fixed value or a
 * public field, and each request is written to a public field a test can check afterwards. The
 * host owns the data and the layer table. Windows holds up to three raw window pointers that the
 * test sets and owns. OnComposition and OnCommand let a test act when a draw finishes or a command
 * is run. Showing a structure by name sets the view of the window with the same index to the
 * structure's full extent and draws it. Load reads bytes and runs the post-load passes.
 */
#pragma once
// A main window for layout-window tests: it holds the data and the layer table, records the
// commands, tool buttons, timers and status texts the windows ask for, and shows a structure by
// name as the structure list would.
#include "layoutdb/ReferenceGraph.h"
#include "layoutdb/SpatialIndex.h"
#include "layoutdb/StructurePasses.h"
#include "layoutwindow/CADImageForm.h"
#include "tests/support/ReadBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TFakeHost : public TCADImageHost {
public:
    TFakeHost() { SetStartupLayerValues(LayerTable); }

    TMainFormData& MainFormData() override { return *Data; }
    const TLayerTable& Layers() override { return LayerTable; }
    // Indices outside 0 to 2 give nullptr; an index in range also gives nullptr while the test has
    // not set that window.
    TCADImageForm* CADImageForm(int index) override { return index >= 0 && index < 3 ? Windows[static_cast<size_t>(index)] : nullptr; }
    // One list row per structure in the data set.
    int StructureListRowCount(int dataIndex) override { return static_cast<int>(Data->GDS2Stream[static_cast<size_t>(dataIndex)].Structures.size()); }
    void SetStatusText(int panel, const QString& text) override { StatusTexts[panel] = text; }
    bool IsApplicationActive() override { return true; }
    void HideAscendSelectPanel() override {}
    // The count is raised before the hook runs, so a hook sees the composition it was called for
    // already counted.
    void EnableToolButtonsAfterDraw() override
    {
        ++Compositions;
        if (OnComposition)
            OnComposition();
    }
    void MakeGDSMemoList() override {}
    void UpdateBlinkTimer() override {}
    void SelectGDSMemoRow(int memoIndex) override { SelectedMemoRow = memoIndex; }
    bool IsGDSMemoFormVisible() override { return false; }
    void RunCommand(TCommand command) override
    {
        Commands.push_back(command);
        if (OnCommand)
            OnCommand(command);
    }
    bool ToolIsOn(TTool tool) override { return Tools[static_cast<size_t>(tool)]; }
    // The third argument is ignored; the tool states all start off.
    void SetToolButton(TTool tool, bool down, bool) override { Tools[static_cast<size_t>(tool)] = down; }
    void StartKeyPolling() override { KeyPolling = true; }
    void StopKeyPolling() override { KeyPolling = false; }
    bool KeyPollingRunning() override { return KeyPolling; }
    void StartBlinkTimer() override { Blinking = true; }
    void StopBlinkTimer() override { Blinking = false; }
    bool BlinkTimerRunning() override { return Blinking; }
    void SetClearRulerEnabled(bool enabled) override { ClearRulerEnabled = enabled; }
    int SelectedLayerRow() override { return LayerRow; }
    // Unselecting returns the row to 0, the value it starts with.
    void UnselectLayerRow() override { LayerRow = 0; }
    void SetClipboardText(const QString& text) override { ClipboardText = text; }
    bool SelectStructureRowByName(int dataIndex, const QString& name, bool) override
    {
        const int32_t s = StructureNameToIndex(Data->GDS2Stream[static_cast<size_t>(dataIndex)], name);
        // The window index is the data index; an unknown name or a missing window returns false
        // and records nothing.
        if (s < 0 || Windows[static_cast<size_t>(dataIndex)] == nullptr)
            return false;
        ShownByName << name;
        TCADImageForm* w = Windows[static_cast<size_t>(dataIndex)];
        const TSTRUCTURE& shown = Data->GDS2Stream[static_cast<size_t>(dataIndex)].Structures[static_cast<size_t>(s)];
        w->View.DisplayPointMin = shown.PointMin;
        w->View.DisplayPointMax = shown.PointMax;
        w->DrawStructure(s);
        return true;
    }
    void ShowAscendSelectPanel(int, const QStringList& texts) override { Breadcrumb = texts; }
    void SelectShownStructureRow(int, int32_t structureIndex) override { ListRowStructure = structureIndex; }
    void OpenFileFromDialog() override {}
    void OpenRecentFile(int index) override { RecentOpened.push_back(index); }

    std::unique_ptr<TMainFormData> Data = std::make_unique<TMainFormData>();
    TLayerTable LayerTable;
    std::array<TCADImageForm*, 3> Windows{};
    std::map<int, QString> StatusTexts;
    int Compositions = 0;
    std::function<void()> OnComposition;
    std::vector<TCommand> Commands;
    std::function<void(TCommand)> OnCommand;  // after the command is recorded
    std::array<bool, ToolCount> Tools{};
    bool KeyPolling = false;
    bool Blinking = false;
    bool ClearRulerEnabled = false;
    int LayerRow = 0;
    // A non-empty starting text lets a test tell whether the clipboard was written at all.
    QString ClipboardText = QStringLiteral("before");
    QStringList ShownByName;
    QStringList Breadcrumb;
    std::vector<int> RecentOpened;
    // -1 until a window asks for a row or memo to be selected.
    int32_t ListRowStructure = -1;
    int SelectedMemoRow = -1;
};

// Runs the same passes in the same order as the draw fixture's Load, with its default index limit
// of 100000 fixed; a failed read returns early and skips the passes.
inline void Load(TGDS2Stream& stream, const QByteArray& bytes)
{
    ASSERT_EQ(ReadGDSBytes(bytes, stream).Status, TGDSReadStatus::Ok);
    CutReferenceCycles(stream);
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    CountAllElementInStructure(stream);
    MakeDevidedStructure(stream, 100000);
}
