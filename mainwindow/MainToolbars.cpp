// The main window's tool bars and the View, Tool, Window and Help menus: buttons with drawn
// pictures, menu items that show their shortcut, and the states both take.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/MenuKeyText.h"
#include "mainwindow/About.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/CommandSteps.h"
#include "mainwindow/Config.h"
#include "mainwindow/LayerSetting.h"
#include "mainwindow/ShortcutKeyTables.h"
#include "mainwindow/StructureListView.h"
#include "mainwindow/ToolIcons.h"
#include "mainwindow/WirePalette.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The caption is added to the menu as an action tagged with its command, which lets
// UpdateShortcutTexts give it its key text. The action runs RunCommand when triggered. It is
// stored in CommandActions under its command, and a second item for the same command replaces the
// first there.
QAction* TMainForm::CommandMenuItem(QMenu* menu, const QString& caption, TCommand command, bool checkable)
{
    QAction* action = menu->addAction(caption);
    SetMenuItemCommand(action, command);
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    CommandActions[static_cast<size_t>(command)] = action;
    return action;
}

void TMainForm::BuildCommandMenus()
{
    // Items made with the file, layer and structure lists run their handlers directly; they are
    // listed here so that they show their shortcut too.
    const std::pair<QAction*, TCommand> listed[] = {
        {Action_FileOpen, TCommand::FileOpen},
        {Action_LoadTechnologyFile, TCommand::LoadTechnologyFile},
        {Action_InitializeLayerSetting, TCommand::InitializeLayerSetting},
        {Action_AllLayerVisible, TCommand::AllLayerVisible},
        {Action_AllLayerNotVisible, TCommand::AllLayerNotVisible},
        {Action_InitializeLayerListWidth, TCommand::InitializeLayerListWidth},
        {Action_HideLayerList, TCommand::HideLayerList},
        {Action_CopyStructureName, TCommand::CopyStructureName},
        {Action_CopyAllStrictureName, TCommand::CopyAllStrictureName},
        {Action_StructureListSortbyName, TCommand::StructureListSortbyName},
        {Action_StructureListSortbyHierarchy, TCommand::StructureListSortbyHierarchy},
        {Action_StructureListSortbyElementCount, TCommand::StructureListSortbyElementCount},
        {Action_InitializeStructureListWidth, TCommand::InitializeStructureListWidth},
        {Action_HideStructureList, TCommand::HideStructureList},
    };
    // These actions get the command tag and a CommandActions entry but no connection to
    // RunCommand, so triggering them still runs only the handlers they already have.
    for (const auto& [action, command] : listed) {
        SetMenuItemCommand(action, command);
        CommandActions[static_cast<size_t>(command)] = action;
    }

    MainMenu_View = menuBar()->addMenu(QStringLiteral("View(&V)"));
    CommandMenuItem(MainMenu_View, QStringLiteral("Fit to Screen(&F)"), TCommand::FitToScreen);
    CommandMenuItem(MainMenu_View, QStringLiteral("Zoom In(&I)"), TCommand::ZoomIn);
    CommandMenuItem(MainMenu_View, QStringLiteral("Zoom Out(&O)"), TCommand::ZoomOut);
    CommandMenuItem(MainMenu_View, QStringLiteral("Rotate(&R)"), TCommand::Rotate);
    CommandMenuItem(MainMenu_View, QStringLiteral("Mirror to X-Axis(&X)"), TCommand::MirrorToXAxis, true);
    CommandMenuItem(MainMenu_View, QStringLiteral("Mirror to Y-Axis(&Y)"), TCommand::MirrortoYAxis, true);
    CommandMenuItem(MainMenu_View, QStringLiteral("Redraw(&D)"), TCommand::Redraw);
    CommandMenuItem(MainMenu_View, QStringLiteral("Ascend Hierarchy"), TCommand::AscendHierarchy);
    MainMenu_View->addSeparator();
    CommandMenuItem(MainMenu_View, QStringLiteral("Draw Information"), TCommand::DrawInformation, true);
    CommandMenuItem(MainMenu_View, QStringLiteral("Draw SREF Inside"), TCommand::DrawSrefInside, true);
    CommandMenuItem(MainMenu_View, QStringLiteral("Draw Text Data"), TCommand::DrawText, true);
    CommandMenuItem(MainMenu_View, QStringLiteral("Draw Grid"), TCommand::DrawqGrid, true);
    CommandMenuItem(MainMenu_View, QStringLiteral("Draw Hatch Btush"), TCommand::DrawHatchBtush, true);
    CommandMenuItem(MainMenu_View, QStringLiteral("Draw Aref Inside"), TCommand::DrawArefInside, true);
    QMenu* hierarchy = MainMenu_View->addMenu(QStringLiteral("Display Hierarchy"));
    // Ten items, 0 to 9. Their commands are DisplayHierarchy0 plus the digit, so those enum values
    // must stay consecutive.
    for (int d = 0; d <= 9; ++d)
        CommandMenuItem(hierarchy, QString::number(d), static_cast<TCommand>(static_cast<int>(TCommand::DisplayHierarchy0) + d));
    MainMenu_View->addSeparator();
    QMenu* toolbars = MainMenu_View->addMenu(QStringLiteral("Toolbar(&T)"));
    // The Toolbar submenu and the tool bars' context menu hold the same actions, so a check set in
    // one shows in the other. Both refresh the checks from the panels' visibility just before they
    // open.
    PopupMenu_Toolbar = new QMenu(this);
    const char* const toolbarNames[ToolbarPanelCount] = {"File", "Compare", "Tool", "View", "OnOff", "Window"};
    for (int i = 0; i < ToolbarPanelCount; ++i) {
        // The toolbar commands follow Toolbar_File in the order of the names above, which is also
        // the index used in ToolbarMenuItems.
        const auto command = static_cast<TCommand>(static_cast<int>(TCommand::Toolbar_File) + i);
        ToolbarMenuItems[static_cast<size_t>(i)] = CommandMenuItem(toolbars, QString::fromUtf8(toolbarNames[i]), command, true);
        PopupMenu_Toolbar->addAction(ToolbarMenuItems[static_cast<size_t>(i)]);
    }
    connect(PopupMenu_Toolbar, &QMenu::aboutToShow, this, &TMainForm::PopupMenu_ToolbarPopup);
    connect(toolbars, &QMenu::aboutToShow, this, &TMainForm::PopupMenu_ToolbarPopup);
    CommandMenuItem(MainMenu_View, QStringLiteral("Bird's-eye View Window(&B)"), TCommand::BirdseyeViewWindow, true);
    MainMenu_View->addSeparator();
    CommandMenuItem(MainMenu_View, QStringLiteral("Display Font Size Up"), TCommand::DisplayFontSizeUp);
    CommandMenuItem(MainMenu_View, QStringLiteral("Display Font Size Down"), TCommand::DisplayFontSizeDown);
    CommandMenuItem(MainMenu_View, QStringLiteral("Information Font Size Up"), TCommand::InformationFontSizeUp);
    CommandMenuItem(MainMenu_View, QStringLiteral("Information Font Size Down"), TCommand::InformationFontSizeDown);
    CommandMenuItem(MainMenu_View, QStringLiteral("Ruler Font Size Up"), TCommand::RulerFontSizeUp);
    CommandMenuItem(MainMenu_View, QStringLiteral("Ruler Font Size Down"), TCommand::RulerFontSizeDown);
    // Just before the View menu opens, its enabled and checked states are copied from the buttons.
    connect(MainMenu_View, &QMenu::aboutToShow, this, &TMainForm::MainMenu_ViewClick);

    MainMenu_Tool = menuBar()->addMenu(QStringLiteral("Tool(&T)"));
    CommandMenuItem(MainMenu_Tool, QStringLiteral("Ruler(&R)"), TCommand::Ruler, true);
    CommandMenuItem(MainMenu_Tool, QStringLiteral("AutoRuler(&A)"), TCommand::AutoRuler, true);
    CommandMenuItem(MainMenu_Tool, QStringLiteral("Clear All Ruler(&L)"), TCommand::ClearAllRuler);
    CommandMenuItem(MainMenu_Tool, QStringLiteral("Wire Trace(&W)"), TCommand::WireTrace, true);
    CommandMenuItem(MainMenu_Tool, QStringLiteral("Get Polygon Data(&P)"), TCommand::GetPolygonData, true);
    CommandMenuItem(MainMenu_Tool, QStringLiteral("Memo(&M)"), TCommand::Memo, true);
    CommandMenuItem(MainMenu_Tool, QStringLiteral("Crosssection View(&C)"), TCommand::CrosssectionView, true);
    CommandMenuItem(MainMenu_Tool, QStringLiteral("Snap Cursor to Shape(&S)"), TCommand::CursorSnapToShape, true);
    CommandMenuItem(MainMenu_Tool, QStringLiteral("Move To(&V)"), TCommand::MoveTo, true);
    MainMenu_Tool->addSeparator();
    // The compare items go after the separator, at the end of the Tool menu.
    BuildCompareMenus(MainMenu_Tool);
    connect(MainMenu_Tool, &QMenu::aboutToShow, this, &TMainForm::MainMenu_ToolClick);

    QMenu* window = menuBar()->addMenu(QStringLiteral("Window(&W)"));
    QMenu* alignment = window->addMenu(QStringLiteral("Window Alignment"));
    const char* const alignments[] = {"TopLeft",  "TopRight",  "BottomLeft", "BottomRight",
                                      "LeftHalf", "RigthHalf", "TopHalft",   "BottomHalf"};
    // The eight alignment commands are WindowAlignment_TopLeft plus the index, in the order of the
    // captions above.
    for (int i = 0; i < 8; ++i)
        CommandMenuItem(alignment, QString::fromUtf8(alignments[i]),
                        static_cast<TCommand>(static_cast<int>(TCommand::WindowAlignment_TopLeft) + i));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help(&H)"));
    CommandMenuItem(help, QStringLiteral("Config(&C)..."), TCommand::Config);
    // The About item is also kept in Action_About.
    Action_About = CommandMenuItem(help, QStringLiteral("About(&A)..."), TCommand::About);
}

void TMainForm::BuildToolbars()
{
    // One tool button. It runs Handler when Handler is set and Command otherwise. Field, when set,
    // receives the created button so that the rest of the form can reach it.
    struct TButton {
        QString Name;
        QString Hint;
        TToolIcon Icon;
        int Detail;
        bool Checkable;
        TCommand Command;  // the command it stands for, run when it has no handler of its own
        QToolButton** Field;
        void (TMainForm::*Handler)();
    };
    // Creates the button on the bar, gives it its icon (drawn from Icon and Detail), tooltip and
    // checkable flag, and connects its click.
    auto addButton = [this](QToolBar* bar, const TButton& b) {
        auto* button = new QToolButton(bar);
        button->setObjectName(b.Name);
        button->setIcon(ToolIcon(b.Icon, b.Detail));
        button->setToolTip(b.Hint);
        button->setCheckable(b.Checkable);
        bar->addWidget(button);
        if (b.Field != nullptr)
            *b.Field = button;
        // clicked(), not toggled(): a button set by code runs nothing.
        connect(button, &QToolButton::clicked, this, [this, button, handler = b.Handler, command = b.Command] {
            // A checkable button has already toggled by the time clicked() arrives. While busy, it
            // is toggled back and nothing runs, so its state keeps matching the tool that stayed
            // as it was.
            if (BusyGuard::IsBusy()) {
                if (button->isCheckable())
                    button->setChecked(!button->isChecked());
                return;
            }
            if (handler != nullptr)
                (this->*handler)();
            else
                RunCommand(command);
        });
    };
    // Each tool bar sits in its own panel inside ControlBar_ToolButton, stored in ToolbarPanels
    // under its enum index. PlaceToolbarPanels arranges and shows these panels. A right-click on a
    // panel opens the shared toolbar menu at the cursor.
    auto toolbar = [this, &addButton](TToolbarPanel which, std::initializer_list<TButton> buttons) {
        auto* panel = new QWidget(ControlBar_ToolButton);
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QToolBar(panel);
        bar->setIconSize(QSize(20, 20));
        layout->addWidget(bar);
        for (const TButton& b : buttons)
            addButton(bar, b);
        ToolbarPanels[static_cast<size_t>(which)] = panel;
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(panel, &QWidget::customContextMenuRequested, this,
                [this, panel](const QPoint& at) { PopupMenu_Toolbar->popup(panel->mapToGlobal(at)); });
        return bar;
    };
    using T = TToolIcon;
    using C = TCommand;
    using F = TMainForm;
    // The File bar: opening a file and the snapshot.
    toolbar(TToolbarPanel::File, {
        {"ToolButtonGDSFileOpen", "FileOpen...", T::FileOpen, 0, false, C::FileOpen, &ToolButtonGDSFileOpen,
         &F::ToolButtonGDSFileOpenClick},
        {"ToolButtonSnapShot", "SnapShot", T::SnapShot, 0, false, C::SnapShot, &ToolButtonSnapShot, &F::Action_SnapShotExecute},
    });
    // The Compare bar: the checkable compare-mode button and the button that runs the boolean
    // compare.
    toolbar(TToolbarPanel::Compare, {
        {"ToolButtonCompareWindow", "Compare Mode", T::CompareWindow, 0, true, C::CompareWindow, &ToolButtonCompareWindow,
         &F::ToolButtonCompareWindowClick},
        {"ToolButtonCompareStructure", "Compare Excute", T::BooleanCompare, 0, false, C::BooleanCompare, &ToolButtonCompareStructure,
         &F::ToolButtonCompareStructureClick},
    });
    // Move To is the only button here without a handler of its own, so a click on it runs
    // RunCommand(MoveTo).
    toolbar(TToolbarPanel::Tool, {
        {"ToolButtonRuler", "Ruler", T::Ruler, 0, true, C::Ruler, &ToolButtonRuler, &F::ToolButtonRulerClick},
        {"ToolButtonClearRuler", "Clear All Ruler", T::ClearRuler, 0, false, C::ClearAllRuler, &ToolButtonClearRuler,
         &F::ToolButtonClearRulerClick},
        {"ToolButtonAutoRuler", "AutoRuler", T::AutoRuler, 0, true, C::AutoRuler, &ToolButtonAutoRuler, &F::ToolButtonAutoRulerClick},
        {"ToolButtonWireTrace", "Wire Trace", T::WireTrace, 0, true, C::WireTrace, &ToolButtonWireTrace, &F::ToolButtonWireTraceClick},
        {"ToolButtonGetPolygonData", "Get Polygon Data", T::PolygonData, 0, true, C::GetPolygonData, &ToolButtonGetPolygonData,
         &F::ToolButtonGetPolygonDataClick},
        {"ToolButtonMemo", "Memo", T::Memo, 0, true, C::Memo, &ToolButtonMemo, &F::ToolButtonMemoClick},
        {"ToolButtonCrossSection", "Crosssection View", T::CrossSection, 0, true, C::CrosssectionView, &ToolButtonCrossSection,
         &F::ToolButtonCrossSectionClick},
        {"ToolButtonLayerSetting", "Layer Setup", T::LayerSetting, 0, false, C::LayerSetup, &ToolButtonLayerSetting,
         &F::ToolButtonLayerSettingClick},
        {"ToolButtonMoveTo", "Move To", T::MoveTo, 0, true, C::MoveTo, &ToolButtonMoveTo, nullptr},
    });
    // The button named XMirror stands for MirrortoYAxis and YMirror for MirrorToXAxis, as their
    // hints say.
    toolbar(TToolbarPanel::View, {
        {"ToolButtonBirdseyeView", "Bird's-eye View Window", T::BirdseyeView, 0, true, C::BirdseyeViewWindow, &ToolButtonBirdseyeView,
         &F::ToolButtonBirdseyeViewClick},
        {"ToolButtonRotate", "Rotate", T::Rotate, 0, false, C::Rotate, &ToolButtonRotate, &F::Action_RotateExecute},
        {"ToolButtonXMirror", "Mirror to Y-Axis", T::XMirror, 0, true, C::MirrortoYAxis, &ToolButtonXMirror,
         &F::Action_MirrortoYAxisExecute},
        {"ToolButtonYMirror", "Mirror to X-Axis", T::YMirror, 0, true, C::MirrorToXAxis, &ToolButtonYMirror,
         &F::Action_MirrorToXAxisExecute},
        {"SpeedButtonFitToScreen", "Fit to Screen", T::FitToScreen, 0, false, C::FitToScreen, &SpeedButtonFitToScreen,
         &F::Action_FitToScreenExecute},
        {"SpeedButtonZoomIn", "Zoom In", T::ZoomIn, 0, false, C::ZoomIn, &SpeedButtonZoomIn, &F::Action_ZoomInExecute},
        {"SpeedButtonZoomOut", "Zoom Out", T::ZoomOut, 0, false, C::ZoomOut, &SpeedButtonZoomOut, &F::Action_ZoomOutExecute},
    });
    // The SREF-inside icon is drawn with a detail of 1023, the same depth that
    // SelectAndDrawStructure uses while this switch is on.
    toolbar(TToolbarPanel::OnOff, {
        {"ToolButtonInformation", "Draw Information", T::Information, 0, true, C::DrawInformation, &ToolButtonInformation,
         &F::ToolButtonInformationClick},
        {"ToolButtonDrawSrefInside", "Draw SREF Inside", T::SrefInside, 1023, true, C::DrawSrefInside, &ToolButtonDrawSrefInside,
         &F::ToolButtonDrawSrefInsideClick},
        {"ToolButtonShowText", "Draw Text Data", T::ShowText, 0, true, C::DrawText, &ToolButtonShowText, &F::ToolButtonShowTextClick},
        {"ToolButtonDrawGrid", "Draw Grid", T::DrawGrid, 0, true, C::DrawqGrid, &ToolButtonDrawGrid, &F::ToolButtonDrawGridClick},
        {"ToolButtonHatchEnable", "Draw Hatch Btush", T::Hatch, 0, true, C::DrawHatchBtush, &ToolButtonHatchEnable,
         &F::ToolButtonHatchEnableClick},
        {"ToolButtonSnapCursor", "Snap Cursor to Shape", T::SnapCursor, 0, true, C::CursorSnapToShape, &ToolButtonSnapCursor,
         &F::ToolButtonSnapCursorClick},
    });
    // The Window bar starts empty. Its eight buttons are added below with no field and no handler,
    // so each one runs its alignment command.
    QToolBar* windowBar = toolbar(TToolbarPanel::Window, {});
    const char* const alignments[][2] = {{"TopLeft", "TopLeft Quarter"},       {"TopRight", "TopRight Quarter"},
                                         {"BottomLeft", "BottomLeft Quarter"}, {"BottomRight", "BottomRight Quarter"},
                                         {"LeftHalf", "Left Half"},            {"RightHalf", "Right Half"},
                                         {"TopHalf", "Top Half"},              {"BottomHalf", "Bottom Half"}};
    for (int i = 0; i < 8; ++i) {
        const auto command = static_cast<TCommand>(static_cast<int>(TCommand::WindowAlignment_TopLeft) + i);
        // The names and hints come from the table above. The icons are WindowTopLeft plus the
        // index, so TToolIcon must keep these eight consecutive in the same order as the commands.
        addButton(windowBar, {QStringLiteral("ToolButtonWindow") + QString::fromUtf8(alignments[i][0]),
                                     QStringLiteral("Window Size -> Screen ") + QString::fromUtf8(alignments[i][1]),
                                     static_cast<TToolIcon>(static_cast<int>(TToolIcon::WindowTopLeft) + i), 0, false, command, nullptr,
                                     nullptr});
    }
    // EnableToolButtonsAfterDraw indexes this list by TTool, so its order must follow the TTool
    // values used there.
    ToolButtons = {ToolButtonRuler, ToolButtonAutoRuler, ToolButtonWireTrace, ToolButtonGetPolygonData,
                   ToolButtonMemo,  ToolButtonCrossSection, ToolButtonBirdseyeView};
    // Until a structure is drawn the tools and the view buttons have nothing to act on; the
    // display switches are on.
    for (QToolButton* button : {ToolButtonSnapShot, ToolButtonCompareStructure, ToolButtonRuler, ToolButtonAutoRuler, ToolButtonWireTrace,
                                ToolButtonGetPolygonData, ToolButtonMemo, ToolButtonCrossSection, ToolButtonClearRuler, ToolButtonRotate, ToolButtonXMirror, ToolButtonYMirror,
                                SpeedButtonFitToScreen, SpeedButtonZoomIn, SpeedButtonZoomOut})
        button->setEnabled(false);
    // Checking by code emits no clicked(), so none of these switches runs its handler here.
    for (QToolButton* button : {ToolButtonInformation, ToolButtonDrawSrefInside, ToolButtonShowText, ToolButtonDrawGrid,
                                ToolButtonHatchEnable, ToolButtonSnapCursor})
        button->setChecked(true);
    // The rotate button starts with a Tag property of 0.
    ToolButtonRotate->setProperty("Tag", 0);
    ComboBoxDirection->setEnabled(true);
    // activated() fires only for a choice the user makes, not for a direction set by code.
    connect(ComboBoxDirection, &QComboBox::activated, this, [this] { ComboBoxDirectionChange(); });
    // The panels built above are placed once here; Action_ToolbarExecute and resizes place them
    // again later.
    PlaceToolbarPanels();
}

void TMainForm::BuildToolPanels()
{
    // Both panels are children of window 0's picture area. They start hidden and are shown by the
    // tools that use them.
    QWidget* picture = CADImages[0]->PanelMainCilent;
    auto panel = [picture](const QString& name, QSize size) {
        auto* frame = new QFrame(picture);
        frame->setObjectName(name);
        frame->setFrameShape(QFrame::Box);
        frame->setAutoFillBackground(true);
        frame->resize(size);
        frame->hide();
        return frame;
    };
    PanelHighlighter = panel(QStringLiteral("PanelHighlighter"), QSize(160, 120));
    WireColorButtons = new TWirePalette(PanelHighlighter);
    auto* palette = new QVBoxLayout(PanelHighlighter);
    palette->setContentsMargins(3, 3, 3, 3);
    palette->addWidget(WireColorButtons);
    // The highlighter panel shrinks or grows to the wire palette inside it, replacing the 160 by
    // 120 size it started with.
    PanelHighlighter->adjustSize();
    PanelGetPolygonData = panel(QStringLiteral("PanelGetPolygonData"), QSize(240, 200));
    auto* layout = new QVBoxLayout(PanelGetPolygonData);
    layout->setContentsMargins(2, 2, 2, 2);
    // The polygon data memo is moved into its panel and fills it, inside a 2-pixel margin.
    PolygonDataMemo->setParent(PanelGetPolygonData);
    layout->addWidget(PolygonDataMemo);
    PolygonDataMemo->show();
}

void TMainForm::SetCommandButtonEnabled(QToolButton* button, bool enabled)
{
    // A button that was never created is skipped.
    if (button != nullptr)
        button->setEnabled(enabled);
}

void TMainForm::MenuItemFollowsButton(TCommand command, const QToolButton* button)
{
    QAction* item = CommandAction(command);
    // The item takes the button's enabled state and, only if it is checkable, its checked state.
    item->setEnabled(button->isEnabled());
    if (item->isCheckable())
        item->setChecked(button->isChecked());
}

void TMainForm::EnableSnapShotButton()
{
    // The snapshot button is enabled only while window 0 exists and shows a structure.
    SetCommandButtonEnabled(ToolButtonSnapShot, CADImages[0] != nullptr && CADImages[0]->StructureIndex >= 0);
}

void TMainForm::EnableToolButtonsAfterDraw()
{
    EnableSnapShotButton();
    // Each tool's enabled state comes from ToolEnabledAfterDraw for that tool and for single-image
    // mode.
    for (TTool tool : {TTool::Ruler, TTool::AutoRuler, TTool::WireTrace, TTool::PolygonData, TTool::Memo, TTool::CrossSection,
                       TTool::BirdseyeView})
        SetCommandButtonEnabled(ToolButtons[static_cast<size_t>(tool)], ToolEnabledAfterDraw(tool, IsSingleImage));
    // A compare needs two windows, each showing the selected structure of its list.
    SetCommandButtonEnabled(ToolButtonCompareStructure,
                            !IsSingleImage && StructureListHasSelection(0) && StructureListHasSelection(1));
    // Mirror to Y-Axis and the zoom buttons are always enabled after a draw. While Mirror to
    // Y-Axis is checked, Mirror to X-Axis and Rotate stay disabled.
    SetCommandButtonEnabled(ToolButtonXMirror, true);
    SetCommandButtonEnabled(SpeedButtonFitToScreen, true);
    SetCommandButtonEnabled(SpeedButtonZoomIn, true);
    SetCommandButtonEnabled(SpeedButtonZoomOut, true);
    SetCommandButtonEnabled(ToolButtonYMirror, !ToolButtonXMirror->isChecked());
    SetCommandButtonEnabled(ToolButtonRotate, !ToolButtonXMirror->isChecked());
}

void TMainForm::UpdateShortcutTexts()
{
    // The menus of the main window and of its layout windows.
    for (QAction* action : findChildren<QAction*>()) {
        // Only actions tagged with a command get key text, which is the first shortcut found for
        // that command.
        if (const std::optional<TCommand> command = MenuItemCommand(action))
            SetMenuItemKeyText(action, FirstShortcutText(*this, *command));
    }
}

void TMainForm::MainMenu_ToolClick()
{
    // The tool items copy the enabled and checked states of their buttons.
    MenuItemFollowsButton(TCommand::Ruler, ToolButtonRuler);
    MenuItemFollowsButton(TCommand::AutoRuler, ToolButtonAutoRuler);
    MenuItemFollowsButton(TCommand::WireTrace, ToolButtonWireTrace);
    MenuItemFollowsButton(TCommand::GetPolygonData, ToolButtonGetPolygonData);
    MenuItemFollowsButton(TCommand::Memo, ToolButtonMemo);
    MenuItemFollowsButton(TCommand::CrosssectionView, ToolButtonCrossSection);
    MenuItemFollowsButton(TCommand::ClearAllRuler, ToolButtonClearRuler);
    CommandAction(TCommand::CursorSnapToShape)->setChecked(SnapCursorToShape);
    // The compare items need two image windows and are disabled in single-image mode.
    for (TCommand command : {TCommand::SimpleCompare, TCommand::BooleanCompareMin, TCommand::BooleanCompare})
        CommandAction(command)->setEnabled(!IsSingleImage);
    CommandAction(TCommand::CompareWindow)->setChecked(!IsSingleImage);
    CommandAction(TCommand::MoveTo)->setChecked(MoveToVisible);
}

void TMainForm::MainMenu_ViewClick()
{
    // Until window 0 shows a structure, the view commands are all disabled.
    const bool shows = CADImages[0]->StructureIndex >= 0;
    for (TCommand command : {TCommand::FitToScreen, TCommand::ZoomIn, TCommand::ZoomOut, TCommand::Rotate, TCommand::MirrorToXAxis,
                             TCommand::MirrortoYAxis, TCommand::Redraw})
        CommandAction(command)->setEnabled(shows);
    // Once a structure is shown, Mirror to X-Axis further follows its button, which
    // EnableToolButtonsAfterDraw disables while Mirror to Y-Axis is checked.
    if (shows)
        CommandAction(TCommand::MirrorToXAxis)->setEnabled(ToolButtonYMirror->isEnabled());
    CommandAction(TCommand::MirrorToXAxis)->setChecked(ToolButtonYMirror->isChecked());
    CommandAction(TCommand::MirrortoYAxis)->setChecked(ToolButtonXMirror->isChecked());
    CommandAction(TCommand::DrawInformation)->setChecked(ToolButtonInformation->isChecked());
    CommandAction(TCommand::DrawSrefInside)->setChecked(ToolButtonDrawSrefInside->isChecked());
    CommandAction(TCommand::DrawText)->setChecked(ToolButtonShowText->isChecked());
    CommandAction(TCommand::DrawqGrid)->setChecked(ToolButtonDrawGrid->isChecked());
    CommandAction(TCommand::DrawHatchBtush)->setChecked(ToolButtonHatchEnable->isChecked());
    CommandAction(TCommand::DrawArefInside)->setChecked(DisplayFullArray);
    // The Toolbar submenu is part of this menu, so its checks are refreshed here as well.
    PopupMenu_ToolbarPopup();
    MenuItemFollowsButton(TCommand::BirdseyeViewWindow, ToolButtonBirdseyeView);
}

void TMainForm::PopupMenu_ToolbarPopup()
{
    // Visibility is judged relative to ControlBar_ToolButton, so the checks stay right while the
    // main window itself is hidden.
    for (int i = 0; i < ToolbarPanelCount; ++i)
        ToolbarMenuItems[static_cast<size_t>(i)]->setChecked(ToolbarPanels[static_cast<size_t>(i)]->isVisibleTo(ControlBar_ToolButton));
}

void TMainForm::Action_ToolbarExecute(TToolbarPanel panel)
{
    // The current window settings are collected first, so that the toggle flips the bar's present
    // visibility before PlaceToolbarPanels applies the settings.
    CollectWindowSettings();
    TToolbarPlacement& placement = WindowSettings.Toolbars[static_cast<size_t>(panel)];
    placement.Visible = !placement.Visible;
    PlaceToolbarPanels();
}

void TMainForm::Action_AboutExecute()
{
    // The About window opens centred on the main window.
    if (AboutForm != nullptr)
        AboutForm->ShowCentredOn(this);
}

void TMainForm::Action_ExitQuillaneExecute() { close(); }

void TMainForm::ToolButtonLayerSettingClick()
{
    if (LayerSettingForm == nullptr)
        return;
    // The layer setup dialog opens near the cursor, on its first page, and is brought to the
    // front.
    PlaceDialogByCursor(LayerSettingForm);
    LayerSettingForm->PageControl1->setCurrentIndex(0);
    LayerSettingForm->show();
    LayerSettingForm->raise();
    LayerSettingForm->activateWindow();
}

void TMainForm::Action_ConfigExecute()
{
    if (ConfigForm == nullptr)
        return;
    // The config dialog opens near the cursor and is brought to the front; if it is already open,
    // it is only moved and raised.
    PlaceDialogByCursor(ConfigForm);
    ConfigForm->show();
    ConfigForm->raise();
    ConfigForm->activateWindow();
}

void TMainForm::PlaceDialogByCursor(QWidget* dialog)
{
    const QPoint cursor = QCursor::pos();
    // The work area is the one of the screen under the cursor, and the dialog is kept inside it,
    // frame included.
    const QRect area = WorkAreaAt(cursor);
    PlaceInWorkArea(dialog, DialogPositionByCursor(cursor, WindowFrameSize(dialog), area));
}
