// The popup menus of a layout window, stepping into placed structures and back, the snapshot,
// and the wiring of mouse, key and wheel events to the handlers.
#include "layoutwindow/CADImageForm.h"

#include "common/BusyGuard.h"
#include "common/FileNameText.h"
#include "common/KeyCodes.h"
#include "common/PlainCaption.h"
#include "layoutwindow/MenuKeyText.h"
#include "layoutwindow/ScreenPlacement.h"
#include "layoutwindow/SnapshotSetting.h"
#include "layoutwindow/StructuresUnderCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <utility>

namespace {

// Searches direct children only, so submenu items are not found. Returns null when no item has
// that name.
QAction* MenuItem(QMenu* menu, const char* name)
{
    return menu->findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

QAction* AddItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    // The object name lets MenuItem find the action later, and setParent makes the menu its direct
    // parent, as that lookup requires.
    action->setObjectName(QString::fromLatin1(name));
    action->setParent(menu);
    return action;
}

}  // namespace

// Prepares the main panel for keyboard focus, hover moves and the event filter, then builds both
// popup menus. The named items must exist before PopupMenu_CADImagePopup looks them up.
void TCADImageForm::BuildInteraction()
{
    PanelMainCilent->setFocusPolicy(Qt::StrongFocus);
    PanelMainCilent->setMouseTracking(true);
    // Every event of the panel passes through eventFilter below.
    PanelMainCilent->installEventFilter(this);
    for (QScrollBar* bar : {ScrollBarCADImageH, ScrollBarCADImageV})
        bar->setContextMenuPolicy(Qt::NoContextMenu);


    PopupMenu_CADImage = new QMenu(this);
    QMenu* popup = PopupMenu_CADImage;
    // The file actions do nothing while BusyGuard reports work in progress.
    connect(AddItem(popup, "CADMenu_FileOpen", QStringLiteral("File Open...")), &QAction::triggered, this, [this] {
        if (!BusyGuard::IsBusy())
            Host_.OpenFileFromDialog();
    });
    QMenu* recent = popup->addMenu(QStringLiteral("Recent Files"));
    recent->setObjectName(QStringLiteral("CADMenu_RecentFiles"));
    popup->addSeparator();
    connect(AddItem(popup, "CADMenu_Snapshot", QStringLiteral("Snapshot")), &QAction::triggered, this, [this] { Menu_Snapshot_Click(); });
    // The older copy item is hidden. PopupMenu_CADImagePopup later enables it along with the
    // others, but it never becomes visible.
    QAction* copyOld = AddItem(popup, "CADMenu_CopyStructureName_Old", QStringLiteral("Copy StructureName"));
    copyOld->setVisible(false);
    copyOld->setEnabled(false);
    connect(copyOld, &QAction::triggered, this, [this] { CADMenu_CopyStructureNameClick(); });
    popup->addSeparator();
    connect(AddItem(popup, "CADMenu_FittoScreen", QStringLiteral("Fit to Screen")), &QAction::triggered, this, [this] { CADMenu_FittoScreenClick(); });
    popup->addSeparator();
    QAction* ruler = AddItem(popup, "CADMenu_Ruler", QStringLiteral("Ruler"));
    ruler->setCheckable(true);
    connect(ruler, &QAction::triggered, this, [this](bool checked) { CADMenu_ToolItemClick(TTool::Ruler, checked); });
    connect(AddItem(popup, "CADMenu_RulerCancel", QStringLiteral("Ruler Cancel")), &QAction::triggered, this, [this] { CADMenu_RulerCancelClick(); });
    QAction* autoRuler = AddItem(popup, "CADMenu_AutoRuler", QStringLiteral("AutoRuler"));
    autoRuler->setCheckable(true);
    connect(autoRuler, &QAction::triggered, this, [this](bool checked) { CADMenu_ToolItemClick(TTool::AutoRuler, checked); });
    connect(AddItem(popup, "CADMenu_ClearAllRuler", QStringLiteral("Clear All Ruler")), &QAction::triggered, this,
            [this] { Host_.RunCommand(TCommand::ClearAllRuler); });
    popup->addSeparator();
    connect(AddItem(popup, "CADMenu_CopyStructureName", QStringLiteral("Copy StructureName")), &QAction::triggered, this,
            [this] { CADMenu_CopyStructureNameClick(); });
    popup->addSeparator();
    // The bird's-eye item is hidden, and each popup disables it again after the general enabling.
    QAction* birdseye = AddItem(popup, "CADMenu_BirdseyeView", QStringLiteral("Bird's-eye View Window"));
    birdseye->setCheckable(true);
    birdseye->setVisible(false);
    birdseye->setEnabled(false);
    connect(birdseye, &QAction::triggered, this, [this](bool checked) { CADMenu_ToolItemClick(TTool::BirdseyeView, checked); });
    connect(AddItem(popup, "CADMenu_Redraw", QStringLiteral("Redraw")), &QAction::triggered, this, [this] { DrawStructure(StructureIndex); });

    // The items that run a main-window command show its keys, as the main window's menus do.
    const std::pair<const char*, TCommand> commands[] = {
        {"CADMenu_FileOpen", TCommand::FileOpen},     {"CADMenu_Snapshot", TCommand::SnapShot},
        {"CADMenu_FittoScreen", TCommand::FitToScreen}, {"CADMenu_Ruler", TCommand::Ruler},
        {"CADMenu_AutoRuler", TCommand::AutoRuler},   {"CADMenu_ClearAllRuler", TCommand::ClearAllRuler},
        {"CADMenu_BirdseyeView", TCommand::BirdseyeViewWindow}, {"CADMenu_Redraw", TCommand::Redraw},
    };
    // These names must match the object names given above, or the lookup finds no item.
    for (const auto& [name, command] : commands)
        SetMenuItemCommand(MenuItem(popup, name), command);

    // Filled on demand by MakeStructuresUnderCursorMenu.
    PopupMenu_StructuresUnderCursor = new QMenu(this);
}

// Runs just before the menu shows. It rebuilds Recent Files and sets the enabled and checked
// states from the shown structure, the ruler store and the tools.
void TCADImageForm::PopupMenu_CADImagePopup()
{
    TMainFormData& data = Host_.MainFormData();
    QMenu* recent = PopupMenu_CADImage->findChild<QMenu*>(QStringLiteral("CADMenu_RecentFiles"));
    // The submenu is rebuilt on each popup and stays disabled unless at least one recent file name
    // is non-empty.
    recent->clear();
    recent->setEnabled(false);
    const QFontMetrics metrics(recent->font());
    for (int n = 0; n < RecentFileCount; ++n) {
        const QString& file = data.RecentFiles[static_cast<size_t>(n)];
        if (file.isEmpty())
            continue;
        // Captions are fitted using the width of the submenu's font.
        const QString caption = RecentFileMenuCaption(file, [&](const QString& text) { return metrics.horizontalAdvance(text); });
        // n is captured by value, so each item opens its own recent slot.
        connect(recent->addAction(caption), &QAction::triggered, this, [this, n] {
            if (!BusyGuard::IsBusy())
                Host_.OpenRecentFile(n);
        });
        recent->setEnabled(true);
    }
    // Items that need a shown structure follow StructureIndex. Bird's-eye is then forced off, and
    // Ruler Cancel and Clear All Ruler are narrowed further.
    const bool shows = StructureIndex >= 0;
    for (const char* name : {"CADMenu_Snapshot", "CADMenu_CopyStructureName_Old", "CADMenu_FittoScreen", "CADMenu_Ruler", "CADMenu_RulerCancel", "CADMenu_AutoRuler",
                             "CADMenu_ClearAllRuler", "CADMenu_BirdseyeView", "CADMenu_Redraw", "CADMenu_CopyStructureName"})
        MenuItem(PopupMenu_CADImage, name)->setEnabled(shows);
    MenuItem(PopupMenu_CADImage, "CADMenu_BirdseyeView")->setEnabled(false);
    if (shows) {
        // Ruler Cancel needs an active rubber band with the ruler tool on.
        MenuItem(PopupMenu_CADImage, "CADMenu_RulerCancel")->setEnabled(RulerStore.RulerMode && Host_.ToolIsOn(TTool::Ruler));
        MenuItem(PopupMenu_CADImage, "CADMenu_ClearAllRuler")->setEnabled(RulerStore.RulerUsing);
    }
    // Check marks follow the tool state even when no structure is shown.
    MenuItem(PopupMenu_CADImage, "CADMenu_Ruler")->setChecked(Host_.ToolIsOn(TTool::Ruler));
    MenuItem(PopupMenu_CADImage, "CADMenu_AutoRuler")->setChecked(Host_.ToolIsOn(TTool::AutoRuler));
}

void TCADImageForm::PopupCADImageMenu(QPoint globalPosition)
{
    if (BusyGuard::IsBusy())
        return;
    PopupMenu_CADImagePopup();
    PopupMenu_CADImage->popup(globalPosition);
}

void TCADImageForm::CADMenu_ToolItemClick(TTool tool, bool checked) { Host_.SetToolButton(tool, checked, true); }

void TCADImageForm::CADMenu_RulerCancelClick()
{
    RulerStore.RulerMode = false;
    CrossSectionMode = false;
    DrawStructure(StructureIndex);
}

void TCADImageForm::CADMenu_CopyStructureNameClick()
{
    // Does nothing when no structure is shown.
    if (const TSTRUCTURE* shown = ShownStructure(Host_.MainFormData()))
        QGuiApplication::clipboard()->setText(shown->StructureName);
}

void TCADImageForm::MakeStructuresUnderCursorMenu(TPoint cursorPixel)
{
    // Items, count and names are cleared together, and StructureMenuCount and StructureMenuNames_
    // then grow in step. So an item's captured index is its position in the names list.
    PopupMenu_StructuresUnderCursor->clear();
    StructureMenuCount = 0;
    StructureMenuNames_.clear();
    const TMainFormData& data = Host_.MainFormData();
    const TSTRUCTURE* shown = ShownStructure(data);
    if (shown == nullptr)
        return;
    const TGDS2Stream& stream = data.GDS2Stream[static_cast<size_t>(DataIndex)];
    for (int32_t s : StructuresUnderCursor(View, stream, *shown, cursorPixel)) {
        const QString name = stream.Structures[static_cast<size_t>(s)].StructureName;
        const int index = StructureMenuCount++;
        StructureMenuNames_ << name;
        // The caption goes through PlainCaption, while the tooltip keeps the raw name.
        QAction* item = PopupMenu_StructuresUnderCursor->addAction(PlainCaption(name));
        item->setToolTip(name);
        connect(item, &QAction::triggered, this, [this, index] { DescendStructureMenuItemClick(index); });
    }
}

void TCADImageForm::DescendStructureMenuItemClick(int index)
{
    // The index is checked against the names list before it is used.
    if (BusyGuard::IsBusy() || index < 0 || index >= StructureMenuNames_.size())
        return;
    DescendViewInPlace(*this, StructureIndex, StructureMenuNames_[index],
                       [this](const QString& name) { return Host_.SelectStructureRowByName(DataIndex, name, true); });
}

void TCADImageForm::AscendStructure(int hierarchy)
{
    if (BusyGuard::IsBusy() || StructureIndex < 0)
        return;
    const TGDS2Stream& stream = Host_.MainFormData().GDS2Stream[static_cast<size_t>(DataIndex)];
    // An out-of-range index gives an empty name instead of reading past Structures.
    auto nameOf = [&](int32_t s) {
        return s >= 0 && s < static_cast<int32_t>(stream.Structures.size()) ? stream.Structures[static_cast<size_t>(s)].StructureName : QString();
    };
    AscendViewInPlace(*this, hierarchy, nameOf, [this](const QString& name) { return Host_.SelectStructureRowByName(DataIndex, name, true); });
}

void TCADImageForm::AscendHierarchy()
{
    if (BusyGuard::IsBusy() || StructureIndex < 0)
        return;
    const TGDS2Stream& stream = Host_.MainFormData().GDS2Stream[static_cast<size_t>(DataIndex)];
    auto nameOf = [&](int32_t s) {
        return s >= 0 && s < static_cast<int32_t>(stream.Structures.size()) ? stream.Structures[static_cast<size_t>(s)].StructureName : QString();
    };
    // Steps up one level from the current ViewInPlaceHierarchy, whereas AscendStructure goes to
    // the level it is given. The selector here passes false, where the others pass true.
    AscendViewInPlace(*this, ViewInPlaceHierarchy - 1, nameOf,
                      [this](const QString& name) { return Host_.SelectStructureRowByName(DataIndex, name, false); });
}

void TCADImageForm::ShowAscendStructurePanel()
{
    // The panel is offered only after at least one descent.
    if (ViewInPlaceHierarchy <= 0)
        return;
    const TGDS2Stream& stream = Host_.MainFormData().GDS2Stream[static_cast<size_t>(DataIndex)];
    auto nameOf = [&](int32_t s) {
        return s >= 0 && s < static_cast<int32_t>(stream.Structures.size()) ? stream.Structures[static_cast<size_t>(s)].StructureName : QString();
    };
    Host_.ShowAscendSelectPanel(ImageIndex, BreadcrumbTexts(*this, nameOf));
}

void TCADImageForm::Menu_Snapshot_Click()
{
    if (StructureIndex < 0)
        return;
    const TMainFormData& data = Host_.MainFormData();
    // The dialog starts from the window's stored options and writes them back only when accepted.
    // TakeSnapshot runs either way and does nothing unless accepted.
    TSnapshotSettingForm dialog(this);
    dialog.setProperty("Tag", ImageIndex);
    // The axis box is usable only when an axis mode is set. Mode 2 labels it centre and any other
    // mode origin.
    dialog.CheckBox1->setEnabled(data.AxisLineMode != 0);
    dialog.CheckBox1->setText(data.AxisLineMode == 2 ? QStringLiteral("Axis(Center)") : QStringLiteral("Axis(Origin)"));
    dialog.CheckBox1->setChecked(SnapshotShowOrigin);
    dialog.CheckBox2->setChecked(SnapshotShowGrid);
    dialog.CheckBox3->setChecked(SnapshotShowInformation);
    dialog.CheckBox4->setChecked(SnapshotTransparent);
    dialog.CheckBox6->setChecked(SnapshotBKWhite);
    // The background box names the colour opposite to the current one.
    dialog.CheckBox6->setText(data.IsBkColorBlack ? QStringLiteral("BK White") : QStringLiteral("BK Black"));
    dialog.adjustSize();
    const QPoint cursor = QCursor::pos();
    const QRect area = WorkAreaAt(cursor);
    const QRect ok = dialog.Button1->geometry();
    // The dialog is placed near the cursor within that screen's work area, using the OK button's
    // centre.
    PlaceInWorkArea(&dialog, PlaceSnapshotDialog(cursor, WindowFrameSize(&dialog), ok.center(), area));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) {
        SnapshotShowOrigin = dialog.CheckBox1->isChecked();
        SnapshotShowGrid = dialog.CheckBox2->isChecked();
        SnapshotShowInformation = dialog.CheckBox3->isChecked();
        SnapshotTransparent = dialog.CheckBox4->isChecked();
        SnapshotBKWhite = dialog.CheckBox6->isChecked();
    }
    TakeSnapshot(accepted);
}

void TCADImageForm::TakeSnapshot(bool accepted)
{
    // SnapshotMode stays on during the drawing below and is cleared on every way out.
    SnapshotMode = accepted;
    if (!SnapshotMode || StructureIndex < 0) {
        SnapshotMode = false;
        return;
    }
    TMainFormData& data = Host_.MainFormData();
    // With BK White chosen, the colours flip to the opposite background for the capture.
    // Afterwards they are set back from IsBkColorBlack, so that flag must not change in between.
    if (SnapshotBKWhite) {
        if (data.IsBkColorBlack)
            SetColorsBkWhite(data);
        else
            SetColorsBkBlack(data);
    }
    // Blinking is paused and its phase reset to 0 for the capture. It restarts only if it was
    // running before.
    const bool blinking = Host_.BlinkTimerRunning();
    Host_.StopBlinkTimer();
    data.BlinkPhase = 0;
    DrawStructure(StructureIndex);
    // The picture is taken straight after drawing, and transparency is keyed to the background
    // colour.
    const QImage snapshot = SnapshotPicture(CADImage.Image(), data.BackGroundColor, SnapshotTransparent);
    QGuiApplication::clipboard()->setMimeData(SnapshotMimeData(snapshot));
    SnapshotMode = false;
    if (data.IsBkColorBlack)
        SetColorsBkBlack(data);
    else
        SetColorsBkWhite(data);
    // A second drawing restores the normal picture.
    DrawStructure(StructureIndex);
    if (blinking)
        Host_.StartBlinkTimer();
}

void TCADImageForm::closeEvent(QCloseEvent* event)
{
    // Closing window index 2 turns off the bird's-eye tool button.
    if (ImageIndex == 2)
        Host_.SetToolButton(TTool::BirdseyeView, false, false);
    QWidget::closeEvent(event);
}

bool TCADImageForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the main panel's events are handled here, and all others go to the base class.
    if (watched != PanelMainCilent)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // Mouse events are consumed, so the panel does nothing of its own with them.
        CADImageMouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        // The double-click stands in for the second press.
        const auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        // The left button runs the double-click handler first. Every button then runs the press
        // handler.
        if (e->button() == Qt::LeftButton)
            CADImageDblClick(p.x(), p.y());
        CADImageMouseDown(e->button(), p.x(), p.y());
        return true;
    }
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        CADImageMouseMove(e->buttons(), e->position().toPoint().x(), e->position().toPoint().y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* e = static_cast<QMouseEvent*>(event);
        CADImageMouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
        return true;
    }
    case QEvent::KeyPress:
        FormKeyDown(*static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::KeyRelease:
        FormKeyUp(*static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::FocusOut:
        // A menu, a dialog or another window (or control) takes the keyboard.
        ForgetPressedKeys();
        // Returning false lets the panel still process its focus change.
        return false;
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        // Alt selects the horizontal delta. The event is accepted and consumed, so nothing else
        // acts on the turn.
        FormMouseWheel(WheelDeltaOf(e->angleDelta(), e->modifiers().testFlag(Qt::AltModifier)), e->position().toPoint(),
                       KeyModifiersOf(e->modifiers()));
        e->accept();
        return true;
    }
    case QEvent::Resize:
        // The bird's-eye window keeps its size for the next start and redraws once resizing
        // pauses.
        if (ImageIndex == 2) {
            Host_.MainFormData().ThumbnailWidth = width();
            Host_.MainFormData().ThumbnailHeight = height();
            TimerCADImageDraw->start();
        }
        // The resize is not consumed, so the panel still handles it itself.
        return false;
    default: return QWidget::eventFilter(watched, event);
    }
}
