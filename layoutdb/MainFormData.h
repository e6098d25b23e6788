#pragma once
// The main window's state that is data, not widgets: the two data sets, file names, display
// settings, colours, fonts, wire roles, recent files and shortcut tables. TMainForm derives from
// it; algorithms and tests take it by reference without a window.
#include "common/Color.h"
#include "common/ShortcutKey.h"
#include "layoutdb/GDSConst.h"
#include "layoutdb/GDSMemo.h"
#include "layoutdb/LayerTable.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

constexpr int RecentFileCount = 20;
constexpr int DisplaySkipStringCount = 100;
constexpr int MainShortcutKeyCount = 35;
constexpr int CADShortcutKeyCount = 36;
constexpr int CADMoveShortcutKeyCount = 4;
constexpr int CADWheelShortcutKeyCount = 6;

struct TMainFormData {
    // Data sets and files.
    std::array<TGDS2Stream, 2> GDS2Stream;
    int32_t ActiveDataIndex = 0;   // 0 or 1
    int32_t ActiveImageIndex = 0;  // 0 to 2
    int32_t MouseImageIndex = 0;   // the layout window the mouse moved over last, 0 to 2
    std::array<QString, 2> DataFileName;  // empty: the slot is free
    std::array<QString, 2> DataFileDir;   // with a trailing separator
    QString TecFileName;
    QString TecFileDir;
    std::array<QString, RecentFileCount> RecentFiles;     // newest first; gaps stay empty
    std::array<QString, RecentFileCount> RecentTecFiles;  // the technology file of each recent file
    // The first this many RecentFiles were recorded during this run: the layouts it opened, or the
    // newest entry when it recorded a technology file with it. The rest came from the settings file.
    int32_t RecentFilesOfThisRun = 0;

    // Program and settings file.
    QString ApplicationDir;  // the executable's folder, no trailing separator
    QString IniFileName;     // the executable's name with ".ini", no folder
    QString VersionString;
    float DisplayScale = 1.0f;  // 1.0 at 96 dots per inch

    // Main window geometry.
    int32_t MainFormWidth = 1024;
    int32_t MainFormHeight = 800;
    int32_t MainFormLeft = 0;
    int32_t MainFormTop = 0;
    int32_t PanelLeftWidth = 200;
    int32_t PanelRightWidth = 200;

    // Window modes.
    bool IsSingleImage = true;
    bool MultiImageVertical = true;  // two windows side by side
    bool MoveFocusEnable = true;
    int32_t FocusListIndex = 0;
    bool MoveToVisible = false;
    bool DrawTraceWireAfterBoolean = false;
    int32_t CompareBooleanMode = 0;
    QImage::Format BitmapPixelFormat = QImage::Format_RGB32;
    int32_t ListViewSort = 2;

    // Fonts: sizes are indices 0..17 into the font-size list.
    QString DisplayFontName = QStringLiteral("Tahoma");
    int32_t DisplayFontSize = 4;
    bool DisplayFontBold = false;
    bool DisplayFontItalic = false;
    QString InformationFontName = QStringLiteral("Tahoma");
    int32_t InformationFontSize = 6;
    bool InformationFontBold = false;
    bool InformationFontItalic = false;
    QString RulerFontName = QStringLiteral("Tahoma");
    int32_t RulerFontSize = 7;
    bool RulerFontBold = false;
    bool RulerFontItalic = false;

    // Colours: the current set and the two background sets.
    TColor BackGroundColor = 0x000000;
    TColor GridColor = 0xCCCCCC;
    TColor TextColor = 0xFFFFFF;
    TColor InformationColor = 0xFFFFFF;
    TColor RulerFontColor = 0xFFFFFF;
    TColor RulerLineColor = 0xFFFFFF;
    TColor CrossCursorColor = 0xFFFFFF;
    TColor AxisColor = 0xFFFFFF;
    TColor ActiveMemoColor = 0xFFFFFF;
    TColor NonActiveMemoColor = 0xCCCCCC;
    TColor SrefNameColor = 0xFFFFFF;
    TColor SrefLineColor = 0xFFFFFF;
    TColor ArefLineColor = 0x0000FF;
    TColor DragLineColor = 0xFFFFFF;

    TColor BackGroundColor_BKBlack = 0x000000;
    TColor GridColor_BKBlack = 0xCCCCCC;
    TColor TextColor_BKBlack = 0xFFFFFF;
    TColor InformationColor_BKBlack = 0xFFFFFF;
    TColor RulerFontColor_BKBlack = 0xFFFFFF;
    TColor RulerLineColor_BKBlack = 0xFFFFFF;
    TColor CrossCursorColor_BKBlack = 0xFFFFFF;
    TColor AxisColor_BKBlack = 0xFFFFFF;
    TColor ActiveMemoColor_BKBlack = 0xFFFFFF;
    TColor NonActiveMemoColor_BKBlack = 0xCCCCCC;
    TColor SrefNameColor_BKBlack = 0xFFFFFF;
    TColor SrefLineColor_BKBlack = 0xFFFFFF;
    TColor ArefLineColor_BKBlack = 0x0000FF;
    TColor DragLineColor_BKBlack = 0xFFFFFF;

    TColor BackGroundColor_BKWhite = 0xFFFFFF;
    TColor GridColor_BKWhite = 0xCCCCCC;
    TColor TextColor_BKWhite = 0x000000;
    TColor InformationColor_BKWhite = 0x000000;
    TColor RulerFontColor_BKWhite = 0x000000;
    TColor RulerLineColor_BKWhite = 0x000000;
    TColor CrossCursorColor_BKWhite = 0x999999;
    TColor AxisColor_BKWhite = 0x000000;
    TColor ActiveMemoColor_BKWhite = 0x000000;
    TColor NonActiveMemoColor_BKWhite = 0xCCCCCC;
    TColor SrefNameColor_BKWhite = 0x000000;
    TColor SrefLineColor_BKWhite = 0x000000;
    TColor ArefLineColor_BKWhite = 0x0000FF;
    TColor DragLineColor_BKWhite = 0x000000;

    bool IsBkColorBlack = true;

    // Display settings and drawing limits.
    float XYSizeLimit = 0.6f;
    double MinorGrid = 1.0;  // micrometres
    int32_t MajorGrid = 10;  // minor steps per major step
    double SnapGrid = 0.25;  // micrometres
    int32_t PixelPerMinorGrid = 5;
    int32_t Direction = 1;   // ruler direction: 0 any angle, 1 diagonal, 2 X/Y axis
    bool SnapCursorToShape = true;
    double TextSkipLimitOfZoomRatio = 0.001;
    int32_t ElementCountLimitToMakeAddressIndex = 100000;
    int32_t ElementCountLimitToMakeAreaIndex = 1000;
    int16_t DisplayHierarchy = 1023;  // 0 to 9, 1023 for all levels
    int32_t DisplayMargin = 40;
    bool IsDrawGrid = true;
    bool TextVisible = false;
    bool HatchEnable = true;
    int32_t ThumbnailWidth = 480;
    int32_t ThumbnailHeight = 500;
    int32_t AxisLineMode = 1;  // 0 none, 1 structure origin, 2 picture centre
    int32_t CursorStyle = 1;   // 0 cross, 1 line, 2 XY ruler
    bool DisplayFixRuler = true;
    bool DisplayFullInformation = false;
    int32_t TextSkipMode = 2;
    bool DisplayFullArray = true;
    bool UseOuterImage = true;
    bool SelectAndBrushSolid = true;
    int32_t SnapCoefficientOfRuler = 16;
    int32_t SnapCoefficientOfCursor = 8;
    std::array<QString, DisplaySkipStringCount> DisplaySkipStrings;  // non-empty ones packed first

    // The polygon-data tool's text (the hidden memo), kept from the tool's start to its next start.
    QStringList PolygonDataText;

    // Wire trace limits.
    int32_t TraceLimitAreaCount = 200;
    int32_t TraceLimitDistance = 2000;

    // The layer records by slot; the start-up fills them with SetStartupLayerValues.
    TLayerTable Layers;
    // False until a layout file has been read: until then every layer counts as in use; the first
    // read clears the layer-use flags and later reads only add to them.
    bool LayerUseFromFiles = false;

    // Layer order and wire roles: role indices hold a layer slot + 1, 0 for none.
    int16_t SolidLayer = -1;  // the slot shown solid, -1 for none
    int16_t HighResiLayerIndex = 0;
    std::array<int16_t, 2> PolyLayerIndex{};
    std::array<int16_t, 5> MetalLayerIndex{};
    std::array<int16_t, 5> ViaLayerIndex{};
    std::array<int16_t, LayerSlotCount> ProcessOrder{};  // entry p - 1: slot + 1 of process step p
    std::array<int16_t, LayerSlotCount> LayersDisplayOrder = IdentityLayerOrder();  // entry d: slot drawn d-th

    // Memos, kept for the whole run (start-up clears them).
    TGDSMemoSlots GDSMemo;

    // Shortcut tables.
    std::array<TShortcutKey, MainShortcutKeyCount> ShortcutKeys;
    std::array<TShortcutKey, CADShortcutKeyCount> CADShortcutKeys;
    std::array<TShortcutKey, CADMoveShortcutKeyCount> CADMoveShortcutKeys;
    std::array<TShortcutKey, CADWheelShortcutKeyCount> CADWheelShortcutKeys;
    int32_t BlinkPhase = 0;  // 0 or 1, flipped by every blink tick; blinking overlays choose colours by it

    static constexpr std::array<int16_t, LayerSlotCount> IdentityLayerOrder()
    {
        std::array<int16_t, LayerSlotCount> order{};
        for (int i = 0; i < LayerSlotCount; ++i)
            order[i] = static_cast<int16_t>(i);
        return order;
    }
};

// The colour set of one background copied into the current colours.
void SetColorsBkBlack(TMainFormData& data);
void SetColorsBkWhite(TMainFormData& data);
