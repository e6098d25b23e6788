#pragma once
// The main window: start-up and exit, opening layout files, the structure lists, the layer list
// and the choice of technology file. Its data lives in TMainFormData; the widgets mirror it.
#include "layoutdb/MainFormData.h"
#include "common/PressedKeys.h"
#include "layoutwindow/CADImageHost.h"
#include "mainwindow/MemoFile.h"
#include "mainwindow/SettingsFile.h"
#include "mainwindow/WindowPlacement.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TCADImageForm;
class TCompareProgressPanel;
class TCompareSearchHost;
class TLayerListView;
class TPolygonDataPanel;
class TStructureListView;
class TWirePalette;

// What a file dialog is asked for.
enum class TFileChoice { Open, Save };

// The layout windows reach the layer table through the main window's data.
class TMainFormImageHost : public TCADImageHost {
public:
    const TLayerTable& Layers() final { return MainFormData().Layers; }
};

class TMainForm : public QMainWindow, public TMainFormData, public TMainFormImageHost {
    Q_OBJECT
public:
    using TMainFormData::Layers;

    explicit TMainForm(QWidget* parent = nullptr);  // FormCreate
    ~TMainForm() override;                          // FormDestroy

    // Builds the run-time state once all windows exist: layout windows, lists, layers, settings
    // file, technology-file list, colours, captions, then the command line.
    void InitApplication();
    void InitApplication(const QString& executablePath, const QStringList& arguments);

    // TCADImageHost
    TMainFormData& MainFormData() override { return *this; }
    TCADImageForm* CADImageForm(int index) override;
    int StructureListRowCount(int dataIndex) override;
    void SetStatusText(int panel, const QString& text) override;
    bool IsApplicationActive() override;
    void HideAscendSelectPanel() override;
    void EnableToolButtonsAfterDraw() override;
    void MakeGDSMemoList() override;
    void UpdateBlinkTimer() override;
    bool SelectStructureRowByName(int dataIndex, const QString& name, bool clearMoveFocus) override;
    void ShowAscendSelectPanel(int imageIndex, const QStringList& texts) override;
    void SelectShownStructureRow(int dataIndex, int32_t structureIndex) override;
    void OpenFileFromDialog() override;
    void OpenRecentFile(int index) override;
    bool CompareHighlight(TColor& color, TBrushStyle& brush) override;
    // The breadcrumb of the view-in-place chain: an entry per level above the shown structure; a
    // click climbs window 0 to that level.
    QWidget* PanelAscendSelect = nullptr;
    std::array<QPushButton*, 40> AscendStructureMenus{};
    void SelectGDSMemoRow(int memoIndex) override;
    bool IsGDSMemoFormVisible() override;
    void RunCommand(TCommand command) override;
    bool ToolIsOn(TTool tool) override;
    void SetToolButton(TTool tool, bool down, bool runHandler) override;
    void StartKeyPolling() override;
    void StopKeyPolling() override;
    bool KeyPollingRunning() override;
    void StartBlinkTimer() override;
    void StopBlinkTimer() override;
    bool BlinkTimerRunning() override;
    void SetClearRulerEnabled(bool enabled) override;
    int SelectedLayerRow() override;
    void UnselectLayerRow() override;
    TPolygonDataMode PolygonDataMode() override;
    void SetClipboardText(const QString& text) override;
    void PolygonDataTextChanged() override;
    void ShowMessageBox(const QString& text) override;
    void ShowCrossSection(const TCrossSectionModel& model) override;
    bool StructureListHasSelection(int dataIndex) override;
    TColor GetWireColor() override;
    bool WireEraseDown() override;

    // The settings file of this program: ApplicationDir + "/" + IniFileName.
    QString SettingsFilePath() const;
    // Applies the colour set of the background and redraws.
    void SetBkColor();
    // Every layout window that shows a structure is drawn again.
    void RedrawLayoutWindows();
    // Measures every loaded data set's texts again in the display font and gives each layout
    // window the widest text of the data set it shows (after a display-font change).
    void MeasureTextsInDisplayFont();

    // Opening files.
    void ToolButtonGDSFileOpenClick();
    // The data-slot rule for a file; tecFileName is the technology file given with it (by a recent
    // entry or the command line). Both are made absolute.
    void OpenDataFile(const QString& fileName, const std::optional<QString>& tecFileName = std::nullopt);
    // Opens DataFileName[ActiveDataIndex] into data set ActiveDataIndex. tecFileGiven: the caller
    // has put the technology file given with the layout into TecFileName, and the one a recent
    // entry of the layout records does not take its place.
    void GDSFileOpen(bool tecFileGiven = false);
    // "Replace 0" / "Replace 1" of the window-choice dialog.
    void ReplaceDataSet(int slot, const QString& fileName);
    // Starts another instance of the program with these arguments; throws when it cannot start.
    void StartSecondProcess(const QStringList& arguments);
    // How another instance is started: program and arguments, true when it started.
    std::function<bool(const QString&, const QStringList&)> StartDetachedProcess;
    void RecentFileMenuItemClick(int index);
    void MainMenu_FileClick();
    // A file dropped on the window, by its extension.
    void DropFile(const QString& fileName);
    void OpenCommandLine(const QStringList& arguments);

    // Structure lists.
    void SelectAndDrawStructure();
    void StructureListViewClick(int tag);
    void StructureListViewSelectItem(int tag);
    void StructureListViewColumnClick(int tag, int column);
    void SortStructureLists(int32_t listViewSort);
    void EditStructureSearchKeyUp();
    void Action_CopyStructureNameExecute();
    void Action_CopyAllStrictureNameExecute();
    void Action_InitializeStructureListWidthExecute();
    void SpeedButtonStructureListVisibleClick();
    void PopupMenu_StructureListPopup();
    void MainMenu_StructureClick();

    // Layer list and technology files.
    void SetLayers();
    void InitLayerListWidth();
    void LoadDefaultTecFilelist();
    void FillTecFileCombo();
    void Action_LoadTechnologyFileExecute();
    void Action_DefaultTecFileFolderExecute();
    void ComboBoxTecFilesSelect();
    void Action_InitializeLayerSettingExecute();
    void Action_AllLayerVisibleExecute();
    void Action_AllLayerNotVisibleExecute();
    void SpeedButtonLayerListVisibleClick();
    void ListViewLayerSelectItem();
    void ListViewLayerMouseUp(Qt::MouseButton button, int x);
    void TimerListViewUnSelectTimer();
    void MainMenu_LayerClick();
    void PopupMenu_LayerListPopup();
    // Loads a technology file into the layer table; nothing changes, TecFileName included, unless
    // the whole file reads (the error names file and line).
    void LoadTechnologyFile(const QString& fileName);
    // Caption, SetLayers and SearchViaHole after a technology-file load.
    void AfterTechnologyFileLoad();
    // The caption and the technology combo name the technology file in use (the combo no entry
    // when the file is not in its folder, which is listed again).
    void ShowTechnologyFileInUse();
    // "GDS II: [file 0, file 1], Technology: [technology file]", names without folders.
    QString TechnologyCaption() const;
    // The folder in which the layer-setup dialog's load and save dialogs start.
    void SetLayerSettingTecFileDir(const QString& folder);
    // The layer-setup branch of a double-click on the layer list: the dialog opens on layer slot.
    void ListViewLayerDblClickLayerSetup(int slot);

    // Memos (the memo window does the rest).
    // Shows the memo window or closes it, as the memo tool is switched on or off.
    void SetGDSMemoFormShown(bool shown);
    // Structures of data set 0 and their names ("" outside the data set).
    int32_t Structure0Count() const;
    QString Structure0Name(int32_t index) const;
    // Centres layout window 0 on a point of its shown structure, in any turn or mirror of the
    // view. Nothing happens while the program is busy or when window 0 shows nothing.
    void MoveToStructurePoint(TPoint p);

    // A ".csv" file to open or save, asked in the folder of the active data set; empty when the
    // user cancels. The dialog itself is CsvFileChooser, which tests replace.
    QString ChooseCsvFile(QWidget* parent, TFileChoice choice);
    std::function<QString(QWidget* parent, TFileChoice choice, const QString& folder)> CsvFileChooser;
    // The technology file to load, asked starting in a folder; tests replace the dialog.
    std::function<QString(const QString& startFolder)> TechnologyFileChooser;

    // Typed move-to, preset points and the snap grid.
    void ButtonMoveClick();
    void EditMoveToKeyUp();
    void ButtonPresetMoveClick(int tag);
    void EditSnapgridKeyUp();
    // The snap-grid field shows the grid in force.
    void ShowSnapGrid();
    void ButtonLoadPointFileClick();
    void ButtonSavePointFileClick();
    void Action_MoveToExecute();
    void Label_MoveXDblClick();
    void Label_MoveYDblClick();
    void ButtonClosePresetMoveToClick();
    // The preset panel against the inner right edge of layout window 0's picture.
    void PlacePresetPanel();
    TPresetPoints PresetPoints() const;
    void SetPresetPoints(const TPresetPoints& rows);

    // Main-window placement.
    void ButtonWindowTopLeftClick();
    void ButtonWindowTopRightClick();
    void ButtonWindowBottomLeftClick();
    void ButtonWindowBottomRightClick();
    void ButtonWindowLeftHalfClick();
    void ButtonWindowRightHalfClick();
    void ButtonWindowTopHalfClick();
    void ButtonWindowBottomHalfClick();
    void Action_WindowAlignment_TopLeftExecute();
    void Action_WindowAlignment_TopRightExecute();
    void Action_WindowAlignment_BottomLeftExecute();
    void Action_WindowAlignment_BottomRightExecute();
    void Action_WindowAlignment_LeftHarfExecute();
    void Action_WindowAlignment_RighttHarfExecute();
    void Action_WindowAlignment_TopHarfExecute();
    void Action_WindowAlignment_BottomHarfExecute();
    void PlaceMainWindow(TWindowPlacement placement);
    // The work area of the screen that holds the main window's centre.
    QRect MainWindowWorkArea() const;
    // Each screen's work area; tests replace it.
    std::function<std::vector<QRect>()> ScreenWorkAreas;
    void PanelCADImage0Resize();
    // Window 0's picture: what the fixed rulers and the scroll bars leave of its panel (the panel
    // itself before the window exists).
    QWidget* Window0Picture() const;
    void PanelLeftResize();
    void PanelMainRightResize();
    void PanelMainCilentResize();
    // The welcome text in layout window 0 when it shows nothing, on a picture made anew.
    void WriteWelcomeText();
    // Compare mode and the layer compare.
    void ToolButtonCompareWindowClick();
    void Action_CompareWindowExecute();
    void ToolButtonCompareStructureClick();
    // Sets CompareBooleanMode and runs CompareExcute (simple 0, Boolean below 1000 1, no limit 2).
    void CompareWithMode(int32_t mode);
    void CompareExcute();
    void Action_AllLayerCompareExecute();
    void Action_AllLayerNotCompareExecute();
    // The compare branch of a double-click on the layer list: row of layer slot `slot`, x in the
    // list's client area. Returns false when x is not on the compare columns.
    bool ListViewLayerDblClick(int slot, int x);
    // A new structure or mode: the compare results of windows 0 and 1 and window 0's trace lists go.
    void ClearCompareAndTraceResults();
    // The open result dialog follows the compare results: its layer's new totals, or closed when
    // the layer has no differences any more (results cleared, a mode switch, a new compare).
    void UpdateCompareItemSearchForm();
    TCompareSearchHost& CompareSearchHost();
    QToolButton* ToolButtonCompareWindow = nullptr;
    QToolButton* ToolButtonCompareStructure = nullptr;
    QMenu* PopupMenu_Compare = nullptr;
    QMenu* MainMenu_Compare = nullptr;
    QAction* Action_CompareWindow = nullptr;
    QAction* Action_SimpleCompare = nullptr;
    QAction* Action_BooleanCompareMin = nullptr;
    QAction* Action_BooleanCompare = nullptr;
    QAction* MenuItem_SimpleCompare = nullptr;
    QAction* MenuItem_CompareBooleanMin = nullptr;
    QAction* MenuItem_CompareBoolean = nullptr;
    TCompareProgressPanel* PanelProgress = nullptr;
    // Commands, tool modes, tool bars and timers.
    void Action_FitToScreenExecute();
    void SpeedButtonFitToScreenClick() { Action_FitToScreenExecute(); }
    void Action_ZoomInExecute();
    void SpeedButtonZoomInClick() { Action_ZoomInExecute(); }
    void Action_ZoomOutExecute();
    void SpeedButtonZoomOutClick() { Action_ZoomOutExecute(); }
    void Action_RotateExecute();
    void Action_MirrorToXAxisExecute();
    void Action_MirrortoYAxisExecute();
    void Action_RedrawExecute();
    void Action_AscendHierarchyExecute();
    void Action_SnapShotExecute();
    void Action_DrawInformationExecute();
    void ToolButtonInformationClick();
    void Action_DrawSrefInsideExecute();
    void Action_ShowSrefInsideExecute();
    void Action_HideSrefInsideExecute();
    void ToolButtonDrawSrefInsideClick();
    // Action_DisplayHierarchy0Execute ... Action_DisplayHierarchy9Execute.
    void Action_DisplayHierarchyExecute(int depth);
    void Action_DrawTextExecute();
    void ToolButtonShowTextClick();
    void Action_DrawqGridExecute();
    void ToolButtonDrawGridClick();
    void Action_DrawHatchBtushExecute();
    void ToolButtonHatchEnableClick();
    void Action_DrawArefInsideExecute();
    void Action_CursorSnapToShapeExecute();
    void ToolButtonSnapCursorClick();
    void ComboBoxDirectionChange();
    void Action_RulerExecute();
    void ToolButtonRulerClick();
    void Action_AutoRulerExecute();
    void ToolButtonAutoRulerClick();
    void Action_WireTraceExecute();
    void ToolButtonWireTraceClick();
    void Action_GetPolygonDataExecute();
    void ToolButtonGetPolygonDataClick();
    void Action_MemoExecute();
    void ToolButtonMemoClick();
    void Action_CrosssectionViewExecute();
    void ToolButtonCrossSectionClick();
    void Action_ClearAllRulerExecute();
    void ToolButtonClearRulerClick() { Action_ClearAllRulerExecute(); }
    void Action_BirdseyeViewWindowExecute();
    void ToolButtonBirdseyeViewClick();
    void Action_DisplayFontSizeUpExecute();
    void Action_DisplayFontSizeDownExecute();
    void Action_InformationFontSizeUpExecute();
    void Action_InformationFontSizeDownExecute();
    void Action_RulerFontSizeUpExecute();
    void Action_RulerFontSizeDownExecute();
    // Action_Toolbar_FileExecute ... Action_Toolbar_WindowExecute.
    void Action_ToolbarExecute(TToolbarPanel panel);
    void PopupMenu_ToolbarPopup();
    void Action_AboutExecute();
    // The layer-setup and configuration dialogs, placed by the cursor and shown non-modally.
    void ToolButtonLayerSettingClick();
    void Action_ConfigExecute();
    void Action_ExitQuillaneExecute();
    void MainMenu_ToolClick();
    void MainMenu_ViewClick();
    void TimerBlinkTimer();
    void TimerGetKeyStateTimer();
    void TimerResizeRedrawTimer();
    void TimerRestoreBoundsTimer();
    // Redraw or clear every layout window.
    void RedrawOrClearLayoutWindows();
    // Menu items (of the layout windows too) show the first key string of their command's
    // shortcut row; run again whenever the shortcut tables change.
    void UpdateShortcutTexts();
    // The menu item of a command, nullptr when it has none.
    QAction* CommandAction(TCommand command) const { return CommandActions[static_cast<size_t>(command)]; }
    // The main window's key events (key preview of every control inside it): a press is
    // recorded, its key's release runs the rows of the press's modifiers once.
    void FormKeyDown(const QKeyEvent& event);
    void FormKeyUp(const QKeyEvent& event, bool inTextBox);
    // Places a dialog by the mouse cursor on the screen under it (configuration, layer setup).
    static void PlaceDialogByCursor(QWidget* dialog);
    // Main-window parts that other windows fill in: the cross-section window and the memo window.
    void CloseCrossSectionWindow();
    void ShowGDSMemoForm();
    void CloseGDSMemoForm();

    std::array<QAction*, CommandCount> CommandActions{};
    TPressedKeys HeldKeys;     // keys down now, in any window of the program
    TPressedKeys PressedKeys;  // keys that went down in the main window, for its shortcuts
    std::function<Qt::MouseButtons()> MouseButtonsNow;  // the mouse buttons held now
    QToolButton* ToolButtonRuler = nullptr;
    QToolButton* ToolButtonAutoRuler = nullptr;
    QToolButton* ToolButtonWireTrace = nullptr;
    QToolButton* ToolButtonGetPolygonData = nullptr;
    QToolButton* ToolButtonMemo = nullptr;
    QToolButton* ToolButtonCrossSection = nullptr;
    QToolButton* ToolButtonMoveTo = nullptr;
    QToolButton* ToolButtonLayerSetting = nullptr;
    QToolButton* ToolButtonBirdseyeView = nullptr;
    QToolButton* ToolButtonRotate = nullptr;
    QToolButton* ToolButtonXMirror = nullptr;  // mirror about the Y axis
    QToolButton* ToolButtonYMirror = nullptr;  // mirror about the X axis
    QToolButton* ToolButtonInformation = nullptr;
    QToolButton* ToolButtonSnapShot = nullptr;
    QToolButton* SpeedButtonFitToScreen = nullptr;
    QToolButton* SpeedButtonZoomIn = nullptr;
    QToolButton* SpeedButtonZoomOut = nullptr;
    QWidget* PanelHighlighter = nullptr;      // wire-trace colours, over window 0
    TWirePalette* WireColorButtons = nullptr;  // trace colours and erase, on PanelHighlighter
    QWidget* PanelGetPolygonData = nullptr;   // polygon-data results, over window 0
    QMenu* MainMenu_View = nullptr;
    QMenu* MainMenu_Tool = nullptr;
    QMenu* PopupMenu_Toolbar = nullptr;
    std::array<QAction*, ToolbarPanelCount> ToolbarMenuItems{};  // View > Toolbar, by panel

    // Widgets (names as the other windows refer to them).
    std::array<TCADImageForm*, 3> CADImages{};
    std::array<TStructureListView*, 2> StructureLists{};
    TLayerListView* ListViewLayer = nullptr;
    QPlainTextEdit* PolygonDataMemo = nullptr;
    TPolygonDataPanel* PolygonDataModeButtons = nullptr;  // output mode, on PanelGetPolygonData
    QTimer* TimerBlink = nullptr;
    QTimer* TimerGetKeyState = nullptr;
    QTimer* TimerResizeRedraw = nullptr;  // layout windows 0 and 1 drawn again 100 ms after a resize
    QTimer* TimerRestoreBounds = nullptr;  // the remembered bounds applied 50 ms after a restore from maximised
    // The check-style tool buttons by tool, and the plain clear-rulers button.
    std::array<QToolButton*, ToolCount> ToolButtons{};
    QToolButton* ToolButtonClearRuler = nullptr;
    QTimer* TimerListViewUnSelect = nullptr;
    std::array<QAction*, RecentFileCount> RecentFilesMenuItem{};
    std::array<QLabel*, 3> StatusBarPanels{};

    QSplitter* MainSplitter = nullptr;  // PanelLeft | PanelMainCilent | PanelMainRight
    QWidget* PanelLeft = nullptr;
    QWidget* PanelLeftClient = nullptr;
    QToolButton* SpeedButtonLayersListisible = nullptr;
    QPushButton* ButtonLoadTecFile = nullptr;
    QComboBox* ComboBoxTecFiles = nullptr;
    QPushButton* ButtonLayerSettingInit = nullptr;
    QWidget* PanelMainCilent = nullptr;
    QSplitter* SplitterCADImageCenter = nullptr;
    QWidget* PanelCADImage0 = nullptr;
    QWidget* PanelCADImage1 = nullptr;
    QWidget* PanelMainRight = nullptr;
    QWidget* PanelMainRightTop = nullptr;
    QWidget* PanelMainRightClient = nullptr;
    QSplitter* PanelMainRightClientClient = nullptr;
    QToolButton* SpeedButtonStructureListVisible = nullptr;
    QLineEdit* EditSnapgrid = nullptr;
    QComboBox* ComboBoxDirection = nullptr;
    QLineEdit* EditStructureSearch = nullptr;
    QPushButton* ButtonSearchBoxClear = nullptr;
    QLabel* Label_SnapGrid = nullptr;
    QLabel* Label_MoveX = nullptr;
    QLabel* Label_MoveY = nullptr;
    QLineEdit* EditMoveToX = nullptr;
    QLineEdit* EditMoveToY = nullptr;
    QPushButton* ButtonMove = nullptr;
    QFrame* PanelPresetMoveTo = nullptr;
    QLabel* LabelMoveToX = nullptr;
    QLabel* LabelMoveToY = nullptr;
    QPushButton* ButtonLoadPointFile = nullptr;
    QPushButton* ButtonSavePointFile = nullptr;
    QPushButton* ButtonClosePresetMoveTo = nullptr;
    std::array<QLineEdit*, PresetPointCount> EditPresetLabel{};
    std::array<QLineEdit*, PresetPointCount> EditPresetMoveToX{};
    std::array<QLineEdit*, PresetPointCount> EditPresetMoveToY{};
    std::array<QPushButton*, PresetPointCount> ButtonPresetMove{};

    QWidget* ControlBar_ToolButton = nullptr;
    std::array<QWidget*, ToolbarPanelCount> ToolbarPanels{};  // Panel_Toolbar_File ... by TToolbarPanel
    QToolButton* ToolButtonGDSFileOpen = nullptr;
    QToolButton* ToolButtonDrawGrid = nullptr;
    QToolButton* ToolButtonShowText = nullptr;
    QToolButton* ToolButtonHatchEnable = nullptr;
    QToolButton* ToolButtonSnapCursor = nullptr;
    QToolButton* ToolButtonDrawSrefInside = nullptr;

    QMenu* MainMenu_File = nullptr;
    QMenu* MainMenu_RecentFiles = nullptr;
    QMenu* MainMenu_Layer = nullptr;
    QMenu* MainMenu_Structure = nullptr;
    QMenu* PopupMenu_StructureList = nullptr;
    QMenu* PopupMenu_LayerList = nullptr;
    QAction* MainMenu_SnapShot = nullptr;
    QAction* Action_FileOpen = nullptr;
    QAction* Action_LoadTechnologyFile = nullptr;
    QAction* Action_DefaultTecFileFolder = nullptr;
    QAction* Action_InitializeLayerSetting = nullptr;
    QAction* Action_AllLayerVisible = nullptr;
    QAction* Action_AllLayerNotVisible = nullptr;
    QAction* Action_AllLayerCompare = nullptr;
    QAction* Action_AllLayerNotCompare = nullptr;
    QAction* Action_InitializeLayerListWidth = nullptr;
    QAction* Action_HideLayerList = nullptr;
    QAction* Action_CopyStructureName = nullptr;
    QAction* Action_CopyAllStrictureName = nullptr;
    QAction* Action_StructureListSortbyName = nullptr;
    QAction* Action_StructureListSortbyHierarchy = nullptr;
    QAction* Action_StructureListSortbyElementCount = nullptr;
    QAction* Action_InitializeStructureListWidth = nullptr;
    QAction* Action_HideStructureList = nullptr;
    QAction* Action_About = nullptr;
    QAction* Action_ExitQuillane = nullptr;

    TWindowSettings WindowSettings;  // what the settings file holds of the widgets

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;      // FormShow
    void resizeEvent(QResizeEvent* event) override;  // FormResize
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Tool modes: the tools a tool turns off, a tool button's handler by tool, the end of the
    // cross-section, the common steps of both ruler tools, and whether a window-0 tool may start.
    void TurnOffOtherTools(TTool tool);
    void RunToolButtonHandler(TTool tool);
    void RunToolCommand(TCommand command);
    void EndCrossSection();
    // A newly chosen structure: unturned and unmirrored buttons; the window's rulers, trace,
    // polygon data and cut line gone with their tool buttons up.
    void ResetTurnAndMirrorButtons();
    void ClearToolsOfStructure(TCADImageForm* window);
    void RulerToolTurnedOn(TTool tool);
    bool ToolMayTurnOn() const;
    // Tool bars, menus and the panels over window 0.
    void BuildCommandMenus();
    QAction* CommandMenuItem(QMenu* menu, const QString& caption, TCommand command, bool checkable = false);
    void BuildToolPanels();
    void SetCommandButtonEnabled(QToolButton* button, bool enabled);
    // A menu item with a tool button offers its command as the button does: enabled and down alike.
    void MenuItemFollowsButton(TCommand command, const QToolButton* button);
    // The snapshot button is enabled while window 0 shows a structure.
    void EnableSnapShotButton();
    void InstallKeyPreview();
    void FormCreate();
    void FormDestroy();
    void BuildPanels();
    void BuildMenus();
    void BuildToolbars();
    void BuildPolygonDataPanel();
    void PlaceToolbarPanels();
    void ReadToolbarPlacement();
    void ApplyWindowSettings();
    void CollectWindowSettings();
    void SetCaptions();
    // Width of a side panel of the main splitter (PanelLeft or PanelMainRight); the layout
    // windows' panel takes the rest. A folded side panel keeps the width for its unfolding.
    void SetMainPanelWidth(QWidget* panel, int width);
    void SetMainSplitterSize(QWidget* panel, int width);
    int MainPanelWidth(QWidget* panel) const;
    // Folding a side panel down to its fold button and back.
    QWidget* SidePanelClient(QWidget* panel) const;
    bool IsSidePanelFolded(QWidget* panel) const;
    void ToggleSidePanelFold(QWidget* panel);

    // A layout window made empty: it shows nothing until its next redraw.
    void ClearLayoutWindow(int index);
    void SetMaxStringWidth(int dataIndex, int32_t maxStringWidth);
    void LoadTechnologyFileOnOpen();
    void SearchViaHole();
    QString ChooseTechnologyFile(const QString& startFolder);
    void FillLayerListRows(bool zeroCompareCounts);
    // The message that the technology file's wire roles are wrong, naming the file.
    void ShowWireSettingWrong(const QString& reason);
    // The compare commands in the tool menu and the compare toolbar's buttons.
    void BuildCompareMenus(QMenu* tool);
    // The compare progress panel and the layer list's double-click.
    void ConnectCompareButtons();
    // In two-window mode every layer's compare box set or cleared.
    void SetAllLayersCompared(bool compared);
    TCompareSearchHost* CompareSearchHost_ = nullptr;
    void SetAllLayersVisible(bool visible);

    void BuildMoveToControls();
    void BuildPlacementAndResizeWatch();
    // Key releases and resizes of the controls this window watches for the move-to fields, the
    // panels and layout window 0.
    void WatchMoveToAndPanels(QObject* watched, QEvent* event);
    // Outer (frame) bounds of the main window, read and set.
    QRect OuterBounds() const;
    void SetOuterBounds(const QRect& bounds);
    bool IsFreeFloating() const;
    // The frame inside the work area at first showing (FormShow), again once the frame is known;
    // the position it then has is the remembered one.
    void ClampFrameIntoWorkArea();
    // `normal` (the frame's position and the client size) becomes the remembered bounds.
    void RememberBounds(const QRect& normal);
    // The remembered bounds, with the window's frame, brought inside the work area of their
    // screen: a restore never brings back a window that does not fit.
    void ClampRememberedBoundsIntoWorkArea();
    void ApplyRememberedBounds();
    // Returns to the remembered bounds once the platform has set its own restored geometry.
    void RestoreRememberedBounds();
    // Keeps the bounds of the normal state while the window is in it.
    void NoteNormalBounds();

    bool FirstShown_ = false;
    bool FrameClampPending_ = false;  // shown before the window manager framed it
    bool WelcomePending_ = false;
    bool StateSetByCode_ = false;  // the next window-state change was asked for by a placement
    bool RestorePending_ = false;  // restored from maximised: the remembered bounds are due
    int RestoreRounds_ = 0;        // rounds of the restore timer so far
    QRect LastNormal_;               // position and client size when last in the normal state
    QRect LastNormalFrame_;          // the frame then (a maximised window's frame differs)
    int PanelLeftFoldedFrom_ = 0;   // the left panel's width before it was folded
    int PanelRightFoldedFrom_ = 0;  // the right panel's width before it was folded
    bool Destroyed_ = false;
};

// The layout file name shown in captions: the name without its folder.
QString FileNameWithoutFolder(const QString& fileName);
