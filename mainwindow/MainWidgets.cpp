// The main window's widgets: panels and splitters, menus, the tool-bar strip and the status bar,
// and how the settings file's window values are applied to them and read back.
#include "mainwindow/Main.h"

#include "mainwindow/About.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/StructureListView.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Builds the main window's widget tree in code and moves stored window settings into and out of
// it. BuildPanels lays out a tool-bar strip above a three-pane horizontal splitter (layer panel,
// two layout-window panels, structure panel) plus the status bar, and BuildMenus creates menus
// whose actions the pop-up menus reuse. ApplyWindowSettings pushes WindowSettings and the stored
// panel widths onto these widgets and CollectWindowSettings reads them back, so both need the
// widgets built first. Side panels fold to FoldedPanelWidth, the size of their square fold
// buttons, and remember the width to unfold to.
constexpr int FoldedPanelWidth = 16;

// Wraps a box layout in a new widget with no margins and 2-pixel spacing; a widget made without a
// parent is reparented when added to a layout or splitter.
QWidget* PanelWithLayout(QBoxLayout* layout, QWidget* parent = nullptr)
{
    auto* panel = new QWidget(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    panel->setLayout(layout);
    return panel;
}

// Fold buttons are square at FoldedPanelWidth, so a folded panel is exactly one button wide.
QToolButton* FoldButton(const QString& hint, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setFixedSize(FoldedPanelWidth, FoldedPanelWidth);
    return button;
}

}  // namespace

void TMainForm::BuildPanels()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // The column stacks the tool-bar strip over the main splitter; only the splitter gets stretch,
    // so the strip keeps the height PlaceToolbarPanels gives it.
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ControlBar_ToolButton = new QWidget(central);
    column->addWidget(ControlBar_ToolButton);
    MainSplitter = new QSplitter(Qt::Horizontal, central);
    // Panes cannot be dragged down to nothing; folding goes through ToggleSidePanelFold instead.
    MainSplitter->setChildrenCollapsible(false);
    column->addWidget(MainSplitter, 1);

    // Left: the technology-file choice above the layer list, and the button that folds them.
    PanelLeft = PanelWithLayout(new QHBoxLayout);
    PanelLeftClient = PanelWithLayout(new QVBoxLayout, PanelLeft);
    auto* tecRow = new QHBoxLayout;
    ButtonLoadTecFile = new QPushButton(QStringLiteral("TecFile..."), PanelLeftClient);
    // The tec-file combo starts hidden and shares the row with the load button, each with stretch
    // 1.
    ComboBoxTecFiles = new QComboBox(PanelLeftClient);
    ComboBoxTecFiles->hide();
    ButtonLayerSettingInit = new QPushButton(QStringLiteral("Init"), PanelLeftClient);
    tecRow->addWidget(ButtonLoadTecFile, 1);
    tecRow->addWidget(ComboBoxTecFiles, 1);
    tecRow->addWidget(ButtonLayerSettingInit);
    // The cast holds because PanelLeftClient was just built with a QVBoxLayout.
    static_cast<QVBoxLayout*>(PanelLeftClient->layout())->addLayout(tecRow);
    ListViewLayer = new TLayerListView(*this, PanelLeftClient);
    // The custom policy sends right-clicks to the lambda connected at the end, which opens
    // PopupMenu_LayerList.
    ListViewLayer->setContextMenuPolicy(Qt::CustomContextMenu);
    PanelLeftClient->layout()->addWidget(ListViewLayer);
    auto* leftButtons = PanelWithLayout(new QVBoxLayout, PanelLeft);
    SpeedButtonLayersListisible =
        FoldButton(QStringLiteral("レイヤーリスト表示切替え"), QStyle::SP_ArrowLeft, leftButtons);
    leftButtons->layout()->addWidget(SpeedButtonLayersListisible);
    // The stretch keeps the fold button at the top of its column.
    static_cast<QVBoxLayout*>(leftButtons->layout())->addStretch();
    // Client first, then buttons, so the fold button sits on the panel's inner edge; the right
    // panel adds them in the opposite order.
    PanelLeft->layout()->addWidget(PanelLeftClient);
    PanelLeft->layout()->addWidget(leftButtons);

    // Centre: the two layout windows side by side.
    PanelMainCilent = PanelWithLayout(new QVBoxLayout);
    SplitterCADImageCenter = new QSplitter(Qt::Horizontal, PanelMainCilent);
    PanelCADImage0 = PanelWithLayout(new QVBoxLayout);
    PanelCADImage1 = PanelWithLayout(new QVBoxLayout);
    SplitterCADImageCenter->addWidget(PanelCADImage0);
    SplitterCADImageCenter->addWidget(PanelCADImage1);
    PanelMainCilent->layout()->addWidget(SplitterCADImageCenter);

    // Right: the snap grid and ruler direction, the structure search and the structure lists.
    PanelMainRight = PanelWithLayout(new QHBoxLayout);
    auto* rightButtons = PanelWithLayout(new QVBoxLayout, PanelMainRight);
    SpeedButtonStructureListVisible = FoldButton(QStringLiteral("Hide StructureList"), QStyle::SP_ArrowRight, rightButtons);
    rightButtons->layout()->addWidget(SpeedButtonStructureListVisible);
    static_cast<QVBoxLayout*>(rightButtons->layout())->addStretch();
    PanelMainRightClient = PanelWithLayout(new QVBoxLayout, PanelMainRight);
    PanelMainRightTop = PanelWithLayout(new QHBoxLayout, PanelMainRightClient);
    EditSnapgrid = new QLineEdit(PanelMainRightTop);
    EditSnapgrid->setFixedWidth(100);
    // The snap grid and direction controls start disabled.
    EditSnapgrid->setEnabled(false);
    ComboBoxDirection = new QComboBox(PanelMainRightTop);
    ComboBoxDirection->addItems({QStringLiteral("AnyAngle"), QStringLiteral("Diagonal"), QStringLiteral("X/Y Axis")});
    ComboBoxDirection->setEnabled(false);
    PanelMainRightTop->layout()->addWidget(EditSnapgrid);
    PanelMainRightTop->layout()->addWidget(ComboBoxDirection);
    auto* searchRow = new QHBoxLayout;
    EditStructureSearch = new QLineEdit(PanelMainRightClient);
    EditStructureSearch->setToolTip(QStringLiteral("ストラクチャの検索"));
    // The main window filters the search box's events; eventFilter turns each key release into
    // EditStructureSearchKeyUp.
    EditStructureSearch->installEventFilter(this);
    ButtonSearchBoxClear = new QPushButton(QStringLiteral("X"), PanelMainRightClient);
    ButtonSearchBoxClear->setFixedWidth(24);
    searchRow->addWidget(EditStructureSearch, 1);
    searchRow->addWidget(ButtonSearchBoxClear);
    // The vertical splitter is created empty here, taking the stretch in the right column.
    PanelMainRightClientClient = new QSplitter(Qt::Vertical, PanelMainRightClient);
    auto* rightColumn = static_cast<QVBoxLayout*>(PanelMainRightClient->layout());
    rightColumn->addWidget(PanelMainRightTop);
    rightColumn->addLayout(searchRow);
    rightColumn->addWidget(PanelMainRightClientClient, 1);
    PanelMainRight->layout()->addWidget(rightButtons);
    PanelMainRight->layout()->addWidget(PanelMainRightClient);

    MainSplitter->addWidget(PanelLeft);
    MainSplitter->addWidget(PanelMainCilent);
    MainSplitter->addWidget(PanelMainRight);
    // Only the centre gets stretch, so resizing the window goes mostly to the layout windows while
    // side panes keep their widths.
    MainSplitter->setStretchFactor(1, 1);

    // Panel 2 takes stretch 1 and fills the rest of the bar; panels 0 and 1 get the fixed widths
    // below.
    for (size_t i = 0; i < StatusBarPanels.size(); ++i) {
        StatusBarPanels[i] = new QLabel(statusBar());
        statusBar()->addWidget(StatusBarPanels[i], i == 2 ? 1 : 0);
    }
    StatusBarPanels[0]->setFixedWidth(140);
    StatusBarPanels[1]->setFixedWidth(200);

    connect(ButtonLoadTecFile, &QPushButton::clicked, this, &TMainForm::Action_LoadTechnologyFileExecute);
    connect(ButtonLayerSettingInit, &QPushButton::clicked, this, &TMainForm::Action_InitializeLayerSettingExecute);
    // activated fires only on a user's choice, not when the index is set in code.
    connect(ComboBoxTecFiles, &QComboBox::activated, this, &TMainForm::ComboBoxTecFilesSelect);
    connect(SpeedButtonLayersListisible, &QToolButton::clicked, this, &TMainForm::SpeedButtonLayerListVisibleClick);
    connect(SpeedButtonStructureListVisible, &QToolButton::clicked, this, &TMainForm::SpeedButtonStructureListVisibleClick);
    // The clear button empties the search box directly, with no main-window handler.
    connect(ButtonSearchBoxClear, &QPushButton::clicked, EditStructureSearch, &QLineEdit::clear);
    connect(ListViewLayer, &QTreeWidget::itemSelectionChanged, this, &TMainForm::ListViewLayerSelectItem);
    connect(ListViewLayer, &TLayerListView::MouseReleased, this, &TMainForm::ListViewLayerMouseUp);
    connect(ListViewLayer, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The point arrives in viewport coordinates and is mapped to the screen for the pop-up.
        PopupMenu_LayerList->popup(ListViewLayer->viewport()->mapToGlobal(at));
    });
}

void TMainForm::BuildMenus()
{
    // Adds a captioned action to a menu, connects it to a no-argument handler and returns it so
    // the pop-up menus can reuse it.
    auto action = [this](QMenu* menu, const QString& caption, void (TMainForm::*handler)()) {
        QAction* a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    MainMenu_File = menuBar()->addMenu(QStringLiteral("File(&F)"));
    Action_FileOpen = action(MainMenu_File, QStringLiteral("FileOpen(&O)..."), &TMainForm::ToolButtonGDSFileOpenClick);
    MainMenu_RecentFiles = MainMenu_File->addMenu(QStringLiteral("Recent Files(&R)"));
    // Recent-file actions are only created and connected here; each lambda passes its own slot
    // index to RecentFileMenuItemClick.
    for (int i = 0; i < RecentFileCount; ++i) {
        RecentFilesMenuItem[static_cast<size_t>(i)] = new QAction(this);
        connect(RecentFilesMenuItem[static_cast<size_t>(i)], &QAction::triggered, this, [this, i] { RecentFileMenuItemClick(i); });
    }
    // CommandMenuItem builds items bound to TCommand values rather than to member handlers.
    MainMenu_SnapShot = CommandMenuItem(MainMenu_File, QStringLiteral("SnapShot(&S)"), TCommand::SnapShot);
    MainMenu_File->addSeparator();
    Action_ExitQuillane = MainMenu_File->addAction(QStringLiteral("Exit(&X)"));
    connect(Action_ExitQuillane, &QAction::triggered, this, &TMainForm::Action_ExitQuillaneExecute);
    connect(MainMenu_File, &QMenu::aboutToShow, this, &TMainForm::MainMenu_FileClick);

    MainMenu_Layer = menuBar()->addMenu(QStringLiteral("Layer(&L)"));
    Action_LoadTechnologyFile =
        action(MainMenu_Layer, QStringLiteral("Load Technology File(&T)..."), &TMainForm::Action_LoadTechnologyFileExecute);
    Action_DefaultTecFileFolder =
        action(MainMenu_Layer, QStringLiteral("Default TecFileFolder(&D)..."), &TMainForm::Action_DefaultTecFileFolderExecute);
    Action_InitializeLayerSetting =
        action(MainMenu_Layer, QStringLiteral("Initialize Layer Setting(&I)"), &TMainForm::Action_InitializeLayerSettingExecute);
    MainMenu_Layer->addSeparator();
    Action_AllLayerVisible = action(MainMenu_Layer, QStringLiteral("All Layer Visible(&A)"), &TMainForm::Action_AllLayerVisibleExecute);
    Action_AllLayerNotVisible =
        action(MainMenu_Layer, QStringLiteral("All Layer Not Visible(&N)"), &TMainForm::Action_AllLayerNotVisibleExecute);
    Action_AllLayerCompare = CommandMenuItem(MainMenu_Layer, QStringLiteral("All Layer Compare(&C)"), TCommand::AllLayerCompare);
    Action_AllLayerNotCompare =
        CommandMenuItem(MainMenu_Layer, QStringLiteral("All Layer Not Compare(&O)"), TCommand::AllLayerNotCompare);
    MainMenu_Layer->addSeparator();
    CommandMenuItem(MainMenu_Layer, QStringLiteral("Layer Setup(&L)..."), TCommand::LayerSetup);
    Action_InitializeLayerListWidth =
        action(MainMenu_Layer, QStringLiteral("Initialize LayerList Width(&W)"), &TMainForm::InitLayerListWidth);
    // Hide LayerList runs the same fold handler as the panel's arrow button.
    Action_HideLayerList = action(MainMenu_Layer, QStringLiteral("Hide LayerList(&H)"), &TMainForm::SpeedButtonLayerListVisibleClick);
    Action_HideLayerList->setCheckable(true);
    connect(MainMenu_Layer, &QMenu::aboutToShow, this, &TMainForm::MainMenu_LayerClick);

    MainMenu_Structure = menuBar()->addMenu(QStringLiteral("Structure(&S)"));
    Action_CopyStructureName =
        action(MainMenu_Structure, QStringLiteral("Copy StructureName(&C)"), &TMainForm::Action_CopyStructureNameExecute);
    Action_CopyAllStrictureName =
        action(MainMenu_Structure, QStringLiteral("Copy All StructureName(&A)"), &TMainForm::Action_CopyAllStrictureNameExecute);
    QMenu* sortMenu = MainMenu_Structure->addMenu(QStringLiteral("Sort by(&S)"));
    Action_StructureListSortbyName = sortMenu->addAction(QStringLiteral("Name(&N)"));
    Action_StructureListSortbyHierarchy = sortMenu->addAction(QStringLiteral("Hierarchy(&H)"));
    Action_StructureListSortbyElementCount = sortMenu->addAction(QStringLiteral("ElementCount(&E)"));
    // Each sort item passes its fixed key to SortStructureLists when triggered.
    const std::pair<QAction*, int32_t> sorts[] = {
        {Action_StructureListSortbyName, 1}, {Action_StructureListSortbyHierarchy, -3}, {Action_StructureListSortbyElementCount, -4}};
    for (const auto& [sortAction, key] : sorts) {
        sortAction->setCheckable(true);
        connect(sortAction, &QAction::triggered, this, [this, key] { SortStructureLists(key); });
    }
    Action_InitializeStructureListWidth = action(MainMenu_Structure, QStringLiteral("Initialize StructureList Width(&W)"),
                                                 &TMainForm::Action_InitializeStructureListWidthExecute);
    Action_HideStructureList =
        action(MainMenu_Structure, QStringLiteral("Hide StructureList(&H)"), &TMainForm::SpeedButtonStructureListVisibleClick);
    Action_HideStructureList->setCheckable(true);
    connect(MainMenu_Structure, &QMenu::aboutToShow, this, &TMainForm::MainMenu_StructureClick);

    BuildCommandMenus();

    // The structure pop-up reuses the menu bar's actions and sort submenu, so either place runs
    // the same handler.
    PopupMenu_StructureList = new QMenu(this);
    PopupMenu_StructureList->addAction(Action_CopyStructureName);
    PopupMenu_StructureList->addAction(Action_CopyAllStrictureName);
    PopupMenu_StructureList->addMenu(sortMenu);
    PopupMenu_StructureList->addAction(Action_InitializeStructureListWidth);

    PopupMenu_LayerList = new QMenu(this);
    // Items given a caption here are new actions connected to the same handlers as the Layer menu.
    PopupMenu_LayerList->addAction(QStringLiteral("Load Tec..."), this, &TMainForm::Action_LoadTechnologyFileExecute);
    PopupMenu_LayerList->addAction(QStringLiteral("Default TecFileFolder..."), this, &TMainForm::Action_DefaultTecFileFolderExecute);
    PopupMenu_LayerList->addAction(QStringLiteral("Initialize LayerSetting"), this, &TMainForm::Action_InitializeLayerSettingExecute);
    PopupMenu_LayerList->addSeparator();
    PopupMenu_LayerList->addAction(QStringLiteral("All Layer Visible"), this, &TMainForm::Action_AllLayerVisibleExecute);
    PopupMenu_LayerList->addAction(QStringLiteral("All Layer Not Visible"), this, &TMainForm::Action_AllLayerNotVisibleExecute);
    PopupMenu_LayerList->addAction(Action_AllLayerCompare);
    PopupMenu_LayerList->addAction(Action_AllLayerNotCompare);
    PopupMenu_LayerList->addSeparator();
    PopupMenu_LayerList->addAction(QStringLiteral("Initialize LayerList Width"), this, &TMainForm::InitLayerListWidth);
    connect(PopupMenu_LayerList, &QMenu::aboutToShow, this, &TMainForm::PopupMenu_LayerListPopup);
}

void TMainForm::PlaceToolbarPanels()
{
    // Panels keep their stored edges; one that would overlap the panel before it in its row moves
    // right of it, and one that would then pass the window's right edge starts a new row. A
    // resized window places them again from the stored edges.
    std::vector<int> order;
    // Each panel is sized to its contents and shown or hidden by its stored Visible flag; only
    // visible ones are placed.
    for (int i = 0; i < ToolbarPanelCount; ++i) {
        QWidget* panel = ToolbarPanels[static_cast<size_t>(i)];
        panel->adjustSize();
        panel->setVisible(WindowSettings.Toolbars[static_cast<size_t>(i)].Visible);
        if (WindowSettings.Toolbars[static_cast<size_t>(i)].Visible)
            order.push_back(i);
    }
    auto placement = [this](int i) { return WindowSettings.Toolbars[static_cast<size_t>(i)]; };
    // Stable sort by stored (Top, Left), so panels are placed row by row from the left and ties
    // keep index order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return std::pair(placement(a).Top, placement(a).Left) < std::pair(placement(b).Top, placement(b).Left);
    });
    // The row limit is the window width, but never below 320 pixels.
    const int available = std::max(width(), 320);
    int rowTop = -1;
    int rowRight = 0;
    int bottom = 0;
    int wrappedTop = 0;
    for (int i : order) {
        QWidget* panel = ToolbarPanels[static_cast<size_t>(i)];
        const TToolbarPlacement at = placement(i);
        // After a wrap, later panels cannot go above the wrapped row's top.
        int top = std::max(at.Top, wrappedTop);
        if (top != rowTop) {
            rowTop = top;
            rowRight = 0;
        }
        // A panel starts at least 2 pixels right of the previous one in its row. Example: width
        // 800, three panels 300 wide and 30 high stored at Top 0, Left 0: they land at 2, then 304
        // (ending at 604), and the third would reach 906, so it wraps to top 32, left 2.
        int left = std::max(at.Left, rowRight + 2);
        // The first panel of a row never wraps, even when wider than the window.
        if (rowRight > 0 && left + panel->width() > available) {
            top = wrappedTop = bottom + 2;
            rowTop = top;
            left = 2;
        }
        panel->move(left, top);
        rowRight = left + panel->width();
        bottom = std::max(bottom, top + panel->height());
    }
    // The strip height is the lowest panel bottom plus 2, or 0 when no panel is visible.
    ControlBar_ToolButton->setFixedHeight(order.empty() ? 0 : bottom + 2);
}

void TMainForm::ApplyWindowSettings()
{
    SetMainPanelWidth(PanelLeft, PanelLeftWidth);
    SetMainPanelWidth(PanelMainRight, PanelRightWidth);
    // The stored state is applied only when WindowStateFromSetting recognises it.
    if (const std::optional<Qt::WindowState> state = WindowStateFromSetting(WindowSettings.State))
        setWindowState(*state);
    PlaceToolbarPanels();
    ListViewLayer->setColumnWidth(TLayerListView::NameColumn, WindowSettings.LayerListNameColumnWidth);
    ShowSnapGrid();
    ComboBoxDirection->setCurrentIndex(Direction);
}

void TMainForm::CollectWindowSettings()
{
    WindowSettings.State = WindowStateToSetting(windowState());
    for (int i = 0; i < ToolbarPanelCount; ++i) {
        const QWidget* panel = ToolbarPanels[static_cast<size_t>(i)];
        TToolbarPlacement& at = WindowSettings.Toolbars[static_cast<size_t>(i)];
        // isVisibleTo the strip reads the panel's own visibility, so it holds even while the main
        // window itself is hidden.
        at.Visible = panel->isVisibleTo(ControlBar_ToolButton);
        // A hidden panel keeps its last stored position.
        if (at.Visible) {
            at.Left = panel->x();
            at.Top = panel->y();
        }
    }
    WindowSettings.LayerListNameColumnWidth = ListViewLayer->columnWidth(TLayerListView::NameColumn);
}

// Reads the splitter size at the panel's index; QList::value gives 0 when the panel is not in the
// splitter.
int TMainForm::MainPanelWidth(QWidget* panel) const { return MainSplitter->sizes().value(MainSplitter->indexOf(panel)); }

QWidget* TMainForm::SidePanelClient(QWidget* panel) const { return panel == PanelLeft ? PanelLeftClient : PanelMainRightClient; }

// A panel counts as folded when its client is hidden relative to the panel, whether or not the
// window is shown.
bool TMainForm::IsSidePanelFolded(QWidget* panel) const { return !SidePanelClient(panel)->isVisibleTo(panel); }

void TMainForm::SetMainPanelWidth(QWidget* panel, int width)
{
    // A folded panel stays folded and unfolds to the new width.
    if (IsSidePanelFolded(panel)) {
        (panel == PanelLeft ? PanelLeftFoldedFrom_ : PanelRightFoldedFrom_) = width;
        return;
    }
    SetMainSplitterSize(panel, width);
}

void TMainForm::SetMainSplitterSize(QWidget* panel, int width)
{
    // Sets one side pane to width, keeps the other side pane and gives the centre the rest, at
    // least 1. Example: sizes 200, 600, 250 and width 300 for the left pane give 300, 500, 250.
    QList<int> sizes = MainSplitter->sizes();
    const int index = MainSplitter->indexOf(panel);
    int total = 0;
    for (int size : sizes)
        total += size;
    // When the sizes sum to 0 or less, the total falls back to MainFormWidth or width + 400,
    // whichever is larger.
    if (total <= 0)
        total = std::max(MainFormWidth, width + 400);
    sizes[index] = width;
    // Index 1 is the centre by the order BuildPanels adds panes, so the other side pane is 2 for
    // the left and 0 for the right.
    const int other = index == 0 ? 2 : 0;
    sizes[1] = std::max(total - width - sizes[other], 1);
    MainSplitter->setSizes(sizes);
}

void TMainForm::ToggleSidePanelFold(QWidget* panel)
{
    QWidget* client = SidePanelClient(panel);
    // Handle 1 lies between left and centre, handle 2 between centre and right; hiding it stops a
    // folded pane being dragged.
    QSplitterHandle* handle = MainSplitter->handle(panel == PanelLeft ? 1 : 2);
    int& foldedFrom = panel == PanelLeft ? PanelLeftFoldedFrom_ : PanelRightFoldedFrom_;
    if (!IsSidePanelFolded(panel)) {
        // Folded to the width of its button; the layout windows take the rest.
        foldedFrom = MainPanelWidth(panel);
        client->hide();
        handle->hide();
        panel->setFixedWidth(FoldedPanelWidth);
        SetMainSplitterSize(panel, FoldedPanelWidth);
    } else {
        // The fixed width set when folding is lifted before the remembered width is restored.
        panel->setMinimumWidth(0);
        panel->setMaximumWidth(QWIDGETSIZE_MAX);
        client->show();
        handle->show();
        SetMainSplitterSize(panel, foldedFrom);
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Every event passes through WatchMoveToAndPanels first; this filter never stops an event
    // itself and leaves the result to the base class.
    WatchMoveToAndPanels(watched, event);
    if (watched == EditStructureSearch && event->type() == QEvent::KeyRelease)
        EditStructureSearchKeyUp();
    return QMainWindow::eventFilter(watched, event);
}
