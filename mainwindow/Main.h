#pragma once
// The main window: start-up and exit, opening layout files, the structure lists, the layer list
// and the choice of technology file. Its data lives in TMainFormData; the widgets mirror it.
#include "layoutdb/MainFormData.h"
#include "layoutwindow/CADImageHost.h"
#include "mainwindow/SettingsFile.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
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
class TLayerListView;
class TStructureListView;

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
    void ShowMessageBox(const QString& text) override;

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
    // The data-slot rule for file F; recentTecFile when F comes from a recent entry.
    void OpenDataFile(const QString& F, const std::optional<QString>& recentTecFile = std::nullopt);
    // Opens DataFileName[ActiveDataIndex] into data set ActiveDataIndex.
    void GDSFileOpen();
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
    // Loads a technology file into the layer table; nothing changes, TecFileName included, unless
    // the whole file reads (the error names file and line).
    void LoadTechnologyFile(const QString& fileName);
    // Caption, SetLayers and SearchViaHole after a technology-file load.
    void AfterTechnologyFileLoad();
    // A double-click on the layer list at x: the layer setup dialog opens on that layer.
    void ListViewLayerDblClick(int x);
    // The layer setup and configuration dialogs, placed beside the cursor.
    void ToolButtonLayerSettingClick();
    void Action_ConfigExecute();

    // Widgets (names as the other windows refer to them).
    std::array<TCADImageForm*, 3> CADImages{};
    std::array<TStructureListView*, 2> StructureLists{};
    TLayerListView* ListViewLayer = nullptr;
    QPlainTextEdit* PolygonDataMemo = nullptr;
    QTimer* TimerBlink = nullptr;
    QTimer* TimerGetKeyState = nullptr;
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

private:
    void FormCreate();
    void FormDestroy();
    void BuildPanels();
    void BuildMenus();
    void BuildToolbars();
    void PlaceToolbarPanels();
    void ReadToolbarPlacement();
    void ApplyWindowSettings();
    void CollectWindowSettings();
    void SetCaptions();
    // Width of a panel of the main splitter; the layout windows' panel takes the rest.
    void SetMainPanelWidth(QWidget* panel, int width);
    int MainPanelWidth(QWidget* panel) const;

    // A layout window made empty: it shows nothing until its next redraw.
    void ClearLayoutWindow(int index);
    void SetMaxStringWidth(int dataIndex, int32_t maxStringWidth);
    QString TechnologyCaption() const;
    void LoadTechnologyFileOnOpen();
    void SearchViaHole();
    QString ChooseTechnologyFile(const QString& startFolder);
    void FillLayerListRows(bool zeroCompareCounts);
    void SetAllLayersVisible(bool visible);

    int PanelLeftFoldedFrom_ = 0;   // the left panel's width before it was folded
    int PanelRightFoldedFrom_ = 0;  // the right panel's width before it was folded
    bool Destroyed_ = false;
};

// The layout file name shown in captions: the name without its folder.
QString FileNameWithoutFolder(const QString& fileName);
