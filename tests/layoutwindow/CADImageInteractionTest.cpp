// The layout window driven by real mouse, key and wheel events in the order the platform sends
// them: pan with its preview, zoom box, popup, double-click into an instance and back, keys with
// their repeats, the wheel, held-key panning, the snapshot, the bird's-eye window, and the clicks of
// the measuring tools.
#include "DrawFixture.h"
#include "FakeHost.h"
#include "common/KeyCodes.h"
#include "layoutwindow/ConfirmMessage.h"
#include "layoutwindow/SnapshotSetting.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/KeyStrokes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// TOP: a 1000 x 600 box on layer 1 and an instance of CELL (200 x 200 on layer 2) at (600, 200).
QByteArray TopWithCell()
{
    // CELL is written before TOP, and each boundary closes by repeating its first point. With the
    // instance's origin at (600, 200), CELL covers 600..800 x 200..400 in TOP. The double-click,
    // ruler and cut-line tests below aim at points inside that square, such as (700, 300), and at
    // its upright edges x = 600 and x = 800.
    GdsBuilder b;
    b.Begin().Structure("CELL");
    b.BoundaryElement(2, {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}});
    b.EndStr().Structure("TOP");
    b.BoundaryElement(1, {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}, {0, 0}});
    b.SrefElement("CELL", {600, 200});
    b.EndStr().EndLib();
    return b.Bytes();
}

// TOP: two 250 x 1000 boxes on layer 5 whose upright edges (x = 1120, 1370, 1620, 1870) lie 120
// to 130 units from the nearest point of a 0.25 um or a 1 um grid.
QByteArray BoxesBetweenGridPoints()
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    // Boxes with left edges 1120 and 1620 are 250 wide, so their upright edges are 1120, 1370,
    // 1620 and 1870. On a 250-unit grid (0.25 um at one unit per 0.001 um) the nearest points are
    // 1000/1250, 1250/1500, 1500/1750 and 1750/2000. For example, 1120 lies 120 from 1000 and 130
    // from 1250.
    for (int32_t left : {1120, 1620})
        b.BoundaryElement(5, {{left, 1000}, {left + 250, 1000}, {left + 250, 2000}, {left, 2000}, {left, 1000}});
    b.EndStr().EndLib();
    return b.Bytes();
}

// Owns a fake host with the layout loaded into stream 0 and one layout window registered in the
// host's window slot. The constructor writes the drawing settings into the host data before it
// builds the window, then shows, focuses and fits it. The helpers send synthetic platform events
// straight to the window's canvas widget.
struct TInteractionFixture {
    TFakeHost Host;
    std::unique_ptr<TCADImageForm> Window;
    // Stays -1 until the constructor looks up the index of structure TOP in stream 0.
    int32_t Top = -1;

    explicit TInteractionFixture(int imageIndex = 0, const QByteArray& layout = TopWithCell())
    {
        Load(Host.Data->GDS2Stream[0], layout);
        // Axis lines, grid drawing, the margin and shape snapping are all off, so the pictures and
        // the mapped coordinates depend on the shapes alone. The tests that need snapping turn it
        // back on.
        Host.Data->AxisLineMode = 0;
        Host.Data->IsDrawGrid = false;
        Host.Data->DisplayMargin = 0;
        Host.Data->SnapCursorToShape = false;
        // With a one-unit grid, a clicked point lands on the unit under the mouse. This is why the
        // memo and pan checks can compare mapped positions to within 1 pixel.
        Host.Data->SnapGrid = 0.001;  // one database unit
        Window = std::make_unique<TCADImageForm>(Host, imageIndex);
        // Every pixel position in the tests assumes this 400 x 240 canvas. Fitted to TOP's 1000 x
        // 600 box, both axes give 0.4 px per unit (400 / 1000 = 240 / 600). So canvas x 242 is
        // unit 605 and x 318 is unit 795.
        Window->PanelMainCilent->setFixedSize(400, 240);
        Window->adjustSize();
        Window->DrawPropatiesEnable = false;  // pictures of the tiles alone
        // Other windows and the host reach this window through its slot. The bird's-eye and
        // partner tests rely on that lookup.
        Host.Windows[static_cast<size_t>(imageIndex)] = Window.get();
        Top = StructureNameToIndex(Host.Data->GDS2Stream[0], QStringLiteral("TOP"));
        Window->show();
        // The keyboard tests send events straight to the canvas, but the dialog and menu tests
        // check that the canvas still has the focus, so the window is made active and the canvas
        // is focused here.
        QApplication::setActiveWindow(Window.get());
        Window->PanelMainCilent->setFocus();
        Fit();
    }
    // Shows exactly TOP's 1000 x 600 box, the geometry that the 0.4 px per unit figure above
    // depends on.
    void Fit() { ShowView({0, 0}, {1000, 600}); }
    // Shows the structure rectangle min..max, turned and mirrored as given.
    void ShowView(TPoint min, TPoint max, int angle = 0, bool mirror = false)
    {
        // ShowView sets all four geometry fields first and redraws last, so the picture and the
        // view agree before any event is sent.
        Window->View.RotationAngle = angle;
        Window->View.MirrorMode = mirror;
        Window->View.DisplayPointMin = min;
        Window->View.DisplayPointMax = max;
        Window->DrawStructure(Top);
    }
    QPoint Pixel(TPoint structurePoint) const
    {
        // The mapping reads the window's current View. A pixel taken before a pan is therefore
        // stale after it, and the grid test calls Pixel again after its pan for this reason.
        const TPoint p = CADToCanvasPoint(Window->View, structurePoint);
        return {p.X, p.Y};
    }
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint p, Qt::KeyboardModifiers mods = {})
    {
        // The global position comes from mapToGlobal, so a handler that reads either the local or
        // the global coordinate sees the same point.
        QMouseEvent e(type, QPointF(p), QPointF(Window->PanelMainCilent->mapToGlobal(p)), button, held, mods);
        QApplication::sendEvent(Window->PanelMainCilent, &e);
    }
    void Drag(Qt::MouseButton button, QPoint from, QPoint to, int steps = 4)
    {
        // The press carries the button both as the trigger and as held. Each move carries NoButton
        // as the trigger with the button still held, and the release holds nothing. Qt uses the
        // same pattern for real mouse events.
        Mouse(QEvent::MouseButtonPress, button, button, from);
        for (int k = 1; k <= steps; ++k)
            Mouse(QEvent::MouseMove, Qt::NoButton, button, from + (to - from) * k / steps);
        Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, to);
    }
    // As the platform sends them: a modifier key's own event carries the state before it, which
    // the event reports the other way round.
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = {}, bool autoRepeat = false, quint32 scanCode = 0)
    {
        // The native virtual key and the native modifiers are 0 and the text is empty, so the
        // window can only match by the Qt key, by the modifiers and, when it is not 0, by the scan
        // code.
        QKeyEvent e(type, key, mods, scanCode, 0, 0, QString(), autoRepeat);
        QApplication::sendEvent(Window->PanelMainCilent, &e);
    }
    void Wheel(QPoint angleDelta, Qt::KeyboardModifiers mods = {})
    {
        // Every turn happens at the canvas centre (200, 120), so a zoom has a fixed anchor across
        // the tests.
        const QPointF at(200, 120);
        // No pixel delta is given, only the angle delta, where 120 is one notch. The turn is not
        // inverted and has no scroll phase.
        QWheelEvent e(at, Window->PanelMainCilent->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Window->PanelMainCilent, &e);
    }
    TShortcutKey& Row(std::span<TShortcutKey> table, int row, int alternative, const char* keyString)
    {
        // Decodes the text as a single shortcut and copies its first key and modifiers into the
        // chosen alternative of the chosen row. The wheel flags are ORed in, so calls on the same
        // row can add a wheel direction but never remove one.
        TShortcutKey decoded = DecodeShortcurKeyString(QString::fromLatin1(keyString));
        TShortcutKey& r = table[static_cast<size_t>(row)];
        r.Key[static_cast<size_t>(alternative)] = decoded.Key[0];
        SetModifiers(r, alternative, ModifiersOf(decoded, 0));
        r.MouseWheelUp = r.MouseWheelUp || decoded.MouseWheelUp;
        r.MouseWheelDown = r.MouseWheelDown || decoded.MouseWheelDown;
        return r;
    }
    // The default keys of the rows the key tests use.
    void DefaultKeys()
    {
        TMainFormData& data = *Host.Data;
        // Each entry is (row, alternative, text). Rows 1 and 2 each get three alternatives, and by
        // the commands the tests expect they run ZoomIn and ZoomOut. Row 0 (F) runs FitToScreen,
        // 13 (Shift+B) AscendHierarchy, 15 (K) Ruler and 16 (Shift+K) ClearAllRuler.
        const std::tuple<int, int, const char*> keys[] = {{0, 0, "F"},       {1, 0, "Ctrl+Z"},  {1, 1, "Num+"}, {1, 2, ";"},
                                                          {2, 0, "Shift+Z"}, {2, 1, "Num-"},    {2, 2, "-"},    {13, 0, "Shift+B"},
                                                          {15, 0, "K"},      {16, 0, "Shift+K"}};
        for (const auto& [row, alternative, text] : keys)
            Row(data.CADShortcutKeys, row, alternative, text);
        // Move rows 0..3 are Up, Down, Left and Right in that order, so row 3 is the right arrow,
        // as the repeat test also sets it.
        const char* moves[] = {"(Arrow)Up", "(Arrow)Down", "(Arrow)Left", "(Arrow)Right"};
        for (int row = 0; row < 4; ++row)
            Row(data.CADMoveShortcutKeys, row, 0, moves[row]);
        // Wheel rows in order: Ctrl+up and Ctrl+down zoom, plain down and plain up pan. Rows 4 and
        // 5 are the Shift turns.
        const char* wheel[] = {"Ctrl+MouseWheelUp", "Ctrl+MouseWheelDown", "MouseWheelDown",
                               "MouseWheelUp",      "Shift+MouseWheelUp",  "Shift+MouseWheelDown"};
        for (int row = 0; row < 6; ++row)
            Row(data.CADWheelShortcutKeys, row, 0, wheel[row]);
    }
};

// A stored ruler between two upright edges of one layer slot, along a row of the structure.
void ExpectLevelRuler(const TRuler& ruler, int32_t beginX, int32_t endX, int16_t layer)
{
    // ASSERT_TRUE returns from this helper only, so an unused ruler skips the field checks without
    // stopping the calling test.
    ASSERT_TRUE(ruler.Using);
    EXPECT_EQ(ruler.BeginPoint.X, beginX);
    EXPECT_EQ(ruler.EndPoint.X, endX);
    // A level ruler has equal Y at both ends. The begin and end X are compared as given, so the
    // order of the two clicks matters.
    EXPECT_EQ(ruler.BeginPoint.Y, ruler.EndPoint.Y);
    EXPECT_EQ(ruler.BeginPointLayer, layer);
    EXPECT_EQ(ruler.EndPointLayer, layer);
}

}  // namespace

TEST(CADImageInteraction, LeftDragPreviewsThenPansAtTheRelease)
{
    TInteractionFixture f;
    const TViewGeometry before = f.Window->View;
    // copy() is needed because Image() returns the live buffer, which the preview below rewrites.
    const QImage fitted = f.Window->CADImage.Image().copy();
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, 100});
    // The move of (10, 12) px from the press must leave the picture byte-for-byte as it was
    // fitted.
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {110, 112});  // inside the dead zone
    EXPECT_EQ(f.Window->CADImage.Image(), fitted);
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {160, 100});
    // The picture follows by 60 px; the view itself has not moved yet.
    const QImage& moved = f.Window->CADImage.Image();
    // After a 60 px shift right, the picture's columns 60..399 must equal the fitted columns
    // 0..339. The 60 columns that were on the right edge fall off.
    EXPECT_EQ(moved.copy(60, 0, 340, 240), fitted.copy(0, 0, 340, 240));
    // The newly exposed left strip must differ, which shows that the preview repainted it rather
    // than leaving the old picture.
    EXPECT_NE(moved, fitted);
    EXPECT_EQ(f.Window->View.DisplayPointMin, before.DisplayPointMin);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {160, 100});
    const double z = before.DisplayZoomRatio;
    // A rightward drag moves the view's minimum left by 60 / z units. At z = 0.4 that is 150
    // units, with a 5-unit tolerance for rounding between pixels and units.
    EXPECT_NEAR(f.Window->View.DisplayPointMin.X, before.DisplayPointMin.X - 60 / z, 2 / z);
    EXPECT_EQ(f.Window->View.DisplayPointMin.Y, before.DisplayPointMin.Y) << "axis lock: 0 px vertically";
    EXPECT_FALSE(f.Window->MouseLeftDragging);
}

TEST(CADImageInteraction, ClickOrDragAtFourAndFivePixels)
{
    // The 4 px case moves 4 right and 4 down, and the 5 px case moves 5 right only. The test
    // expects a click for the first and a pan for the second, so the threshold sits between them
    // on this diagonal and straight pair.
    for (const auto& [dx, pans] : {std::pair{4, false}, std::pair{5, true}}) {
        TInteractionFixture f;
        const TPoint min = f.Window->View.DisplayPointMin;
        // A single step, so the mouse jumps straight to the release point.
        f.Drag(Qt::LeftButton, {200, 100}, {200 + dx, 100 + (dx == 4 ? 4 : 0)}, 1);
        EXPECT_EQ(f.Window->View.DisplayPointMin != min, pans) << dx;
    }
}

TEST(CADImageInteraction, ZoomBoxAndPopup)
{
    TInteractionFixture f;
    const TViewGeometry before = f.Window->View;
    f.Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {100, 60});
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {300, 180});
    // The zoom box's far corner is stored in canvas pixels, exactly as the mouse gave it.
    EXPECT_EQ(f.Window->ZoomEndPoint, (TPoint{300, 180}));
    EXPECT_GT(CountPixels(f.Window->CADImage.Image(), qRgb(255, 255, 255)), 0) << "the box in DragLineColor";
    f.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {300, 180});
    // The expected edges are the press and release pixels mapped through the view from before the
    // zoom. At 0.4 px per unit, x 100 and x 300 are units 250 and 750, and each edge may be off by
    // up to 4 units.
    const TPoint a = CanvasToCADPoint(before, {100, 60});
    const TPoint b = CanvasToCADPoint(before, {300, 180});
    EXPECT_NEAR(f.Window->View.DisplayPointMin.X, a.X, 4);
    EXPECT_NEAR(f.Window->View.DisplayPointMax.X, b.X, 4);
    EXPECT_FALSE(f.Window->PopupMenu_CADImage->isVisible());
    // A right click without movement opens the popup menu.
    f.Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {50, 50});
    f.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {50, 50});
    EXPECT_TRUE(f.Window->PopupMenu_CADImage->isVisible());
    // Hidden before the fixture is destroyed, so no open menu outlives its window.
    f.Window->PopupMenu_CADImage->hide();
}

TEST(CADImageInteraction, PopupMenuItemsFollowTheWindow)
{
    TInteractionFixture f;
    // Only slots 0 and 3 are filled. The recent-files submenu then has two actions, with the empty
    // slots skipped.
    f.Host.Data->RecentFiles[0] = QStringLiteral("/a/b/c.gds");
    f.Host.Data->RecentFiles[3] = QStringLiteral("/d/e.gds");
    // The popup's item states are refreshed by calling its preparation directly, without showing
    // the menu.
    f.Window->PopupMenu_CADImagePopup();
    QMenu* recent = f.Window->PopupMenu_CADImage->findChild<QMenu*>(QStringLiteral("CADMenu_RecentFiles"));
    ASSERT_EQ(recent->actions().size(), 2);
    // The second action must open slot 3, not slot 1, so each action keeps its own slot number.
    recent->actions()[1]->trigger();
    EXPECT_EQ(f.Host.RecentOpened, (std::vector<int>{3}));
    auto item = [&](const char* name) { return f.Window->PopupMenu_CADImage->findChild<QAction*>(QString::fromLatin1(name)); };
    EXPECT_TRUE(item("CADMenu_Snapshot")->isEnabled());
    // No ruler exists yet, so both ruler items must be disabled.
    EXPECT_FALSE(item("CADMenu_RulerCancel")->isEnabled());
    EXPECT_FALSE(item("CADMenu_ClearAllRuler")->isEnabled());
    // "Copy StructureName" copies the shown structure's name.
    item("CADMenu_CopyStructureName")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "TOP");
    // Structure index -1 leaves the window without a structure, and the popup then disables the
    // snapshot and redraw items.
    f.Window->DrawStructure(-1);
    f.Window->PopupMenu_CADImagePopup();
    EXPECT_FALSE(item("CADMenu_Snapshot")->isEnabled());
    EXPECT_FALSE(item("CADMenu_Redraw")->isEnabled());
}

TEST(CADImageInteraction, DoubleClickStepsIntoTheInstanceAndTheBreadcrumbClimbsBack)
{
    TInteractionFixture f;
    // (700, 300) is inside CELL's square at 600..800 x 200..400, and also inside TOP's own box.
    const TPoint onCell = CADToCanvasPoint(f.Window->View, {700, 300});
    const QPoint p(onCell.X, onCell.Y);
    // Press, release, double-click, release: the order the platform sends.
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, p);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p);
    f.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, p);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p);
    // One entry, CELL. The shown structure TOP is not listed as a structure under the cursor.
    ASSERT_EQ(f.Window->StructureMenuCount, 1);
    EXPECT_TRUE(f.Window->PopupMenu_StructuresUnderCursor->isVisible());
    f.Window->PopupMenu_StructuresUnderCursor->actions()[0]->trigger();
    f.Window->PopupMenu_StructuresUnderCursor->hide();
    // Stepping in happens through the host by name and also makes the window show CELL at depth 1.
    // The breadcrumb holds the parent as " TOP", leading space included.
    EXPECT_EQ(f.Host.ShownByName, QStringList{"CELL"});
    EXPECT_EQ(f.Window->StructureIndex, StructureNameToIndex(f.Host.Data->GDS2Stream[0], QStringLiteral("CELL")));
    EXPECT_EQ(f.Window->ViewInPlaceHierarchy, 1);
    EXPECT_EQ(f.Host.Breadcrumb, QStringList{" TOP"});
    // A move over the picture keeps the structure list on the shown structure.
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {10, 10});
    EXPECT_EQ(f.Host.ListRowStructure, f.Window->StructureIndex);
    // A double-click away from any instance offers nothing.
    f.Window->MakeStructuresUnderCursorMenu({1, 1});
    EXPECT_EQ(f.Window->StructureMenuCount, 0);
    // The first climb returns to TOP at depth 0. The second finds nothing above and must keep TOP.
    f.Window->AscendHierarchy();
    EXPECT_EQ(f.Window->StructureIndex, f.Top);
    EXPECT_EQ(f.Window->ViewInPlaceHierarchy, 0);
    f.Window->AscendHierarchy();  // nothing above the top
    EXPECT_EQ(f.Window->StructureIndex, f.Top);
}

TEST(CADImageInteraction, ShortcutKeysOnReleaseWithTheirRepeats)
{
    TInteractionFixture f;
    TMainFormData& data = *f.Host.Data;
    // "Zoom In" with the same combination twice runs twice; Ctrl released after Z still counts.
    f.Row(data.CADShortcutKeys, 1, 0, "Ctrl+Z");
    f.Row(data.CADShortcutKeys, 1, 1, "Ctrl+Z");
    // As the fixture describes, Ctrl's own press reports no modifiers and its release reports
    // ControlModifier. Z is released while Ctrl is still down.
    f.Key(QEvent::KeyPress, Qt::Key_Control, {});
    // Scan code 52 is passed on both the press and the release of Z, so press and release pair up
    // by that code.
    f.Key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, false, 52);
    f.Key(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier, false, 52);
    f.Key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(f.Host.Commands, (std::vector<TCommand>{TCommand::ZoomIn, TCommand::ZoomIn}));
    // Without a scan code the key is found by its Qt key.
    f.Host.Commands.clear();
    // With scan code 0 the pairing falls back to the Qt key, and the combination still matches
    // both alternatives.
    f.Key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    f.Key(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.Host.Commands.size(), 2u);
    // A move key starts the key polling; the platform's repeat pairs change nothing; the real
    // release stops it and redraws once.
    f.Row(data.CADMoveShortcutKeys, 3, 0, "(Arrow)Right");
    f.Host.Commands.clear();
    // A move key acts on its press by starting the host's polling, not on its release like the
    // command keys.
    f.Key(QEvent::KeyPress, Qt::Key_Right);
    EXPECT_TRUE(f.Host.KeyPolling);
    for (int k = 0; k < 5; ++k) {
        // Each platform repeat arrives as a release and then a press, both flagged autoRepeat.
        // Neither may stop the polling or add a command.
        f.Key(QEvent::KeyRelease, Qt::Key_Right, {}, true);
        f.Key(QEvent::KeyPress, Qt::Key_Right, {}, true);
    }
    EXPECT_TRUE(f.Host.KeyPolling);
    EXPECT_TRUE(f.Host.Commands.empty());
    // Only the real release, without the repeat flag, stops the polling. It then issues exactly
    // one Redraw.
    f.Key(QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_FALSE(f.Host.KeyPolling);
    EXPECT_EQ(f.Host.Commands, std::vector<TCommand>{TCommand::Redraw});
}

TEST(CADImageKeys, EachKeyRunsOnceWithTheModifiersOfItsPress)
{
    using C = TCommand;
    // pad is the keypad modifier, which the platform reports on Num+ as on any keypad key.
    const Qt::KeyboardModifiers none, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, pad = Qt::KeypadModifier;
    struct TCase {
        const char* Name;
        std::vector<TKeyStep> Steps;
        std::vector<TCommand> Ran;
    };
    // Each case lists the events in the order the platform sends them and the commands expected in
    // order. In every case a key runs with the modifiers it had when it went down, not those
    // present at its release.
    const TCase cases[] = {
        {"Ctrl+Z typed together: Ctrl comes up first",
         {Down(Qt::Key_Control, ctrl), Down(Qt::Key_Z, ctrl), Up(Qt::Key_Control), Up(Qt::Key_Z)},
         {C::ZoomIn}},
        {"Ctrl+Z, Ctrl let go last", {Down(Qt::Key_Control, ctrl), Down(Qt::Key_Z, ctrl), Up(Qt::Key_Z, ctrl), Up(Qt::Key_Control)}, {C::ZoomIn}},
        {"Shift+Z, Shift let go first", {Down(Qt::Key_Shift, shift), Down(Qt::Key_Z, shift), Up(Qt::Key_Shift), Up(Qt::Key_Z)}, {C::ZoomOut}},
        {"Shift+B, Shift let go first", {Down(Qt::Key_Shift, shift), Down(Qt::Key_B, shift), Up(Qt::Key_Shift), Up(Qt::Key_B)}, {C::AscendHierarchy}},
        {"Shift+K, Shift let go first: Clear All Ruler, not the plain K of Ruler",
         {Down(Qt::Key_Shift, shift), Down(Qt::Key_K, shift), Up(Qt::Key_Shift), Up(Qt::Key_K)},
         {C::ClearAllRuler}},
        {"Ctrl+- is no row here, and not the plain - row",
         {Down(Qt::Key_Control, ctrl), Down(Qt::Key_Minus, ctrl), Up(Qt::Key_Control), Up(Qt::Key_Minus)},
         {}},
        {"Shift+Ctrl+Num+ is no row here, and not the plain Num+ row",
         {Down(Qt::Key_Shift, shift), Down(Qt::Key_Control, shift | ctrl), Down(Qt::Key_Plus, shift | ctrl | pad), Up(Qt::Key_Shift, ctrl),
          Up(Qt::Key_Control), Up(Qt::Key_Plus, pad)},
         {}},
        {"F and K overlapping", {Down(Qt::Key_F), Down(Qt::Key_K), Up(Qt::Key_F), Up(Qt::Key_K)}, {C::FitToScreen, C::Ruler}},
        {"Num+ held while Ctrl+Z is typed: each key with its own modifiers",
         {Down(Qt::Key_Plus, pad), Down(Qt::Key_Control, ctrl), Down(Qt::Key_Z, ctrl), Up(Qt::Key_Plus, ctrl | pad), Up(Qt::Key_Z, ctrl),
          Up(Qt::Key_Control)},
         {C::ZoomIn, C::ZoomIn}},
        {"Shift+K overlapping a plain Z",
         {Down(Qt::Key_Shift, shift), Down(Qt::Key_K, shift), Up(Qt::Key_Shift), Down(Qt::Key_Z), Up(Qt::Key_K), Up(Qt::Key_Z)},
         {C::ClearAllRuler}},
        {"auto-repeat pairs of Ctrl+Z",
         {Down(Qt::Key_Control, ctrl), Down(Qt::Key_Z, ctrl), RepeatUp(Qt::Key_Z, ctrl), RepeatDown(Qt::Key_Z, ctrl), RepeatUp(Qt::Key_Z, ctrl),
          RepeatDown(Qt::Key_Z, ctrl), Up(Qt::Key_Control), Up(Qt::Key_Z)},
         {C::ZoomIn}},
        {"a held arrow repeats, then redraws once",
         {Down(Qt::Key_Right), RepeatUp(Qt::Key_Right), RepeatDown(Qt::Key_Right), Up(Qt::Key_Right)},
         {C::Redraw}},
        {"releases without a press", {Up(Qt::Key_K), Up(Qt::Key_Z, ctrl), Up(Qt::Key_Right)}, {}},
        {"a release seen twice", {Down(Qt::Key_F), Up(Qt::Key_F), Up(Qt::Key_F)}, {C::FitToScreen}},
        {"a lone repeat release", {RepeatUp(Qt::Key_F, none)}, {}},
    };
    // A new fixture per case, so keys still held or pending from one case cannot leak into the
    // next.
    for (const TCase& c : cases) {
        TInteractionFixture f;
        f.DefaultKeys();
        SendKeys(f.Window->PanelMainCilent, c.Steps);
        EXPECT_EQ(f.Host.Commands, c.Ran) << c.Name;
        // No case may leave the polling running, including the cases with releases that had no
        // press.
        EXPECT_FALSE(f.Host.KeyPolling) << c.Name;
    }
}

TEST(CADImageKeys, AMenuTakesTheKeyboardAndTheWheelReadsItsOwnModifiers)
{
    TInteractionFixture f;
    f.DefaultKeys();
    QWidget* picture = f.Window->PanelMainCilent;
    f.Host.Tools[static_cast<size_t>(TTool::Ruler)] = true;
    // With the tool on and a measurement open, an Esc that reached the picture would show up in
    // one of the two checks below.
    f.Window->RulerStore.RulerMode = true;  // an Esc here would end the measurement
    // An arrow held starts the panning; Alt goes down too; then a menu opens and takes the keys.
    SendKeys(picture, {Down(Qt::Key_Up), Down(Qt::Key_Alt, Qt::AltModifier)});
    // ASSERT: the rest of the test depends on the held arrow having started the polling.
    ASSERT_TRUE(f.Host.KeyPolling);
    QMenu* menu = f.Window->PopupMenu_CADImage;
    // The menu takes the keyboard while it is open. The window is expected to treat every key as
    // released and stop the polling at once.
    menu->popup(picture->mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(f.Host.KeyPolling) << "no key held here any more";
    // Alt and Up come up inside the menu, and Esc goes down there and closes it. Focus must then
    // be back on the canvas.
    SendKeys(menu, {Up(Qt::Key_Alt), Up(Qt::Key_Up), Down(Qt::Key_Escape)});
    ASSERT_FALSE(menu->isVisible());
    ASSERT_TRUE(picture->hasFocus());
    // The Esc comes up over the picture: its press went to the menu.
    SendKeys(picture, {Up(Qt::Key_Escape)});
    EXPECT_TRUE(f.Window->RulerStore.RulerMode);
    EXPECT_TRUE(f.Host.Tools[static_cast<size_t>(TTool::Ruler)]);
    EXPECT_TRUE(f.Host.Commands.empty());
    // A plain turn pans (no Alt left over), a turn with Ctrl zooms, each by its own modifiers.
    const TViewGeometry before = f.Window->View;
    // A turn of -120 with no modifiers matches row 2, the plain MouseWheelDown row. It must pan
    // vertically only and keep the view's height.
    f.Wheel({0, -120});
    EXPECT_NE(f.Window->View.DisplayPointMin.Y, before.DisplayPointMin.Y);
    EXPECT_EQ(f.Window->View.DisplayPointMax.Y - f.Window->View.DisplayPointMin.Y, before.DisplayPointMax.Y - before.DisplayPointMin.Y);
    EXPECT_EQ(f.Window->View.DisplayPointMin.X, before.DisplayPointMin.X);
    const int64_t width = f.Window->View.DisplayPointMax.X - f.Window->View.DisplayPointMin.X;
    // Ctrl with +120 matches row 0, which zooms in, so the view's width shrinks.
    f.Wheel({0, 120}, Qt::ControlModifier);
    EXPECT_LT(f.Window->View.DisplayPointMax.X - f.Window->View.DisplayPointMin.X, width);
}

TEST(CADImageKeys, AReleaseThatOpensADialogRunsOnceAndTheDialogsKeysRunNothing)
{
    TInteractionFixture f;
    f.DefaultKeys();
    // Key[2] is the third alternative of row 14, and VirtualKeyEnter is the platform key the
    // window matches there.
    f.Host.Data->CADShortcutKeys[14].Key[2] = VirtualKeyEnter;  // "Redraw" also on Enter
    f.Window->RulerStore.RulerMode = true;
    int dialogs = 0;
    // Only the Ruler command opens the dialog. Its exec runs a nested event loop inside the
    // handling of K's release.
    f.Host.OnCommand = [&](TCommand command) {
        if (command != TCommand::Ruler)
            return;
        ++dialogs;
        QDialog dialog(f.Window.get());
        // Enter and Esc go down in the dialog; Esc closes it.
        QTimer::singleShot(0, &dialog, [&dialog] { SendKeys(&dialog, {Down(Qt::Key_Return), Down(Qt::Key_Escape)}); });
        dialog.exec();
        // The platform hands the focus back to the window the dialog came from.
        QApplication::setActiveWindow(f.Window.get());
    };
    // K is released before the dialog opens. The releases of Return and Esc that follow arrive at
    // the canvas with no press the canvas saw.
    SendKeys(f.Window->PanelMainCilent, {Down(Qt::Key_K), Up(Qt::Key_K)});
    ASSERT_TRUE(f.Window->PanelMainCilent->hasFocus());
    // Both keys come up over the picture after the dialog has gone.
    SendKeys(f.Window->PanelMainCilent, {Up(Qt::Key_Return), Up(Qt::Key_Escape)});
    // One dialog and one Ruler command. The Return release matched no press, so it did not run the
    // Redraw row.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(f.Host.Commands, std::vector<TCommand>{TCommand::Ruler});
    EXPECT_TRUE(f.Window->RulerStore.RulerMode) << "the dialog's Esc ended no measurement";
}

TEST(CADImageInteraction, EscapeEndsTheMeasurementThenTheTool)
{
    TInteractionFixture f;
    f.Host.Tools[static_cast<size_t>(TTool::Ruler)] = true;
    f.Host.Tools[static_cast<size_t>(TTool::WireTrace)] = true;
    f.Window->RulerStore.RulerMode = true;
    // The first Esc ends the open measurement and turns off the wire-trace tool. The ruler tool
    // stays on.
    f.Key(QEvent::KeyPress, Qt::Key_Escape);
    f.Key(QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_FALSE(f.Window->RulerStore.RulerMode);
    EXPECT_TRUE(f.Host.Tools[static_cast<size_t>(TTool::Ruler)]) << "the first Esc only ends the measurement";
    EXPECT_FALSE(f.Host.Tools[static_cast<size_t>(TTool::WireTrace)]);
    // With no measurement left open, the second Esc turns the ruler tool off.
    f.Key(QEvent::KeyPress, Qt::Key_Escape);
    f.Key(QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_FALSE(f.Host.Tools[static_cast<size_t>(TTool::Ruler)]);
}

TEST(WheelActions, NotchesAndRows)
{
    // Six wheel rows set by hand. Rows 0 and 1 have a direction and no modifier. Rows 2 and 3 have
    // a direction and Shift in alternative 0. Rows 4 and 5 have Ctrl and no direction.
    std::array<TShortcutKey, 6> rows{};
    rows[0].MouseWheelUp = true;                       // zoom in
    rows[1].MouseWheelDown = true;                     // zoom out
    rows[2].MouseWheelUp = true, rows[2].ShiftKeyPressed[0] = true;  // Shift: up
    rows[3].MouseWheelDown = true, rows[3].ShiftKeyPressed[0] = true;
    rows[4].ControlKeyPressed[0] = rows[5].ControlKeyPressed[0] = true;  // sideways rows with Ctrl
    using K = TWheelAction::TKind;
    auto kinds = [&](TKeyModifiers flags, int delta) {
        std::vector<std::tuple<K, double, double>> out;
        for (const TWheelAction& a : WheelActions(rows, flags, delta))
            out.emplace_back(a.Kind, a.ShiftX, a.ShiftY);
        return out;
    };
    // Without modifiers only the zoom rows apply. +120 gives one ZoomIn and -360 gives one
    // ZoomOut, so three notches still yield a single zoom entry with zero shifts.
    EXPECT_EQ(kinds({}, 120), (std::vector<std::tuple<K, double, double>>{{K::ZoomIn, 0, 0}}));
    EXPECT_EQ(kinds({}, -360), (std::vector<std::tuple<K, double, double>>{{K::ZoomOut, 0, 0}}));
    // The modifier flags are in the order (Shift, ?, Alt, ?), as this line and the stale-Alt case
    // further down show.
    const TKeyModifiers shift{true, false, false, false};
    // One notch moves 0.1 of the view, three 0.3; each applying shift row recomposes.
    EXPECT_EQ(kinds(shift, 120), (std::vector<std::tuple<K, double, double>>{{K::Shift, 0, -0.1}, {K::Refresh, 0, 0}, {K::Refresh, 0, 0}}));
    EXPECT_EQ(kinds(shift, -360), (std::vector<std::tuple<K, double, double>>{{K::Refresh, 0, 0}, {K::Shift, 0, 0.3}, {K::Refresh, 0, 0}}));
    // A stale Alt matches no row without Alt.
    EXPECT_TRUE(kinds({false, false, true, false}, 120).empty());
    // Deltas: Alt turns the wheel sideways; partial notches add up.
    EXPECT_EQ(WheelDeltaOf({120, 0}, true), 120);
    EXPECT_EQ(WheelDeltaOf({120, -240}, false), -240);
    // The remainder carries partial notches between calls. 40 + 40 = 80 returns 0, and one more 40
    // reaches 120 and returns a whole notch.
    int remainder = 0;
    EXPECT_EQ(AccumulateWheelDelta(remainder, 40), 0);
    EXPECT_EQ(AccumulateWheelDelta(remainder, 40), 0);
    EXPECT_EQ(AccumulateWheelDelta(remainder, 40), 120);
    // After the notch the remainder starts again: +60 is kept. Then -60, of the opposite sign,
    // returns 0 and leaves -60, not 0, so the earlier +60 is dropped and not cancelled.
    EXPECT_EQ(AccumulateWheelDelta(remainder, 60), 0);
    EXPECT_EQ(AccumulateWheelDelta(remainder, -60), 0) << "a turn back drops the partial notch";
    EXPECT_EQ(remainder, -60);
}

TEST(CADImageInteraction, WheelWithAltTakesTheModifiersOfTheTurn)
{
    TInteractionFixture f;
    TMainFormData& data = *f.Host.Data;
    // Only rows 0 and 5 are set. DefaultKeys is not called here, so no other wheel row can match.
    f.Row(data.CADWheelShortcutKeys, 0, 0, "MouseWheelUp");
    f.Row(data.CADWheelShortcutKeys, 5, 0, "Alt+MouseWheelUp");
    ASSERT_TRUE(f.Window->PanelMainCilent->hasFocus());
    // Alt held: the platform sends the turn sideways; the view moves right.
    f.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    const TPoint before = f.Window->View.DisplayPointMin;
    // With Alt held the platform reports the turn as horizontal, and the window reads that axis.
    // Row 5 moves the view right, so the minimum X grows and Y stays.
    f.Wheel({120, 0}, Qt::AltModifier);
    EXPECT_GT(f.Window->View.DisplayPointMin.X, before.X);
    EXPECT_EQ(f.Window->View.DisplayPointMin.Y, before.Y);
    // Alt released: a plain turn takes the plain row (zoom), not the Alt row, and only once a
    // whole notch came.
    f.Key(QEvent::KeyRelease, Qt::Key_Alt);
    const TPoint min = f.Window->View.DisplayPointMin, max = f.Window->View.DisplayPointMax;
    // 40 and then 80 of the 120 needed: the view must not change yet.
    f.Wheel({0, 40});
    f.Wheel({0, 40});
    EXPECT_EQ(f.Window->View.DisplayPointMax, max) << "two thirds of a notch";
    // The third 40 completes 120, and row 0's zoom runs once.
    f.Wheel({0, 40});
    EXPECT_LT(f.Window->View.DisplayPointMax.X - f.Window->View.DisplayPointMin.X, max.X - min.X) << "zoomed in";
}

TEST(CADImageInteraction, HeldKeyPanningMessageRedrawAndBlinkTick)
{
    TInteractionFixture f;
    // The view is a 300 x 200 window inside TOP, so shifted panning still has shapes on both
    // sides.
    f.Window->View.DisplayPointMin = {200, 100};
    f.Window->View.DisplayPointMax = {500, 300};
    f.Window->DrawStructure(f.Top);
    const int compositions = f.Host.Compositions;
    // 30 steps of 0.01 add up to 0.3 of the view. The picture is moved without any composition by
    // the host.
    for (int k = 0; k < 30; ++k)
        f.Window->ShiftImage(0.01, 0.0);
    EXPECT_EQ(f.Host.Compositions, compositions) << "steps render nothing";
    const QImage shifted = f.Window->CADImage.Image().copy();
    // A blink tick recomposes at the shifted place.
    f.Window->CADImageRefresh();
    EXPECT_EQ(f.Window->CADImage.Image(), shifted);
    EXPECT_LT(f.Window->View.PixelShift.X, 0);
    EXPECT_EQ(CountPixels(shifted, qRgb(255, 255, 255)), 0) << "no message below 0.8";
    // 55 more steps bring the total to about 0.85. That passes 0.8, and from there the white
    // scroll-buffer message is drawn.
    for (int k = 0; k < 55; ++k)
        f.Window->ShiftImage(0.01, 0.0);
    EXPECT_GE(f.Window->TotalShiftX, 0.8);
    EXPECT_GT(CountPixels(f.Window->CADImage.Image(), qRgb(255, 255, 255)), 0) << "the scroll-buffer message";
    int redrawnAt = -1;
    // The loop allows at most 20 further steps, up to about 1.05 in total, for the host to compose
    // again. That full redraw resets the running total and the pixel shift to zero.
    for (int k = 0; k < 20 && redrawnAt < 0; ++k) {
        f.Window->ShiftImage(0.01, 0.0);
        if (f.Host.Compositions > compositions)
            redrawnAt = k;
    }
    EXPECT_GE(redrawnAt, 0);
    EXPECT_EQ(f.Window->TotalShiftX, 0.0);
    EXPECT_EQ(f.Window->View.PixelShift, TPoint{});
}

TEST(CADImageInteraction, SnapshotOnWhiteRestoresColoursAndBlink)
{
    for (bool blinking : {false, true}) {
        TInteractionFixture f;
        f.Host.Blinking = blinking;
        f.Window->SnapshotBKWhite = true;
        // Phase 1 is set before the snapshot. The checks below expect phase 0 afterwards,
        // whichever blinking state the host had.
        f.Host.Data->BlinkPhase = 1;
        QImage drawn;
        // The hook keeps the picture composed while snapshot mode is on, which shows that the
        // snapshot drew its own picture.
        f.Host.OnComposition = [&] {
            if (f.Window->SnapshotMode)
                drawn = f.Window->CADImage.Image().copy();
        };
        f.Window->TakeSnapshot(true);
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(copied.size(), f.Window->CADImage.Image().size());
        // The clipboard image must match the canvas size, with the sampled pixel on the white
        // snapshot background.
        EXPECT_EQ(copied.pixel(2, 230), qRgb(255, 255, 255)) << "drawn on white";
        EXPECT_FALSE(f.Window->SnapshotMode);
        // After the snapshot the background colour is black again, the canvas is redrawn on black,
        // the host's blinking state is restored and the blink phase is 0.
        EXPECT_EQ(f.Host.Data->BackGroundColor, 0x000000u);
        EXPECT_EQ(f.Window->CADImage.Image().pixel(2, 230), qRgb(0, 0, 0)) << "back on black";
        EXPECT_EQ(f.Host.Blinking, blinking);
        EXPECT_EQ(f.Host.Data->BlinkPhase, 0);
    }
}

// The clipboard's PNG of a snapshot: with "Transparent" the pixels of the snapshot's background
// colour (after "BK White" swaps it) have alpha 0 and all others 255, the colours as drawn;
// without it every pixel is opaque.
TEST(CADImageInteraction, SnapshotPngIsTransparentOnTheBackgroundWhenAsked)
{
    const struct {
        bool Transparent, BkWhite;
        QRgb Background;
    } cases[] = {{true, false, qRgb(0, 0, 0)}, {true, true, qRgb(255, 255, 255)}, {false, true, qRgb(255, 255, 255)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "transparent " << c.Transparent << " BK White " << c.BkWhite);
        TInteractionFixture f;
        f.Window->SnapshotTransparent = c.Transparent;
        f.Window->SnapshotBKWhite = c.BkWhite;
        QImage drawn;
        f.Host.OnComposition = [&] {
            if (f.Window->SnapshotMode)
                drawn = f.Window->CADImage.Image().copy();
        };
        f.Window->TakeSnapshot(true);
        ASSERT_FALSE(drawn.isNull());
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        ASSERT_TRUE(copied->hasFormat(QStringLiteral("image/png")));
        // The PNG is read back in ARGB32, so alpha can be compared per pixel whatever format it
        // was written in.
        const QImage png = QImage::fromData(copied->data(QStringLiteral("image/png")), "PNG").convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(png.size(), drawn.size());
        int clear = 0, opaque = 0, wrong = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                const QRgb shown = drawn.pixel(x, y);
                // Only RGB is compared, masking off alpha. The picture drawn in snapshot mode
                // decides which pixels count as background.
                const bool background = (shown & 0xFFFFFF) == (c.Background & 0xFFFFFF);
                // A pixel expects alpha 0 only when transparency is asked for and its drawn colour
                // equals the background. Every other pixel expects 255.
                const int alpha = c.Transparent && background ? 0 : 255;
                const QRgb p = png.pixel(x, y);
                // A pixel is wrong when its alpha differs from the expected value or its RGB
                // differs from the drawn picture. Transparent pixels must therefore keep their
                // colour too.
                wrong += qAlpha(p) != alpha || (p & 0xFFFFFF) != (shown & 0xFFFFFF) ? 1 : 0;
                (alpha == 0 ? clear : opaque) += 1;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(opaque, 0) << "the shapes stay opaque";
        EXPECT_EQ(clear > 0, c.Transparent) << "the background is see-through";
    }
}

// The options dialog offers "Transparent" with the window's setting and keeps what is chosen.
TEST(CADImageInteraction, SnapshotTransparentIsChosenInTheDialog)
{
    TInteractionFixture f;
    // The window starts with transparency on, so the dialog is expected to show the box checked.
    ASSERT_TRUE(f.Window->SnapshotTransparent);  // the start value
    bool offered = false, shown = false;
    QTimer answer;
    // A zero-interval timer keeps firing during the dialog's modal loop. Each tick does nothing
    // until the snapshot options form is the active modal widget.
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<TSnapshotSettingForm*>(QApplication::activeModalWidget())) {
            offered = dialog->CheckBox4->isEnabled();
            shown = dialog->CheckBox4->isChecked();
            // Clicking box 4 turns transparency off, and Button1 closes the dialog with that
            // choice. The snapshot is then taken without transparency.
            dialog->CheckBox4->click();
            dialog->Button1->click();
        }
    });
    answer.start();
    f.Window->Menu_Snapshot_Click();
    // Stopped after the menu handler returns, so no tick acts on a later dialog.
    answer.stop();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(f.Window->SnapshotTransparent);
    const QImage png = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(png.isNull());
    // With transparency off the PNG is written without an alpha channel at all, not just with
    // every pixel opaque.
    EXPECT_FALSE(png.hasAlphaChannel());
}

TEST(CADImageInteraction, SnapshotDialogKeptInsideTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    // The placement subtracts the third argument from the first: (500, 400) - (30, 140) = (470,
    // 260). The 100 x 156 dialog fits at that spot.
    EXPECT_EQ(PlaceSnapshotDialog({500, 400}, {100, 156}, {30, 140}, screen), QPoint(470, 260));
    // (990, 790) - (30, 140) = (960, 650) would reach x 1060 and y 806. The dialog is pushed back
    // to 1000 - 100 = 900 and 800 - 156 = 644.
    EXPECT_EQ(PlaceSnapshotDialog({990, 790}, {100, 156}, {30, 140}, screen), QPoint(900, 644));
    // (5, 5) - (30, 140) is negative on both axes, so the dialog is clamped to the screen's
    // top-left corner (0, 0).
    EXPECT_EQ(PlaceSnapshotDialog({5, 5}, {100, 156}, {30, 140}, screen), QPoint(0, 0));
}

TEST(CADImageInteraction, BirdseyeRectangleBlinksAndItsCornerDragMovesWindowZero)
{
    TInteractionFixture f;
    // Slot 2 holds the bird's-eye window. Its 240 x 160 canvas shows all of TOP, while window 0
    // shows only 200..500 x 100..300.
    auto birdseye = std::make_unique<TCADImageForm>(f.Host, 2);
    birdseye->PanelMainCilent->setFixedSize(240, 160);
    birdseye->adjustSize();
    f.Host.Windows[2] = birdseye.get();
    birdseye->show();
    birdseye->View.DisplayPointMin = {0, 0};
    birdseye->View.DisplayPointMax = {1000, 600};
    birdseye->DrawStructure(f.Top);
    f.Window->View.DisplayPointMin = {200, 100};
    f.Window->View.DisplayPointMax = {500, 300};
    // Redrawing window 0 is what recomposes the bird's-eye window with window 0's rectangle and
    // turns blinking on in the host.
    f.Window->DrawStructure(f.Top);
    // Window 0's redraw recomposed the bird's-eye window with the rectangle.
    const TPoint a = CADToCanvasPoint(birdseye->View, {200, 300});
    EXPECT_EQ(birdseye->AnotherRectPointMin, a);
    EXPECT_TRUE(f.Host.Blinking);
    // Ten pixels down the left edge, the rectangle is white in phase 0 and another colour in phase
    // 1. Phase 0 is restored before the drag.
    EXPECT_EQ(birdseye->CADImage.Image().pixel(a.X, a.Y + 10), qRgb(255, 255, 255));
    f.Host.Data->BlinkPhase = 1;
    birdseye->CADImageRefresh();
    EXPECT_NE(birdseye->CADImage.Image().pixel(a.X, a.Y + 10), qRgb(255, 255, 255));
    f.Host.Data->BlinkPhase = 0;
    birdseye->CADImageRefresh();
    // Hover the top-left corner, then drag it 20 px left and 10 px up.
    const QPoint corner(a.X, a.Y);
    // A hover with no button held selects the corner under the mouse, and the press that follows
    // starts moving that same corner.
    QMouseEvent hover(QEvent::MouseMove, QPointF(corner), QPointF(birdseye->PanelMainCilent->mapToGlobal(corner)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(birdseye->PanelMainCilent, &hover);
    EXPECT_EQ(birdseye->AnotherRectSelected, TBirdseyeElement::TopLeft);
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint p) {
        QMouseEvent e(type, QPointF(p), QPointF(birdseye->PanelMainCilent->mapToGlobal(p)), button, held, {});
        QApplication::sendEvent(birdseye->PanelMainCilent, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, corner);
    EXPECT_EQ(birdseye->AnotherRectMoving, TBirdseyeElement::TopLeft);
    // The same move is sent twice before the release, at 20 px left and 10 px up from the corner.
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, corner + QPoint(-20, -10));
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, corner + QPoint(-20, -10));
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, corner + QPoint(-20, -10));
    // The expected change is measured in the bird's-eye window's units per pixel, not window 0's,
    // with a tolerance of 2 px.
    const double perPixel = 1.0 / birdseye->View.DisplayZoomRatio;
    EXPECT_NEAR(f.Window->View.DisplayPointMin.X, 200 - 20 * perPixel, 2 * perPixel);
    // Dragging the top-left corner changes only window 0's minimum X and maximum Y. Up on the
    // canvas raises the maximum Y, and the opposite corner stays at (500, 100).
    EXPECT_NEAR(f.Window->View.DisplayPointMax.Y, 300 + 10 * perPixel, 2 * perPixel);
    EXPECT_EQ(f.Window->View.DisplayPointMax.X, 500);
    EXPECT_EQ(f.Window->View.DisplayPointMin.Y, 100);
    EXPECT_EQ(birdseye->AnotherRectMoving, TBirdseyeElement::None);
    // Window 0 showing exactly the whole structure leaves the bird's-eye picture as it was.
    birdseye->CADImageRefresh();
    const QImage withRectangle = birdseye->CADImage.Image().copy();
    // When window 0 shows exactly the whole structure, the bird's-eye picture must stay
    // byte-for-byte as it was with the rectangle.
    f.Fit();
    EXPECT_EQ(birdseye->CADImage.Image(), withRectangle);
    // Resizing it keeps its size for the next start and redraws after a pause.
    birdseye->PanelMainCilent->setMinimumSize(1, 1);
    birdseye->PanelMainCilent->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    birdseye->resize(330, 230);
    EXPECT_EQ(birdseye->width(), 330);
    // The new size is stored as the thumbnail size, and a redraw waits on the draw timer instead
    // of running at once.
    EXPECT_EQ(f.Host.Data->ThumbnailWidth, birdseye->width());
    EXPECT_EQ(f.Host.Data->ThumbnailHeight, birdseye->height());
    EXPECT_TRUE(birdseye->TimerCADImageDraw->isActive());
    // Closing the window releases its button.
    f.Host.Tools[static_cast<size_t>(TTool::BirdseyeView)] = true;
    // Closing the window must clear the host's bird's-eye tool flag.
    birdseye->close();
    EXPECT_FALSE(f.Host.Tools[static_cast<size_t>(TTool::BirdseyeView)]);
    // The host's slot is cleared before the window's unique_ptr is destroyed, so the slot never
    // holds a freed window.
    f.Host.Windows[2] = nullptr;
}

TEST(CADImageInteraction, EmptyWindowsNoGridAndAnEmptyPartner)
{
    TInteractionFixture f;
    // No grid: moves, clicks and pans still work.
    f.Host.Data->SnapGrid = 0.0;
    const TPoint min = f.Window->View.DisplayPointMin;
    f.Drag(Qt::LeftButton, {100, 100}, {200, 100});
    EXPECT_NE(f.Window->View.DisplayPointMin, min);
    // Two windows, the partner empty: the preview leaves it alone.
    f.Host.Data->IsSingleImage = false;
    auto partner = std::make_unique<TCADImageForm>(f.Host, 1);
    partner->PanelMainCilent->setFixedSize(200, 200);
    partner->adjustSize();
    f.Host.Windows[1] = partner.get();
    partner->CanvasClear();
    const QImage empty = partner->CADImage.Image().copy();
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, 100});
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {160, 130});
    EXPECT_EQ(partner->CADImage.Image(), empty);
    // The partner's picture and drag offset stay as they were while window 0 previews its pan.
    EXPECT_EQ(partner->DragDiffPoint, TPoint{});
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {160, 130});
    // An empty window ignores presses and double-clicks; its right click opens the popup.
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        // The partner is never shown, so the same point is used for both the local and the global
        // position.
        QMouseEvent e(type, QPointF(50, 50), QPointF(50, 50), button, held, {});
        QApplication::sendEvent(partner->PanelMainCilent, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // On a window with no structure, a press, a double-click and a release must not start a drag.
    EXPECT_FALSE(partner->MouseLeftDragging);
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(partner->PopupMenu_CADImage->isVisible());
    partner->PopupMenu_CADImage->hide();
    f.Host.Windows[1] = nullptr;
}

TEST(CADImageInteraction, MemoPlacedPickedAndDragged)
{
    TInteractionFixture f;
    TGDSMemoSlots& memos = f.Host.Data->GDSMemo;
    // Slot 0 is taken by a memo of another structure, so the click must place the new memo in slot
    // 1.
    memos[0].Using = true;  // slot 0 taken by a memo of another structure
    memos[0].StructureIndex = f.Top + 1;
    f.Host.Tools[static_cast<size_t>(TTool::Memo)] = true;
    f.Window->GDSMemoAppendMode = true;
    const QPoint at(120, 100);
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    ASSERT_TRUE(memos[1].Using);
    // The new memo's default text carries the number 2 for slot 1.
    EXPECT_EQ(memos[1].Memo, "Comment2: DoubleClick to edit.");
    EXPECT_EQ(memos[1].StructureIndex, f.Top);
    // Append mode ends after one placement, so the next click on the marker selects the memo
    // instead of adding another.
    EXPECT_FALSE(f.Window->GDSMemoAppendMode);
    const TPoint placed = CADToCanvasPoint(f.Window->View, memos[1].XY);
    // With the snap grid at one unit, the stored point maps back to within 1 px of the click.
    EXPECT_NEAR(placed.X, at.x(), 1);
    // The recomposition draws its marker and keeps the marker's box; the other structure's memo
    // is not drawn.
    f.Window->CADImageRefresh();
    // Composition stores each drawn marker's box around its point. Memo 0 belongs to another
    // structure, is not drawn, and its box stays empty with min equal to max.
    EXPECT_LT(memos[1].PointMin.X, placed.X);
    EXPECT_GT(memos[1].PointMax.X, placed.X);
    EXPECT_EQ(memos[0].PointMin, memos[0].PointMax);
    // A click on the marker makes it the active memo and selects its row.
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    EXPECT_TRUE(memos[1].Active);
    EXPECT_EQ(f.Host.SelectedMemoRow, 1);
    // Pressing on the active memo and dragging moves it; the view does not pan.
    const TPoint min = f.Window->View.DisplayPointMin;
    // The drag starts on the active memo's marker, so it moves the memo by (60, 30) px and the
    // view stays put.
    f.Drag(Qt::LeftButton, at, at + QPoint(60, 30));
    EXPECT_EQ(f.Window->View.DisplayPointMin, min);
    const TPoint moved = CADToCanvasPoint(f.Window->View, memos[1].XY);
    EXPECT_NEAR(moved.X, at.x() + 60, 1);
    EXPECT_NEAR(moved.Y, at.y() + 30, 1);
    // A click away from every marker leaves no memo active.
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {300, 200});
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {300, 200});
    EXPECT_FALSE(memos[1].Active);
}

TEST(CADImageInteraction, RecompositionDrawsTracedWiresAndDifferences)
{
    TInteractionFixture f;
    TLAYER& layer = f.Host.LayerTable[5];
    // Layer table entry 5 is made visible and in use with its own colour. Both the wire's phase-1
    // colour and the difference are compared against that colour.
    layer.Visible = true;
    layer.DataUsing = true;
    layer.Color = 0xFF0000;  // blue
    // A traced ME1 wire in green and a difference on the same layer.
    f.Host.Data->MetalLayerIndex[0] = 6;
    TWireElement wire;
    wire.IsRectangle = true;
    wire.PointMin = {100, 100};
    wire.PointMax = {300, 200};
    wire.CenterWireIndex = 0;
    wire.Color = 0x00FF00;
    // One rectangular wire, 100..300 x 100..200, in traced list 1, with a count of 1 so
    // composition reads it.
    f.Window->MetalWireElements[1].Elements = {wire};
    f.Window->TotalMetalCount[1] = 1;
    TCompareElement difference;
    difference.Peaks = 4;
    difference.XY = {{500, 300}, {700, 300}, {700, 500}, {500, 500}};
    difference.PointMin = {500, 300};
    difference.PointMax = {700, 500};
    // A square difference at 500..700 x 300..500 in layer slot 5, with a count of 1.
    f.Window->CompareElements[5] = {difference};
    f.Window->TotalLayerCompareCount[5] = 1;
    auto colourAt = [&](TPoint p) {
        const TPoint pixel = CADToCanvasPoint(f.Window->View, p);
        return f.Window->CADImage.Pixel(pixel.X, pixel.Y);
    };
    f.Host.Data->BlinkPhase = 0;
    f.Window->CADImageRefresh();
    // Phase 0 draws the wire in its trace colour and the difference in its layer's colour. Phase 1
    // draws the wire in the layer colour and no difference.
    EXPECT_EQ(colourAt({100, 150}), 0x00FF00u) << "the wire in its trace colour";
    EXPECT_EQ(colourAt({500, 400}), 0xFF0000u) << "the difference in its layer colour";
    f.Host.Data->BlinkPhase = 1;
    f.Window->CADImageRefresh();
    EXPECT_EQ(colourAt({100, 150}), 0xFF0000u) << "the wire in its layer colour";
    EXPECT_NE(colourAt({500, 400}), 0xFF0000u) << "no difference in phase 1";
}

TEST(CADImageInteraction, CutLineDrawnWithTwoClicksAndDragged)
{
    TInteractionFixture f;
    f.Host.Tools[static_cast<size_t>(TTool::CrossSection)] = true;
    // With the cut-line tool on, the first click starts the line, and moving the mouse then drags
    // its second end.
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, 120});
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {100, 120});
    EXPECT_TRUE(f.Window->CrossSectionMode);
    // The move ends 1 px lower than the first click, yet the end is put on the begin point's
    // level.
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {300, 121});
    EXPECT_TRUE(f.Window->CrossSectionLine.Using);
    // The second end follows the cursor, turned onto a level line.
    EXPECT_EQ(f.Window->CrossSectionLine.EndPoint.Y, f.Window->CrossSectionLine.BeginPoint.Y);
    EXPECT_GT(f.Window->CrossSectionLine.EndPoint.X, f.Window->CrossSectionLine.BeginPoint.X);
    // The second click fixes the line and ends the drawing mode.
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {300, 121});
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {300, 121});
    EXPECT_FALSE(f.Window->CrossSectionMode);
    // Hovering the middle of the line selects it; dragging it moves both ends.
    const TPoint begin = f.Window->CrossSectionLine.BeginPoint, end = f.Window->CrossSectionLine.EndPoint;
    // (200, 120) is the middle of the line from x 100 to x 300. Hovering it selects the whole
    // line.
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {200, 120});
    EXPECT_TRUE(f.Window->CrossSectionLineSelected);
    const TPoint viewMin = f.Window->View.DisplayPointMin;
    // A drag 40 px down on the selected line moves both ends and no view. Down on the canvas
    // lowers the structure Y, and the ends keep their offset from each other.
    f.Drag(Qt::LeftButton, {200, 120}, {200, 160});
    EXPECT_EQ(f.Window->View.DisplayPointMin, viewMin) << "moving the line does not pan";
    EXPECT_EQ(f.Window->CrossSectionLine.BeginPoint.X, begin.X);
    EXPECT_LT(f.Window->CrossSectionLine.BeginPoint.Y, begin.Y);
    EXPECT_EQ(f.Window->CrossSectionLine.EndPoint.Y - f.Window->CrossSectionLine.BeginPoint.Y, end.Y - begin.Y);
}

// The cut line follows the mouse over a picture recomposed at every move: where its end (or the
// whole dragged line) was at the move before the last, nothing of it is left.
TEST(CADImageInteraction, TheCutLineLeavesNothingWhereTheMouseWasBefore)
{
    struct TCase {
        const char* Name;
        std::function<void(TInteractionFixture&)> Gesture;
        // The stale pixel lies on the line or end tick as they were one move before the last. The
        // drawn pixel lies on them after the last move.
        QPoint Stale, Drawn;  // a pixel of the line (or end tick) one move back, and one of the line now
    };
    const auto move = [](TInteractionFixture& f, QPoint p) { f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, p); };
    const auto click = [](TInteractionFixture& f, QPoint p) {
        f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, p);
        f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p);
    };
    const TCase cases[] = {
        // Click, three moves, click: the end tick of the second move is gone, the last one stays.
        {"drawn with two clicks",
         [&](TInteractionFixture& f) {
             click(f, {100, 120});
             // The end moves through x 200, 250 and 300. The stale pixel (250, 112) sits on the
             // second end's tick, 8 px above the line, and (300, 112) on the final one.
             for (QPoint p : {QPoint(200, 121), QPoint(250, 119), QPoint(300, 121)})
                 move(f, p);
             click(f, {300, 121});
         },
         {250, 112},
         {300, 112}},
        // The placed line dragged down and right by its middle, in three moves.
        {"dragged whole",
         [&](TInteractionFixture& f) {
             click(f, {100, 120});
             move(f, {300, 120});
             click(f, {300, 120});
             move(f, {200, 120});
             ASSERT_TRUE(f.Window->CrossSectionLineSelected);
             f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {200, 120});
             // The drag from (200, 120) ends 30 px right and 40 px down. At the move before the
             // last it was 30 px down, so column 200 of the line moves from y 150 to y 160. The
             // line now spans x 130..330, so it still crosses x 200.
             for (QPoint p : {QPoint(210, 140), QPoint(220, 150), QPoint(230, 160)})
                 f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, p);
             f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {230, 160});
         },
         {200, 150},
         {200, 160}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInteractionFixture f;
        f.Host.Tools[static_cast<size_t>(TTool::CrossSection)] = true;
        // The cut line is drawn in the ruler line colour, so magenta marks its pixels.
        f.Host.Data->RulerLineColor = 0xFF00FF;
        c.Gesture(f);
        EXPECT_NE(f.Window->CADImage.Pixel(c.Stale.x(), c.Stale.y()), 0xFF00FFu);
        EXPECT_EQ(f.Window->CADImage.Pixel(c.Drawn.x(), c.Drawn.y()), 0xFF00FFu);
    }
}

TEST(CADImageInteraction, RulerMadeByTwoClicksSnapsBothEnds)
{
    TInteractionFixture f;
    f.Host.Data->SnapCursorToShape = true;
    f.Host.Tools[static_cast<size_t>(TTool::Ruler)] = true;
    // CELL spans 600..800 x 200..400; each click lands a few units inside one of its upright edges.
    const QPoint first(242, 120), second(318, 120);
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, first);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, first);
    EXPECT_TRUE(f.Window->RulerStore.RulerMode);
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, second);
    // While the mouse moves, the rubber band's end already follows the snapped point 800, not the
    // raw 795.
    EXPECT_EQ(f.Window->RulerStore.RubberBand.EndPoint.X, 800) << "the rubber band follows the snapped cursor";
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, second);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, second);
    EXPECT_FALSE(f.Window->RulerStore.RulerMode);
    // The stored ruler runs from 600 to 800 on layer slot 1. CELL's shapes are on layer 2, and the
    // grid test below also reads layer 5 as slot 4.
    ExpectLevelRuler(f.Window->RulerStore.Rulers[0], 600, 800, 1);
    EXPECT_FALSE(f.Window->RulerStore.Rulers[1].Using);
    // The next move recomposes with the stored ruler, and it can be cleared.
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {200, 200});
    // The move after the ruler is placed makes the host enable the clear-ruler item.
    EXPECT_TRUE(f.Host.ClearRulerEnabled);
}

TEST(CADImageInteraction, CursorAndRulerSnapToTheEdgeUnderTheMouseBetweenGridPoints)
{
    // About 0.12 pixels per unit: a grid step of 0.25 um spans 30 pixels, the cursor's reach
    // (8 x the size limit) about 5 and the ruler's about 10, so an edge under the mouse lies out
    // of reach of the grid points around it.
    struct TCase {
        const char* Name;
        double Grid;
        int Angle;
        bool Mirror;
        bool Ruler;
    };
    const TCase cases[] = {
        {"cursor, 0.25 um grid", 0.25, 0, false, false},
        {"cursor, fine grid", 0.001, 0, false, false},
        {"cursor, 1 um grid, turned", 1.0, 90, false, false},
        {"cursor, mirrored", 0.25, 0, true, false},
        {"cursor, mirrored and turned", 0.25, 270, true, false},
        {"ruler, 0.25 um grid", 0.25, 0, false, true},
        {"ruler, 1 um grid, turned", 1.0, 180, false, true},
        {"ruler, fine grid, mirrored and turned", 0.001, 90, true, true},
    };
    // Row 1400 lies inside both boxes, which span 1000..2000 in Y.
    constexpr int32_t row = 1400;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInteractionFixture f(0, BoxesBetweenGridPoints());
        f.Host.Data->SnapCursorToShape = true;
        f.Host.Data->SnapGrid = c.Grid;
        f.Host.Tools[static_cast<size_t>(TTool::Ruler)] = c.Ruler;
        // 2000 x 2000 units on the 400 x 240 canvas gives about 0.12 px per unit. The turned and
        // mirrored cases are reached through the same Pixel mapping.
        f.ShowView({500, 400}, {2500, 2400}, c.Angle, c.Mirror);
        const auto at = [&](int32_t x) { return f.Pixel({x, row}); };
        const auto click = [&](QPoint p) {
            f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, p);
            f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p);
        };
        if (!c.Ruler) {
            for (int32_t edge : {1120, 1370, 1620, 1870}) {
                SCOPED_TRACE(edge);
                // A plain move over each edge must put the cursor exactly on the edge's X, on slot
                // 4, even though the nearest grid point is at least 120 units away.
                f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at(edge));
                EXPECT_EQ(f.Window->CursorCADPoint.X, edge);
                EXPECT_EQ(f.Window->CursorLayer, 4);  // the slot of layer 5
                // A click redraws and snaps again at the mouse.
                click(at(edge));
                EXPECT_EQ(f.Window->CursorCADPoint.X, edge);
            }
            continue;
        }
        const TRulerStore& store = f.Window->RulerStore;
        // The move before the click lets the click start from the snapped cursor, and the begin
        // point becomes the edge at 1120.
        f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at(1120));
        click(at(1120));
        ASSERT_TRUE(store.RulerMode);
        EXPECT_EQ(store.RubberBand.BeginPoint.X, 1120);
        f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at(1370));
        EXPECT_EQ(store.RubberBand.EndPoint.X, 1370) << "the rubber band";
        // A pan from the middle of the other box: its preview takes the rubber band's end to the
        // edge under the mouse as well.
        const QPoint away = at(1745);
        f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, away);
        ASSERT_NE(store.RubberBand.EndPoint.X, 1370);
        f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, away);
        // During the pan preview the view has not moved yet. The rubber band's end must still snap
        // to the edge under the mouse at the pixel of 1370.
        f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at(1370));
        EXPECT_EQ(store.RubberBand.EndPoint.X, 1370) << "the rubber band in the pan preview";
        f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at(1370));
        ASSERT_TRUE(store.RulerMode);
        // at(1370) is mapped again through the view after the pan, so this move and the click land
        // on the edge's new pixel.
        f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at(1370));  // the view has moved
        click(at(1370));
        ExpectLevelRuler(store.Rulers[0], 1120, 1370, 4);
        // The ruler spans 250 units, which at 0.001 um per unit is 0.25 um.
        EXPECT_DOUBLE_EQ(store.Rulers[0].RulerLength, 0.25);
    }
}

TEST(CADImageInteraction, WithoutShapeSnapThePanPreviewEndsTheRubberBandOnTheMousePoint)
{
    TInteractionFixture f(0, BoxesBetweenGridPoints());
    // Shape snapping stays off, as the fixture set it, so the cursor snaps to the 250-unit grid
    // only.
    f.Host.Data->SnapGrid = 0.25;
    f.Host.Data->Direction = 0;  // any angle: the end stays where it is put
    f.Host.Tools[static_cast<size_t>(TTool::Ruler)] = true;
    f.ShowView({500, 400}, {2500, 2400});
    const QPoint begin = f.Pixel({1120, 1400}), end = f.Pixel({1370, 1400});
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, begin);
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, begin);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, begin);
    // (1120, 1400) snaps to the grid point (1000, 1500): 120 from 1000 beats 130 from 1250, and
    // 100 from 1500 beats 150 from 1250.
    ASSERT_EQ(f.Window->RulerStore.RubberBand.BeginPoint, (TPoint{1000, 1500})) << "the grid point";
    // A press and a move with the button held start a pan preview from the begin pixel.
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, begin);
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, end);
    // In the preview, the rubber band's end is the mouse pixel mapped through the unmoved view,
    // with no grid or shape snap.
    EXPECT_EQ(f.Window->RulerStore.RubberBand.EndPoint, CanvasToCADPoint(f.Window->View, {end.x(), end.y()}));
}

TEST(CADImageInteraction, AutomaticRulerAndPolygonDataClicks)
{
    struct TCase {
        TTool Tool;
        std::function<void(TInteractionFixture&)> Check;
    };
    const TCase cases[] = {
        {TTool::AutoRuler,
         [](TInteractionFixture& f) {
             // Near (500, 100) the level and the upright rays each cross the whole box.
             const TRulerStore& store = f.Window->RulerStore;
             // One click with the automatic tool stores two rulers across the whole box: a level
             // one from x 0 to 1000 and an upright one from y 0 to 600. It leaves no measurement
             // open.
             ASSERT_TRUE(store.Rulers[0].Using);
             ASSERT_TRUE(store.Rulers[1].Using);
             EXPECT_EQ(store.Rulers[0].BeginPoint.X, 0);
             EXPECT_EQ(store.Rulers[0].EndPoint.X, 1000);
             EXPECT_EQ(store.Rulers[0].BeginPoint.Y, store.Rulers[0].EndPoint.Y);
             EXPECT_EQ(store.Rulers[1].BeginPoint.Y, 0);
             EXPECT_EQ(store.Rulers[1].EndPoint.Y, 600);
             EXPECT_FALSE(store.RulerMode);
         }},
        {TTool::PolygonData,
         [](TInteractionFixture& f) {
             EXPECT_EQ(f.Host.Data->PolygonDataText.value(0), QStringLiteral("Layer=1"));
             EXPECT_TRUE(f.Window->PolygonDataElements[0].Using);
             // The polygon data text starts with the layer line and is copied to the host's
             // clipboard in the form given by PolygonDataClipboardText.
             EXPECT_EQ(f.Host.ClipboardText, PolygonDataClipboardText(f.Host.Data->PolygonDataText));
             EXPECT_FALSE(f.Window->RulerStore.RulerUsing);
             // The picked box is filled at once, before the mouse moves again.
             const TPoint inside = CADToCanvasPoint(f.Window->View, {250, 450});
             // The picked box is filled in the drag line colour, set to 0x3366CC in the loop
             // below, at (250, 450) inside TOP's box.
             EXPECT_EQ(f.Window->CADImage.Pixel(inside.X, inside.Y), f.Host.Data->DragLineColor);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Tool));
        TInteractionFixture f;
        f.Host.LayerRow = 1;
        f.Host.Data->DragLineColor = 0x3366CC;
        f.Host.Tools[static_cast<size_t>(c.Tool)] = true;
        // The box's edges inside the picture, not on its border.
        f.Window->View.DisplayPointMin = {-100, -60};
        f.Window->View.DisplayPointMax = {1100, 660};
        f.Window->DrawStructure(f.Top);
        const TPoint at = CADToCanvasPoint(f.Window->View, {500, 100});
        f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {at.X, at.Y});
        f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {at.X, at.Y});
        f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {at.X, at.Y});
        c.Check(f);
    }
}

TEST(CADImageInteraction, DoubleClickOnARulerAsksAndOkDeletesOnlyIt)
{
    TInteractionFixture f;
    TConfirmMessageForm dialog;
    // The dialog is assigned to the global confirm form pointer so the window asks through it. The
    // pointer is cleared at the end, before the dialog on the stack is destroyed.
    ConfirmMessageForm = &dialog;
    TRuler upper;
    upper.BeginPoint = {100, 500};
    upper.EndPoint = {900, 500};
    upper.Using = true;
    TRuler lower = upper;
    // The copy keeps the X range 100..900 and moves both ends to y 100, below the other ruler at y
    // 500.
    lower.BeginPoint.Y = lower.EndPoint.Y = 100;
    f.Window->RulerStore.AddRuler(upper);
    f.Window->RulerStore.AddRuler(lower);
    const TPoint on = CADToCanvasPoint(f.Window->View, {500, 100});
    // The mouse is 3 px below the lower ruler's pixel. The hover must still select that ruler,
    // index 1.
    const QPoint at(on.X, on.Y + 3);
    f.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
    EXPECT_EQ(f.Window->RulerStore.SelectedRulerIndex, 1);
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    // A double-click on the selected ruler opens the confirm dialog and not the structure menu.
    f.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Delete This Ruler?"));
    EXPECT_FALSE(f.Window->PopupMenu_StructuresUnderCursor->isVisible());
    // Button1 confirms the deletion. Only the selected ruler, index 1, stops being used, and ruler
    // 0 stays.
    dialog.Button1Click();
    EXPECT_TRUE(f.Window->RulerStore.Rulers[0].Using);
    EXPECT_FALSE(f.Window->RulerStore.Rulers[1].Using);
    ConfirmMessageForm = nullptr;
}
