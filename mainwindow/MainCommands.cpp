// Commands by name: what a menu item, a tool button or a shortcut row runs.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "layoutwindow/CADImageForm.h"

#include <QToolButton>

#include <utility>

void TMainForm::RunCommand(TCommand command)
{
    if (BusyGuard::IsBusy())
        return;
    // Hierarchy commands are treated as consecutive enumerators starting at DisplayHierarchy0, so
    // the offset is the depth: the enumerator three past DisplayHierarchy0 gives 3. Commands
    // declared before it give a negative offset and fall through.
    const int hierarchy = static_cast<int>(command) - static_cast<int>(TCommand::DisplayHierarchy0);
    // The bound of 9 allows exactly ten levels, 0 through 9.
    if (hierarchy >= 0 && hierarchy <= 9) {
        // Handled and returned before the switch, so the switch needs no case for these commands.
        Action_DisplayHierarchyExecute(hierarchy);
        return;
    }
    // Toolbar commands use the same offset scheme. An offset from Toolbar_File below
    // ToolbarPanelCount is cast straight to TToolbarPanel, so both enums must list the panels in
    // the same order.
    const int toolbar = static_cast<int>(command) - static_cast<int>(TCommand::Toolbar_File);
    if (toolbar >= 0 && toolbar < ToolbarPanelCount) {
        // Returning here keeps toolbar commands away from the switch, which has no cases for them.
        Action_ToolbarExecute(static_cast<TToolbarPanel>(toolbar));
        return;
    }
    // Each remaining command maps to one handler. A few check state first, and any command not
    // listed falls to the default and does nothing here.
    switch (command) {
    case TCommand::FileOpen: ToolButtonGDSFileOpenClick(); break;
    case TCommand::SnapShot: Action_SnapShotExecute(); break;
    case TCommand::LoadTechnologyFile: Action_LoadTechnologyFileExecute(); break;
    case TCommand::InitializeLayerSetting: Action_InitializeLayerSettingExecute(); break;
    case TCommand::AllLayerVisible: Action_AllLayerVisibleExecute(); break;
    case TCommand::AllLayerNotVisible: Action_AllLayerNotVisibleExecute(); break;
    case TCommand::InitializeLayerListWidth: InitLayerListWidth(); break;
    case TCommand::HideLayerList: SpeedButtonLayerListVisibleClick(); break;
    case TCommand::CopyStructureName: Action_CopyStructureNameExecute(); break;
    case TCommand::CopyAllStrictureName: Action_CopyAllStrictureNameExecute(); break;
    case TCommand::StructureListSortbyName: SortStructureLists(1); break;
    case TCommand::StructureListSortbyHierarchy: SortStructureLists(-3); break;
    case TCommand::StructureListSortbyElementCount: SortStructureLists(-4); break;
    case TCommand::InitializeStructureListWidth: Action_InitializeStructureListWidthExecute(); break;
    case TCommand::HideStructureList: SpeedButtonStructureListVisibleClick(); break;
    case TCommand::BirdseyeViewWindow:
        // Like the button: not in two-window mode.
        if (ToolButtonBirdseyeView->isEnabled())
            Action_BirdseyeViewWindowExecute();
        break;
    case TCommand::About: Action_AboutExecute(); break;
    case TCommand::LayerSetup: ToolButtonLayerSettingClick(); break;
    case TCommand::Config: Action_ConfigExecute(); break;
    case TCommand::ExitQuillane: Action_ExitQuillaneExecute(); break;
    case TCommand::DisplayFontSizeUp: Action_DisplayFontSizeUpExecute(); break;
    case TCommand::DisplayFontSizeDown: Action_DisplayFontSizeDownExecute(); break;
    case TCommand::InformationFontSizeUp: Action_InformationFontSizeUpExecute(); break;
    case TCommand::InformationFontSizeDown: Action_InformationFontSizeDownExecute(); break;
    case TCommand::RulerFontSizeUp: Action_RulerFontSizeUpExecute(); break;
    case TCommand::RulerFontSizeDown: Action_RulerFontSizeDownExecute(); break;
    case TCommand::FitToScreen: Action_FitToScreenExecute(); break;
    case TCommand::ZoomIn: Action_ZoomInExecute(); break;
    case TCommand::ZoomOut: Action_ZoomOutExecute(); break;
    case TCommand::Rotate:
    case TCommand::MirrorToXAxis:
    case TCommand::MirrortoYAxis:
        // Turning and mirroring act on a shown structure; selecting one resets them.
        if (CADImages[0]->StructureIndex < 0)
            break;
        // The three commands share the guard above, so the handler is picked here by comparing the
        // command itself.
        if (command == TCommand::Rotate)
            Action_RotateExecute();
        else if (command == TCommand::MirrorToXAxis)
            Action_MirrorToXAxisExecute();
        else
            Action_MirrortoYAxisExecute();
        break;
    case TCommand::Redraw: Action_RedrawExecute(); break;
    case TCommand::AscendHierarchy: Action_AscendHierarchyExecute(); break;
    case TCommand::DrawInformation: Action_DrawInformationExecute(); break;
    case TCommand::DrawSrefInside: Action_DrawSrefInsideExecute(); break;
    case TCommand::ShowSrefInside: Action_ShowSrefInsideExecute(); break;
    case TCommand::HideSrefInside: Action_HideSrefInsideExecute(); break;
    case TCommand::DrawText: Action_DrawTextExecute(); break;
    case TCommand::DrawqGrid: Action_DrawqGridExecute(); break;
    case TCommand::DrawHatchBtush: Action_DrawHatchBtushExecute(); break;
    case TCommand::DrawArefInside: Action_DrawArefInsideExecute(); break;
    case TCommand::CursorSnapToShape: Action_CursorSnapToShapeExecute(); break;
    // A tool's command acts as its button does: not while the button is off (no structure drawn
    // yet, or a window-0 tool in two-window mode).
    case TCommand::Ruler:
    case TCommand::AutoRuler:
    case TCommand::WireTrace:
    case TCommand::GetPolygonData:
    case TCommand::Memo:
    // RunToolCommand finds the command together with its button. A new tool command therefore
    // needs an entry in that table as well as a case here, or it silently does nothing.
    case TCommand::CrosssectionView: RunToolCommand(command); break;
    case TCommand::ClearAllRuler: Action_ClearAllRulerExecute(); break;
    case TCommand::MoveTo: Action_MoveToExecute(); break;
    case TCommand::WindowAlignment_TopLeft: Action_WindowAlignment_TopLeftExecute(); break;
    case TCommand::WindowAlignment_TopRight: Action_WindowAlignment_TopRightExecute(); break;
    case TCommand::WindowAlignment_BottomLeft: Action_WindowAlignment_BottomLeftExecute(); break;
    case TCommand::WindowAlignment_BottomRight: Action_WindowAlignment_BottomRightExecute(); break;
    case TCommand::WindowAlignment_LeftHarf: Action_WindowAlignment_LeftHarfExecute(); break;
    case TCommand::WindowAlignment_RighttHarf: Action_WindowAlignment_RighttHarfExecute(); break;
    case TCommand::WindowAlignment_TopHarf: Action_WindowAlignment_TopHarfExecute(); break;
    case TCommand::WindowAlignment_BottomHarf: Action_WindowAlignment_BottomHarfExecute(); break;
    case TCommand::CompareWindow: Action_CompareWindowExecute(); break;
    // The mode number is passed through as given; these three compare commands differ only in it.
    case TCommand::SimpleCompare: CompareWithMode(0); break;
    case TCommand::BooleanCompareMin: CompareWithMode(1); break;
    case TCommand::BooleanCompare: CompareWithMode(2); break;
    case TCommand::AllLayerCompare: Action_AllLayerCompareExecute(); break;
    case TCommand::AllLayerNotCompare: Action_AllLayerNotCompareExecute(); break;
    default: break;  // the commands of windows that fill them in themselves
    }
}

// Runs a tool's handler only while its tool button is enabled, so a disabled button blocks the
// command as well as the click. A command missing from the table does nothing.
void TMainForm::RunToolCommand(TCommand command)
{
    // Built on each call from the current button pointers. Each entry pairs a command with its
    // button and the member handler to call.
    const std::pair<TCommand, std::pair<QToolButton*, void (TMainForm::*)()>> tools[] = {
        {TCommand::Ruler, {ToolButtonRuler, &TMainForm::Action_RulerExecute}},
        {TCommand::AutoRuler, {ToolButtonAutoRuler, &TMainForm::Action_AutoRulerExecute}},
        {TCommand::WireTrace, {ToolButtonWireTrace, &TMainForm::Action_WireTraceExecute}},
        {TCommand::GetPolygonData, {ToolButtonGetPolygonData, &TMainForm::Action_GetPolygonDataExecute}},
        {TCommand::Memo, {ToolButtonMemo, &TMainForm::Action_MemoExecute}},
        {TCommand::CrosssectionView, {ToolButtonCrossSection, &TMainForm::Action_CrosssectionViewExecute}},
    };
    // The loop checks every entry without breaking. Each command appears once in the table, so at
    // most one handler runs.
    for (const auto& [tool, action] : tools) {
        // action.first is the button and action.second the member-function pointer, invoked on
        // this.
        if (tool == command && action.first->isEnabled())
            (this->*action.second)();
    }
}
