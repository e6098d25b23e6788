// Where the main window stands: the eight placements, the caption double-click, the first
// showing, the resize handlers of the window and its panels, and the welcome text of an empty
// layout window 0.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "layoutwindow/CADImageForm.h"
#include "mainwindow/StructureListView.h"

#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

TWindowShowState ShowStateOf(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return TWindowShowState::Minimised;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return TWindowShowState::Maximised;
    return TWindowShowState::Normal;
}

}  // namespace

void TMainForm::BuildPlacementAndResizeWatch()
{
    ScreenWorkAreas = &::ScreenWorkAreas;
    for (QWidget* panel : {PanelLeft, PanelMainRight, PanelMainCilent})
        panel->installEventFilter(this);

    // A resized layout window that shows a structure is drawn again once the resizing settles.
    TimerResizeRedraw = new QTimer(this);
    TimerResizeRedraw->setSingleShot(true);
    TimerResizeRedraw->setInterval(100);
    connect(TimerResizeRedraw, &QTimer::timeout, this, &TMainForm::TimerResizeRedrawTimer);

    TimerRestoreBounds = new QTimer(this);
    TimerRestoreBounds->setSingleShot(true);
    TimerRestoreBounds->setInterval(50);
    connect(TimerRestoreBounds, &QTimer::timeout, this, &TMainForm::TimerRestoreBoundsTimer);
}

void TMainForm::TimerResizeRedrawTimer()
{
    if (BusyGuard::IsBusy()) {
        TimerResizeRedraw->start();
        return;
    }
    for (int i = 0; i < 2; ++i) {
        TCADImageForm* window = CADImages[static_cast<size_t>(i)];
        if (window != nullptr && window->isVisible() && window->StructureIndex >= 0)
            window->DrawStructure(window->StructureIndex);
    }
}

void TMainForm::ButtonWindowTopLeftClick() { PlaceMainWindow(TWindowPlacement::TopLeft); }
void TMainForm::ButtonWindowTopRightClick() { PlaceMainWindow(TWindowPlacement::TopRight); }
void TMainForm::ButtonWindowBottomLeftClick() { PlaceMainWindow(TWindowPlacement::BottomLeft); }
void TMainForm::ButtonWindowBottomRightClick() { PlaceMainWindow(TWindowPlacement::BottomRight); }
void TMainForm::ButtonWindowLeftHalfClick() { PlaceMainWindow(TWindowPlacement::LeftHalf); }
void TMainForm::ButtonWindowRightHalfClick() { PlaceMainWindow(TWindowPlacement::RightHalf); }
void TMainForm::ButtonWindowTopHalfClick() { PlaceMainWindow(TWindowPlacement::TopHalf); }
void TMainForm::ButtonWindowBottomHalfClick() { PlaceMainWindow(TWindowPlacement::BottomHalf); }
void TMainForm::Action_WindowAlignment_TopLeftExecute() { ButtonWindowTopLeftClick(); }
void TMainForm::Action_WindowAlignment_TopRightExecute() { ButtonWindowTopRightClick(); }
void TMainForm::Action_WindowAlignment_BottomLeftExecute() { ButtonWindowBottomLeftClick(); }
void TMainForm::Action_WindowAlignment_BottomRightExecute() { ButtonWindowBottomRightClick(); }
void TMainForm::Action_WindowAlignment_LeftHarfExecute() { ButtonWindowLeftHalfClick(); }
void TMainForm::Action_WindowAlignment_RighttHarfExecute() { ButtonWindowRightHalfClick(); }
void TMainForm::Action_WindowAlignment_TopHarfExecute() { ButtonWindowTopHalfClick(); }
void TMainForm::Action_WindowAlignment_BottomHarfExecute() { ButtonWindowBottomHalfClick(); }

QRect TMainForm::MainWindowWorkArea() const
{
    const std::vector<QRect> areas = ScreenWorkAreas ? ScreenWorkAreas() : std::vector<QRect>{};
    return WorkAreaForWindow(areas, frameGeometry());
}

QRect TMainForm::OuterBounds() const { return frameGeometry(); }

void TMainForm::SetOuterBounds(const QRect& bounds)
{
    // Qt places a window by its frame and sizes it by its client area.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    move(bounds.topLeft());
    resize((bounds.size() - frameExtra).expandedTo(QSize(1, 1)));
}

bool TMainForm::IsFreeFloating() const
{
    return ShowStateOf(windowState()) == TWindowShowState::Normal && !IsPlacementSize(OuterBounds().size(), MainWindowWorkArea());
}

// The remembered bounds are the frame's position and the client size (as the settings file and
// the start-up use them).
void TMainForm::RememberBounds(const QRect& normal)
{
    MainFormLeft = normal.x();
    MainFormTop = normal.y();
    MainFormWidth = normal.width();
    MainFormHeight = normal.height();
}

void TMainForm::ApplyRememberedBounds()
{
    move(MainFormLeft, MainFormTop);
    resize(MainFormWidth, MainFormHeight);
}

void TMainForm::RestoreRememberedBounds()
{
    // The platform sets its own restored geometry after the state change; the remembered bounds
    // are applied again once it has (once the window has not moved for the timer's interval).
    RestorePending_ = true;
    RestoreRounds_ = 0;
    ApplyRememberedBounds();
    TimerRestoreBounds->start();
}

void TMainForm::NoteNormalBounds()
{
    LastNormal_ = QRect(pos(), size());
    LastNormalFrame_ = frameGeometry();
}

void TMainForm::PlaceMainWindow(TWindowPlacement placement)
{
    // The screen the window stands on when the user asks, not where its remembered bounds lie.
    const QRect area = MainWindowWorkArea();
    if (ShowStateOf(windowState()) != TWindowShowState::Normal) {
        StateSetByCode_ = true;
        setWindowState(Qt::WindowNoState);
    }
    ApplyRememberedBounds();
    // On Wayland a window cannot place itself; there the placement only sizes it.
    SetOuterBounds(PlacementBounds(placement, area));
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FirstShown_)
        return;
    FirstShown_ = true;
    ClampFrameIntoWorkArea();
    NoteNormalBounds();
}

void TMainForm::ClampFrameIntoWorkArea()
{
    // A window manager frames the window only after it is shown; the frame, title bar and all,
    // is brought inside the work area again once it is known.
    FrameClampPending_ = !IsFramed(this);
    if (ShowStateOf(windowState()) == TWindowShowState::Normal) {
        PlaceInWorkArea(this, OuterBounds().topLeft(), ScreenWorkAreas ? ScreenWorkAreas() : std::vector<QRect>{});
        // The settings file keeps the size only: the window floats where it first stands, which
        // the window manager decides.
        if (!FrameClampPending_) {
            MainFormLeft = x();
            MainFormTop = y();
        }
    }
    // What a restore brings back must fit too, also for a window that starts maximised.
    ClampRememberedBoundsIntoWorkArea();
}

void TMainForm::ClampRememberedBoundsIntoWorkArea()
{
    const QMargins frame = WindowFrameMargins(this);
    const QRect remembered(QPoint(MainFormLeft, MainFormTop), QSize(MainFormWidth, MainFormHeight).grownBy(frame));
    const QRect area = WorkAreaForWindow(ScreenWorkAreas ? ScreenWorkAreas() : std::vector<QRect>{}, remembered);
    if (area.isEmpty())
        return;
    const QRect clamped = ClampIntoWorkArea(remembered, area);
    const QSize size = clamped.size().shrunkBy(frame).expandedTo(minimumSize());
    MainFormLeft = clamped.x();
    MainFormTop = clamped.y();
    MainFormWidth = size.width();
    MainFormHeight = size.height();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (FrameClampPending_ && IsFramed(this))
        ClampFrameIntoWorkArea();
    if (event->size().width() != event->oldSize().width() && !Destroyed_)
        PlaceToolbarPanels();
    if (RestorePending_)
        TimerRestoreBounds->start();
    if (Destroyed_ || !FirstShown_ || RestorePending_)
        return;
    if (ShowStateOf(windowState()) == TWindowShowState::Normal)
        NoteNormalBounds();
    if (IsFreeFloating()) {
        MainFormWidth = width();
        MainFormHeight = height();
    }
}

void TMainForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (FrameClampPending_ && IsFramed(this))
        ClampFrameIntoWorkArea();
    if (RestorePending_)
        TimerRestoreBounds->start();
    else if (FirstShown_ && ShowStateOf(windowState()) == TWindowShowState::Normal)
        NoteNormalBounds();
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || Destroyed_)
        return;
    // The window manager acts on a caption double-click itself (it maximises or restores the
    // window); the window follows with what the double-click means here. Whether the window was
    // placed is judged by the frame it had in the normal state: a maximised window's frame is
    // another (without borders), and the client area is smaller than the frame.
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const TWindowShowState before = ShowStateOf(change->oldState());
    const TWindowShowState now = ShowStateOf(windowState());
    if (StateSetByCode_) {
        StateSetByCode_ = false;
        return;
    }
    const bool maximised = before == TWindowShowState::Normal && now == TWindowShowState::Maximised;
    const bool restored = before == TWindowShowState::Maximised && now == TWindowShowState::Normal;
    // A window maximised by the settings before it was first shown has no normal bounds yet.
    if ((!maximised && !restored) || (maximised && !LastNormalFrame_.isValid()))
        return;
    const std::vector<QRect> areas = ScreenWorkAreas ? ScreenWorkAreas() : std::vector<QRect>{};
    switch (CaptionDoubleClickAction(before, LastNormalFrame_.size(), WorkAreaForWindow(areas, LastNormalFrame_))) {
    case TCaptionDoubleClickAction::RememberAndMaximise: RememberBounds(LastNormal_); break;
    case TCaptionDoubleClickAction::RestoreRemembered:
        // A placed window goes back to where it floated, in the normal state.
        StateSetByCode_ = true;
        setWindowState(Qt::WindowNoState);
        RestoreRememberedBounds();
        break;
    case TCaptionDoubleClickAction::RestoreRememberedNormal: RestoreRememberedBounds(); break;
    case TCaptionDoubleClickAction::Nothing: break;
    }
}

void TMainForm::TimerRestoreBoundsTimer()
{
    // The platform leaves the maximised state in steps, its frame changing with it: the remembered
    // bounds are applied until the window stands there (a few rounds at most), then kept as the
    // normal bounds.
    const bool normal = ShowStateOf(windowState()) == TWindowShowState::Normal;
    // A window restored from maximised has its normal frame only now, which must fit as well.
    if (normal)
        ClampRememberedBoundsIntoWorkArea();
    if (normal && QRect(pos(), size()) != QRect(MainFormLeft, MainFormTop, MainFormWidth, MainFormHeight) && ++RestoreRounds_ < 4) {
        ApplyRememberedBounds();
        TimerRestoreBounds->start();
        return;
    }
    RestorePending_ = false;
    RestoreRounds_ = 0;
    if (normal)
        NoteNormalBounds();
}

QWidget* TMainForm::Window0Picture() const { return CADImages[0] != nullptr ? CADImages[0]->PanelMainCilent : PanelCADImage0; }

void TMainForm::PanelCADImage0Resize()
{
    const QWidget* picture = Window0Picture();
    SetStatusText(0, QStringLiteral("Image: %1, %2").arg(picture->width()).arg(picture->height()));
}

void TMainForm::PanelLeftResize()
{
    // A folded panel keeps the width it will unfold to; the settings file writes it at exit.
    if (PanelLeft->isVisible() && PanelLeftClient->isVisibleTo(PanelLeft))
        PanelLeftWidth = PanelLeft->width();
}

void TMainForm::PanelMainRightResize()
{
    if (PanelMainRight->isVisible() && PanelMainRightClient->isVisibleTo(PanelMainRight))
        PanelRightWidth = PanelMainRight->width();
    if (!IsSingleImage && StructureLists[1] != nullptr) {
        const int height = std::max((PanelMainRight->height() - 112) / 2, 0);
        QList<int> sizes = PanelMainRightClientClient->sizes();
        if (sizes.size() == 2) {
            const int total = sizes[0] + sizes[1];
            PanelMainRightClientClient->setSizes({std::max(total - height, 0), height});
        }
    }
}

void TMainForm::PanelMainCilentResize()
{
    if (IsSingleImage)
        return;
    SplitterCADImageCenter->setHandleWidth(8);
    if (MultiImageVertical) {
        SplitterCADImageCenter->setOrientation(Qt::Horizontal);
        const int half = std::max((PanelMainCilent->width() - 8) / 2, 0);
        SplitterCADImageCenter->setSizes({std::max(PanelMainCilent->width() - 8 - half, 0), half});
    } else {
        SplitterCADImageCenter->setOrientation(Qt::Vertical);
        const int half = std::max((PanelMainCilent->height() - 8) / 2, 0);
        SplitterCADImageCenter->setSizes({std::max(PanelMainCilent->height() - 8 - half, 0), half});
    }
}

void TMainForm::WriteWelcomeText()
{
    WelcomePending_ = false;
    TCADImageForm* window = CADImages[0];
    if (Destroyed_ || window == nullptr || window->StructureIndex >= 0)
        return;
    window->CanvasClear();
    QString product;
    GetVersionInfo(9, product);
    const std::array<TWelcomeLine, 6> lines = WelcomeText(product, VersionString, window->PanelMainCilent->width(), DisplayScale);
    TMessageLines texts;
    TMessageSizes sizes{};
    for (size_t i = 0; i < lines.size(); ++i) {
        texts[i] = lines[i].Text;
        sizes[i] = lines[i].PointSize;
    }
    window->DrawMessage(texts, sizes);
}
