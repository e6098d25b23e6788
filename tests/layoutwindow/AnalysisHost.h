/*
 * Implements TCADImageHost for the layout window's analysis tests. Data and layers live in an
 * owned TMainFormData whose layer table starts at the startup values, and up to two layout windows
 * sit in Windows. Message boxes, cross-sections and blink-timer starts are recorded for the tests
 * to check, and ToolIsOn reads Tools. The other host calls do nothing or return fixed values.
 */
#pragma once
// A fake main window for the layout window's analyses (compare, wire trace, cross-section): the
// data sets, two layout windows, and what the analyses hand back (messages, cross-sections).
#include "layoutwindow/CADImageForm.h"

#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class TAnalysisHost : public TCADImageHost {
public:
    TAnalysisHost() { SetStartupLayerValues(Data->Layers); }
    TMainFormData& MainFormData() override { return *Data; }
    const TLayerTable& Layers() override { return Data->Layers; }
    // Returns null for any index other than 0 or 1, and for a slot that no test has filled.
    TCADImageForm* CADImageForm(int index) override { return index >= 0 && index < 2 ? Windows[static_cast<size_t>(index)].get() : nullptr; }
    // Counts the structures of that data set's stream; dataIndex indexes GDS2Stream directly.
    int StructureListRowCount(int dataIndex) override { return static_cast<int>(Data->GDS2Stream[static_cast<size_t>(dataIndex)].Structures.size()); }
    void SetStatusText(int, const QString&) override {}
    bool IsApplicationActive() override { return true; }
    void HideAscendSelectPanel() override {}
    void EnableToolButtonsAfterDraw() override {}
    void MakeGDSMemoList() override {}
    void UpdateBlinkTimer() override {}
    void SelectGDSMemoRow(int) override {}
    bool IsGDSMemoFormVisible() override { return false; }
    void RunCommand(TCommand) override {}
    bool ToolIsOn(TTool tool) override { return Tools[static_cast<size_t>(tool)]; }
    void SetToolButton(TTool, bool, bool) override {}
    void StartKeyPolling() override {}
    void StopKeyPolling() override {}
    bool KeyPollingRunning() override { return false; }
    void StartBlinkTimer() override { ++BlinkStarts; }
    void StopBlinkTimer() override {}
    // Reports running once StartBlinkTimer has been called at all, since StopBlinkTimer does not
    // lower the count.
    bool BlinkTimerRunning() override { return BlinkStarts > 0; }
    void SetClearRulerEnabled(bool) override {}
    void ShowMessageBox(const QString& text) override { Messages << text; }
    TColor GetWireColor() override { return 0x00FF00; }
    void ShowCrossSection(const TCrossSectionModel& model) override { CrossSections.push_back(model); }

    std::unique_ptr<TMainFormData> Data = std::make_unique<TMainFormData>();
    std::array<std::unique_ptr<TCADImageForm>, 2> Windows;
    QStringList Messages;
    int BlinkStarts = 0;
    // All tools start off; a test sets an entry to make ToolIsOn report that tool as on.
    std::array<bool, ToolCount> Tools{};
    std::vector<TCrossSectionModel> CrossSections;
};
