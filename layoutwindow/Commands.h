#pragma once
// The main window's commands as the layout windows and the shortcut tables name them, the tool
// modes whose buttons the layout windows read and set, and which command each row of the
// layout-window shortcut table runs.
#include <array>
#include <cstdint>

enum class TCommand {
    None,
    // File, snapshot, layers, structure list, windows, configuration.
    FileOpen,
    SnapShot,
    LoadTechnologyFile,
    LayerSetup,
    InitializeLayerSetting,
    AllLayerVisible,
    AllLayerNotVisible,
    InitializeLayerListWidth,
    AllLayerCompare,
    AllLayerNotCompare,
    HideLayerList,
    CopyStructureName,
    CopyAllStrictureName,
    StructureListSortbyName,
    StructureListSortbyHierarchy,
    StructureListSortbyElementCount,
    InitializeStructureListWidth,
    HideStructureList,
    BirdseyeViewWindow,
    CompareWindow,
    Config,
    About,
    ExitQuillane,
    // Font sizes.
    DisplayFontSizeUp,
    DisplayFontSizeDown,
    InformationFontSizeUp,
    InformationFontSizeDown,
    RulerFontSizeUp,
    RulerFontSizeDown,
    // Window alignment.
    WindowAlignment_TopLeft,
    WindowAlignment_TopRight,
    WindowAlignment_BottomLeft,
    WindowAlignment_BottomRight,
    WindowAlignment_LeftHarf,
    WindowAlignment_RighttHarf,
    WindowAlignment_TopHarf,
    WindowAlignment_BottomHarf,
    // View.
    FitToScreen,
    ZoomIn,
    ZoomOut,
    Rotate,
    MirrorToXAxis,
    MirrortoYAxis,
    Redraw,
    AscendHierarchy,
    // Display toggles.
    DrawInformation,
    DrawSrefInside,
    ShowSrefInside,
    HideSrefInside,
    DrawText,
    DrawqGrid,
    DrawHatchBtush,
    DrawArefInside,
    CursorSnapToShape,
    DisplayHierarchy0,
    DisplayHierarchy1,
    DisplayHierarchy2,
    DisplayHierarchy3,
    DisplayHierarchy4,
    DisplayHierarchy5,
    DisplayHierarchy6,
    DisplayHierarchy7,
    DisplayHierarchy8,
    DisplayHierarchy9,
    // Tools.
    Ruler,
    ClearAllRuler,
    AutoRuler,
    SimpleCompare,
    BooleanCompareMin,
    BooleanCompare,
    WireTrace,
    GetPolygonData,
    Memo,
    CrosssectionView,
    MoveTo,
    // Tool bars.
    Toolbar_File,
    Toolbar_Compare,
    Toolbar_Tool,
    Toolbar_View,
    Toolbar_OnOff,
    Toolbar_Window,
    Count
};

constexpr int CommandCount = static_cast<int>(TCommand::Count);

// The check-style tool buttons of the main window that a layout window reads or sets.
enum class TTool { Ruler, AutoRuler, WireTrace, PolygonData, Memo, CrossSection, BirdseyeView, Count };
constexpr int ToolCount = static_cast<int>(TTool::Count);

// The command of each row of the layout-window shortcut table.
constexpr std::array<TCommand, 36> CADShortcutCommands = {
    TCommand::FitToScreen,     TCommand::ZoomIn,           TCommand::ZoomOut,           TCommand::Rotate,
    TCommand::MirrorToXAxis,   TCommand::MirrortoYAxis,    TCommand::DrawInformation,   TCommand::ShowSrefInside,
    TCommand::HideSrefInside,  TCommand::DrawText,         TCommand::DrawqGrid,         TCommand::DrawHatchBtush,
    TCommand::DrawArefInside,  TCommand::AscendHierarchy,  TCommand::Redraw,            TCommand::Ruler,
    TCommand::ClearAllRuler,   TCommand::AutoRuler,        TCommand::SimpleCompare,     TCommand::BooleanCompareMin,
    TCommand::BooleanCompare,  TCommand::WireTrace,        TCommand::GetPolygonData,    TCommand::Memo,
    TCommand::CrosssectionView, TCommand::MoveTo,          TCommand::DisplayHierarchy0, TCommand::DisplayHierarchy1,
    TCommand::DisplayHierarchy2, TCommand::DisplayHierarchy3, TCommand::DisplayHierarchy4, TCommand::DisplayHierarchy5,
    TCommand::DisplayHierarchy6, TCommand::DisplayHierarchy7, TCommand::DisplayHierarchy8, TCommand::DisplayHierarchy9,
};
