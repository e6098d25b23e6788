// The main window's view commands, display toggles, tool modes, bird's-eye window and font steps.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/OwnedMessageBox.h"
#include "mainwindow/CommandSteps.h"
#include "mainwindow/LayerDerivation.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/ToolIcons.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Turns menu and tool-bar commands into changes on the layout windows in CADImages: fitting,
// zooming, rotating and mirroring the view, display switches that set main-window fields and then
// redraw, tool modes, the bird's-eye window and font-size steps. Most commands that have a button
// flip its checked state first and then call the button's click handler, so the handler reads the
// button as the one source of the new state. A tool handler that turns its tool on calls
// TurnOffOtherTools first, which releases other tools and lets one that was on clean up. A window
// counts as showing something when its StructureIndex is not negative.
bool Shows(const TCADImageForm* window) { return window != nullptr && window->StructureIndex >= 0; }

}  // namespace

// ---- View commands ----------------------------------------------------------------------------

void TMainForm::Action_FitToScreenExecute()
{
    TCADImageForm* window = CADImageForm(ActiveImageIndex);
    if (!Shows(window))
        return;
    // ActiveDataIndex is clamped to 0..1 before indexing GDS2Stream, so -1 reads stream 0 and 5
    // reads stream 1.
    const TGDS2Stream& stream = GDS2Stream[static_cast<size_t>(std::clamp(ActiveDataIndex, 0, 1))];
    // An index past the end of that stream's structure list leaves the view unchanged.
    if (window->StructureIndex >= static_cast<int32_t>(stream.Structures.size()))
        return;
    const TSTRUCTURE& shown = stream.Structures[static_cast<size_t>(window->StructureIndex)];
    // The display range is set to the structure's stored bounding points before the redraw, so the
    // whole structure fits the window.
    window->View.DisplayPointMin = shown.PointMin;
    window->View.DisplayPointMax = shown.PointMax;
    window->DrawStructure(window->StructureIndex);
}

void TMainForm::Action_ZoomInExecute()
{
    // Acts on the window picked by ActiveDataIndex, and only when it shows a structure.
    if (TCADImageForm* window = CADImageForm(ActiveDataIndex); Shows(window))
        window->DrawZoomIn();
}

void TMainForm::Action_ZoomOutExecute()
{
    if (TCADImageForm* window = CADImageForm(ActiveDataIndex); Shows(window))
        window->DrawZoomOut();
}

void TMainForm::Action_RotateExecute()
{
    // Rotation is held while the X-mirror button is checked; the Y-axis mirror command sets angle
    // and mirror together as one state.
    if (ToolButtonXMirror->isChecked())
        return;
    // The current angle lives on the button's Tag property; NextRotationAngle gives the next one,
    // which is stored back, drawn on the icon and copied to every window's view.
    const int angle = NextRotationAngle(ToolButtonRotate->property("Tag").toInt());
    ToolButtonRotate->setProperty("Tag", angle);
    ToolButtonRotate->setIcon(ToolIcon(TToolIcon::Rotate, angle));
    for (TCADImageForm* window : CADImages)
        window->View.RotationAngle = angle;
    RedrawLayoutWindows();
}

void TMainForm::Action_MirrorToXAxisExecute()
{
    // Same lock as rotation: nothing changes while the X-mirror button is checked.
    if (ToolButtonXMirror->isChecked())
        return;
    // All three windows take window 0's new state, so windows reset apart cannot end up opposite.
    const bool mirror = !CADImages[0]->View.MirrorMode;
    for (TCADImageForm* window : CADImages)
        window->View.MirrorMode = mirror;
    // The Y-mirror button takes the new state as its check and as its icon variant, 1 when
    // mirrored and 0 otherwise.
    ToolButtonYMirror->setChecked(mirror);
    ToolButtonYMirror->setIcon(ToolIcon(TToolIcon::YMirror, mirror ? 1 : 0));
    RedrawLayoutWindows();
}

void TMainForm::Action_MirrortoYAxisExecute()
{
    // The Y-mirror button is released first and is checked again below only if MirrorYAxisStep
    // asks for it.
    ToolButtonYMirror->setChecked(false);
    // MirrorYAxisStep derives the whole next state from window 0's XMirrorMode: the X mirror flag,
    // the rotation angle, whether the Y button is down and whether rotate and Y-mirror stay
    // enabled.
    const TMirrorYState state = MirrorYAxisStep(CADImages[0]->XMirrorMode);
    // Every window gets the same state, and each view's MirrorMode follows XMirrorMode.
    for (TCADImageForm* window : CADImages) {
        window->XMirrorMode = state.XMirrorMode;
        window->View.MirrorMode = state.XMirrorMode;
        window->View.RotationAngle = state.RotationAngle;
    }
    ToolButtonXMirror->setChecked(state.XMirrorMode);
    ToolButtonXMirror->setIcon(ToolIcon(TToolIcon::XMirror, state.XMirrorMode ? 1 : 0));
    // The angle goes back on the rotate button's Tag so the next rotate step starts from it.
    ToolButtonRotate->setProperty("Tag", state.RotationAngle);
    ToolButtonRotate->setIcon(ToolIcon(TToolIcon::Rotate, state.RotationAngle));
    ToolButtonYMirror->setChecked(state.YMirrorDown);
    ToolButtonYMirror->setIcon(ToolIcon(TToolIcon::YMirror, state.YMirrorDown ? 1 : 0));
    ToolButtonRotate->setEnabled(state.RotateAndYMirrorEnabled);
    ToolButtonYMirror->setEnabled(state.RotateAndYMirrorEnabled);
    RedrawLayoutWindows();
}

void TMainForm::Action_RedrawExecute() { RedrawOrClearLayoutWindows(); }

void TMainForm::RedrawOrClearLayoutWindows()
{
    // Redraws each window that shows a structure and clears the canvas of each that shows none;
    // null slots are skipped.
    for (TCADImageForm* window : CADImages) {
        if (window == nullptr)
            continue;
        if (window->StructureIndex >= 0)
            window->DrawStructure(window->StructureIndex);
        else
            window->CanvasClear();
    }
}

void TMainForm::Action_AscendHierarchyExecute()
{
    // Goes up one level in the window picked by ActiveDataIndex; unlike zoom, it does not check
    // that a structure is shown.
    if (TCADImageForm* window = CADImageForm(ActiveDataIndex))
        window->AscendHierarchy();
}

void TMainForm::Action_SnapShotExecute()
{
    if (TCADImageForm* window = CADImageForm(ActiveImageIndex))
        window->Menu_Snapshot_Click();
}

// ---- Display toggles --------------------------------------------------------------------------

void TMainForm::Action_DrawInformationExecute()
{
    // The menu command flips the button and then runs the click handler, so menu and button share
    // the code that reads the checked state.
    ToolButtonInformation->setChecked(!ToolButtonInformation->isChecked());
    ToolButtonInformationClick();
}

void TMainForm::ToolButtonInformationClick()
{
    // The information switch is copied into every window before the redraw.
    for (TCADImageForm* window : CADImages)
        window->DrawPropatiesEnable = ToolButtonInformation->isChecked();
    RedrawLayoutWindows();
}

void TMainForm::Action_DrawSrefInsideExecute()
{
    ToolButtonDrawSrefInside->setChecked(!ToolButtonDrawSrefInside->isChecked());
    ToolButtonDrawSrefInsideClick();
}

void TMainForm::Action_ShowSrefInsideExecute()
{
    // The show and hide commands set the button state outright instead of flipping it.
    ToolButtonDrawSrefInside->setChecked(true);
    ToolButtonDrawSrefInsideClick();
}

void TMainForm::Action_HideSrefInsideExecute()
{
    ToolButtonDrawSrefInside->setChecked(false);
    ToolButtonDrawSrefInsideClick();
}

void TMainForm::ToolButtonDrawSrefInsideClick()
{
    // Checked sets the depth to 1023 and unchecked to 0; the icon is picked by that depth value.
    DisplayHierarchy = ToolButtonDrawSrefInside->isChecked() ? 1023 : 0;
    ToolButtonDrawSrefInside->setIcon(ToolIcon(TToolIcon::SrefInside, DisplayHierarchy));
    RedrawLayoutWindows();
}

void TMainForm::Action_DisplayHierarchyExecute(int depth)
{
    // DisplayHierarchyStep combines the current depth with the requested one and also tells
    // whether the SrefInside button should be down.
    const THierarchyStep step = DisplayHierarchyStep(DisplayHierarchy, depth);
    DisplayHierarchy = step.DisplayHierarchy;
    ToolButtonDrawSrefInside->setChecked(step.SrefInsideDown);
    // The picture always shows the depth in force, whichever command set it.
    ToolButtonDrawSrefInside->setIcon(ToolIcon(TToolIcon::SrefInside, DisplayHierarchy));
    RedrawLayoutWindows();
}

void TMainForm::Action_DrawTextExecute()
{
    ToolButtonShowText->setChecked(!ToolButtonShowText->isChecked());
    ToolButtonShowTextClick();
}

void TMainForm::ToolButtonShowTextClick()
{
    TextVisible = ToolButtonShowText->isChecked();
    RedrawLayoutWindows();
}

void TMainForm::Action_DrawqGridExecute()
{
    ToolButtonDrawGrid->setChecked(!ToolButtonDrawGrid->isChecked());
    ToolButtonDrawGridClick();
}

void TMainForm::ToolButtonDrawGridClick()
{
    IsDrawGrid = ToolButtonDrawGrid->isChecked();
    RedrawLayoutWindows();
}

void TMainForm::Action_DrawHatchBtushExecute()
{
    ToolButtonHatchEnable->setChecked(!ToolButtonHatchEnable->isChecked());
    ToolButtonHatchEnableClick();
}

void TMainForm::ToolButtonHatchEnableClick()
{
    HatchEnable = ToolButtonHatchEnable->isChecked();
    RedrawLayoutWindows();
}

void TMainForm::Action_DrawArefInsideExecute()
{
    // This switch has no button; it redraws with RedrawOrClearLayoutWindows, so windows that show
    // nothing are cleared as well.
    DisplayFullArray = !DisplayFullArray;
    RedrawOrClearLayoutWindows();
}

void TMainForm::Action_CursorSnapToShapeExecute()
{
    SnapCursorToShape = !SnapCursorToShape;
    ToolButtonSnapCursor->setChecked(SnapCursorToShape);  // the button follows the setting
}

// Clicking the button instead copies the button's state into the setting.
void TMainForm::ToolButtonSnapCursorClick() { SnapCursorToShape = ToolButtonSnapCursor->isChecked(); }

// Direction stores the combo index: 0 AnyAngle, 1 Diagonal, 2 X/Y Axis, in the order BuildPanels
// adds the items.
void TMainForm::ComboBoxDirectionChange() { Direction = ComboBoxDirection->currentIndex(); }

// ---- Tool modes -------------------------------------------------------------------------------

namespace {

// Flips the check without running any handler; each command below calls its handler next.
void Toggle(QToolButton* button) { button->setChecked(!button->isChecked()); }

}  // namespace

void TMainForm::Action_RulerExecute()
{
    Toggle(ToolButtonRuler);
    ToolButtonRulerClick();
}
void TMainForm::Action_AutoRulerExecute()
{
    Toggle(ToolButtonAutoRuler);
    ToolButtonAutoRulerClick();
}
void TMainForm::Action_WireTraceExecute()
{
    Toggle(ToolButtonWireTrace);
    ToolButtonWireTraceClick();
}
void TMainForm::Action_GetPolygonDataExecute()
{
    Toggle(ToolButtonGetPolygonData);
    ToolButtonGetPolygonDataClick();
}
void TMainForm::Action_MemoExecute()
{
    Toggle(ToolButtonMemo);
    ToolButtonMemoClick();
}
void TMainForm::Action_CrosssectionViewExecute()
{
    Toggle(ToolButtonCrossSection);
    ToolButtonCrossSectionClick();
}

void TMainForm::TurnOffOtherTools(TTool tool)
{
    // ToolsTurnedOff lists, for the tool being turned on, the tools to release and whether each
    // one's handler should run.
    for (const TToolOff& off : ToolsTurnedOff(tool)) {
        QToolButton* button = ToolButtons[static_cast<size_t>(off.Tool)];
        // The state is read before unchecking because the handler, finding the button up, takes
        // its turn-off path; a tool that was already off is only left unchecked.
        const bool wasDown = button->isChecked();
        button->setChecked(false);
        // A tool that was on cleans up after itself.
        if (off.RunHandler && wasDown)
            RunToolButtonHandler(off.Tool);
    }
}

void TMainForm::RunToolButtonHandler(TTool tool)
{
    // Maps a tool to its click handler; TTool::Count runs nothing.
    switch (tool) {
    case TTool::Ruler: ToolButtonRulerClick(); break;
    case TTool::AutoRuler: ToolButtonAutoRulerClick(); break;
    case TTool::WireTrace: ToolButtonWireTraceClick(); break;
    case TTool::PolygonData: ToolButtonGetPolygonDataClick(); break;
    case TTool::Memo: ToolButtonMemoClick(); break;
    case TTool::CrossSection: ToolButtonCrossSectionClick(); break;
    case TTool::BirdseyeView: ToolButtonBirdseyeViewClick(); break;
    case TTool::Count: break;
    }
}

void TMainForm::EndCrossSection()
{
    // Clears window 0's section line and closes the cross-section window; tools that start call
    // this.
    CADImages[0]->ClearCrossSectionLine();
    CloseCrossSectionWindow();
}

void TMainForm::RulerToolTurnedOn(TTool tool)
{
    // Shared start for both ruler tools: other tools released, cross section ended, window 0
    // refreshed, and its cursor marker drawn only when it shows a structure.
    TurnOffOtherTools(tool);
    EndCrossSection();
    CADImages[0]->CADImageRefresh();
    if (Shows(CADImages[0]))
        CADImages[0]->DrawCursorMarker();
}

void TMainForm::ToolButtonRulerClick()
{
    // The ruler cannot stay on when neither window 0 nor window 1 shows a structure, so the button
    // is pushed back up before the check below.
    if (!Shows(CADImages[0]) && !Shows(CADImages[1]))
        ToolButtonRuler->setChecked(false);
    if (ToolButtonRuler->isChecked())
        RulerToolTurnedOn(TTool::Ruler);
}

void TMainForm::ToolButtonAutoRulerClick()
{
    // The automatic ruler has no such check and does nothing when turned off.
    if (ToolButtonAutoRuler->isChecked())
        RulerToolTurnedOn(TTool::AutoRuler);
}

// Tools that work on window 0 need it to show a structure and to be the active image window.
bool TMainForm::ToolMayTurnOn() const { return CADImages[0]->StructureIndex >= 0 && ActiveImageIndex == 0; }

void TMainForm::ToolButtonWireTraceClick()
{
    TCADImageForm* window = CADImages[0];
    if (!ToolButtonWireTrace->isChecked()) {
        // Turning off always cleans up, whichever window was used last.
        PanelHighlighter->hide();
        StopBlinkTimer();
        window->ClearWireTrace();
        if (Shows(window))
            window->DrawStructure(window->StructureIndex);
        return;
    }
    // Refusals leave the button up: no structure or another window active, roles that cannot
    // serve the shown structure (the technology file and the reason are named), or a trace that
    // cannot be set up.
    if (!ToolMayTurnOn()) {
        ToolButtonWireTrace->setChecked(false);
        return;
    }
    // WireTraceRefusal returns an empty string when the trace may start, otherwise the message
    // that ShowWireSettingWrong shows.
    if (const QString refusal = WireTraceRefusal(*this, GDS2Stream[0], window->StructureIndex); !refusal.isEmpty()) {
        ToolButtonWireTrace->setChecked(false);
        ShowWireSettingWrong(refusal);
        return;
    }
    // Other tools are released before WireTraceInit runs, so a failed init leaves them off too.
    TurnOffOtherTools(TTool::WireTrace);
    EndCrossSection();
    if (!window->WireTraceInit()) {
        ToolButtonWireTrace->setChecked(false);
        return;
    }
    // The panel sits at 20,20 when DisplayFixRuler is set and at the corner otherwise; the
    // polygon-data panel uses the same offsets.
    PanelHighlighter->move(DisplayFixRuler ? QPoint(20, 20) : QPoint(0, 0));
    PanelHighlighter->show();
    PanelHighlighter->raise();
    window->ClearMouseDrags();
    // These buttons are unchecked once more without their handlers running.
    for (TTool off : {TTool::Ruler, TTool::AutoRuler, TTool::PolygonData, TTool::CrossSection})
        ToolButtons[static_cast<size_t>(off)]->setChecked(false);
}

void TMainForm::ToolButtonGetPolygonDataClick()
{
    TCADImageForm* window = CADImages[0];
    // Turning off hides the panel and clears window 0's polygon data, without the ToolMayTurnOn
    // check.
    if (!ToolButtonGetPolygonData->isChecked()) {
        PanelGetPolygonData->hide();
        window->ClearPolygonData();
        return;
    }
    if (!ToolMayTurnOn()) {
        ToolButtonGetPolygonData->setChecked(false);
        return;
    }
    TurnOffOtherTools(TTool::PolygonData);
    // The memo window is closed before the panel is shown.
    CloseGDSMemoForm();
    EndCrossSection();
    PanelGetPolygonData->move(DisplayFixRuler ? QPoint(20, 20) : QPoint(0, 0));
    PanelGetPolygonData->show();
    PanelGetPolygonData->raise();
    // With no layer selected an information message is shown; the tool still turns on.
    if (ListViewLayer->selectedItems().isEmpty())
        ShowOwnedMessage(this, QMessageBox::Information,
                         QStringLiteral("対象レイヤーを選択してから、\r\n図形をクリックして下さい。"));
    // The memo and the collected text start empty each time the tool turns on.
    PolygonDataMemo->clear();
    PolygonDataText.clear();
    window->ClearMouseDrags();
    for (TTool off : {TTool::Ruler, TTool::AutoRuler, TTool::WireTrace, TTool::CrossSection})
        ToolButtons[static_cast<size_t>(off)]->setChecked(false);
}

void TMainForm::ToolButtonMemoClick()
{
    // Turning the memo off only closes its window.
    if (!ToolButtonMemo->isChecked()) {
        CloseGDSMemoForm();
        return;
    }
    TurnOffOtherTools(TTool::Memo);
    EndCrossSection();
    ShowGDSMemoForm();
    CADImages[0]->CADImageRefresh();
}

void TMainForm::ToolButtonCrossSectionClick()
{
    // Turning the cross section off ends it; turning it on only releases other tools and closes
    // the memo.
    if (!ToolButtonCrossSection->isChecked()) {
        EndCrossSection();
        return;
    }
    TurnOffOtherTools(TTool::CrossSection);
    CloseGDSMemoForm();
}

void TMainForm::Action_ClearAllRulerExecute()
{
    // Only the ruler button is released; the automatic ruler button keeps its state.
    ToolButtonRuler->setChecked(false);
    for (int i = 0; i < 2; ++i) {
        TCADImageForm* window = CADImages[static_cast<size_t>(i)];
        // Window 0 is always cleared; window 1 only while it is visible.
        if (i == 1 && !window->isVisible())
            continue;
        window->ClearRulers();
        window->CADImageRefresh();
    }
}

// ---- Bird's-eye window ------------------------------------------------------------------------

void TMainForm::Action_BirdseyeViewWindowExecute()
{
    Toggle(ToolButtonBirdseyeView);
    ToolButtonBirdseyeViewClick();
}

void TMainForm::ToolButtonBirdseyeViewClick()
{
    TCADImageForm* birdsEye = CADImages[2];
    // PlaceToolWindow runs only when the bird's-eye window is about to appear, so a visible one
    // keeps its position.
    if (ToolButtonBirdseyeView->isChecked() && !birdsEye->isVisible())
        PlaceToolWindow(birdsEye, *this);
    birdsEye->setVisible(ToolButtonBirdseyeView->isChecked());
    // Nothing more happens when the window is hidden or already shows window 0's structure.
    if (!birdsEye->isVisible() || birdsEye->StructureIndex == CADImages[0]->StructureIndex)
        return;
    const int32_t structure = CADImages[0]->StructureIndex;
    if (structure < 0 || structure >= static_cast<int32_t>(GDS2Stream[0].Structures.size())) {
        // Window 0 shows nothing: neither does the bird's-eye window.
        ClearLayoutWindow(2);
        return;
    }
    // The bird's-eye view starts unmirrored, unrotated and fitted to the whole structure.
    birdsEye->View.MirrorMode = false;
    birdsEye->XMirrorMode = false;
    birdsEye->View.RotationAngle = 0;
    birdsEye->View.DisplayPointMin = GDS2Stream[0].Structures[static_cast<size_t>(structure)].PointMin;
    birdsEye->View.DisplayPointMax = GDS2Stream[0].Structures[static_cast<size_t>(structure)].PointMax;
    // Ruler, wire-trace and cross-section buttons are released without their handlers, and the
    // bird's-eye window's own rulers, trace and polygon data are cleared before drawing.
    ToolButtonRuler->setChecked(false);
    ToolButtonAutoRuler->setChecked(false);
    birdsEye->ClearRulers();
    ToolButtonWireTrace->setChecked(false);
    // The blink timer is stopped before the trace is cleared and started again after the draw.
    StopBlinkTimer();
    birdsEye->ClearWireTrace();
    birdsEye->ClearPolygonData();
    ToolButtonCrossSection->setChecked(false);
    birdsEye->DrawStructure(structure);
    StartBlinkTimer();
}

// ---- Font sizes -------------------------------------------------------------------------------

void TMainForm::Action_DisplayFontSizeUpExecute()
{
    // FontSizeStep moves the size one step in the given direction; only the display font also
    // re-measures texts before the redraw.
    DisplayFontSize = FontSizeStep(DisplayFontSize, +1);
    MeasureTextsInDisplayFont();
    RedrawLayoutWindows();
}

void TMainForm::Action_DisplayFontSizeDownExecute()
{
    DisplayFontSize = FontSizeStep(DisplayFontSize, -1);
    MeasureTextsInDisplayFont();
    RedrawLayoutWindows();
}

void TMainForm::Action_InformationFontSizeUpExecute()
{
    InformationFontSize = FontSizeStep(InformationFontSize, +1);
    RedrawLayoutWindows();
}

void TMainForm::Action_InformationFontSizeDownExecute()
{
    InformationFontSize = FontSizeStep(InformationFontSize, -1);
    RedrawLayoutWindows();
}

void TMainForm::Action_RulerFontSizeUpExecute()
{
    RulerFontSize = FontSizeStep(RulerFontSize, +1);
    RedrawLayoutWindows();
}

void TMainForm::Action_RulerFontSizeDownExecute()
{
    RulerFontSize = FontSizeStep(RulerFontSize, -1);
    RedrawLayoutWindows();
}

// ---- A newly chosen structure -------------------------------------------------------------------

void TMainForm::ResetTurnAndMirrorButtons()
{
    // Puts rotate, X-mirror and Y-mirror back to their zero state, angle 0 on Tag and unmirrored
    // icons; the window views are not changed here.
    ToolButtonRotate->setProperty("Tag", 0);
    ToolButtonRotate->setIcon(ToolIcon(TToolIcon::Rotate, 0));
    ToolButtonXMirror->setChecked(false);
    ToolButtonXMirror->setIcon(ToolIcon(TToolIcon::XMirror, 0));
    ToolButtonYMirror->setChecked(false);
    ToolButtonYMirror->setIcon(ToolIcon(TToolIcon::YMirror, 0));
}

void TMainForm::ClearToolsOfStructure(TCADImageForm* window)
{
    // Releases the structure-bound tools without their handlers, then clears the given window's
    // rulers, section line, trace and polygon data, stopping the blink timer and hiding the
    // highlighter.
    for (TTool tool : {TTool::Ruler, TTool::AutoRuler, TTool::WireTrace, TTool::CrossSection})
        ToolButtons[static_cast<size_t>(tool)]->setChecked(false);
    window->ClearRulers();
    StopBlinkTimer();
    window->ClearCrossSectionLine();
    PanelHighlighter->hide();
    window->ClearWireTrace();
    window->ClearPolygonData();
}
