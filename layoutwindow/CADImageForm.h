#pragma once
// A layout window: the picture of one structure of one data set, drawn tile by tile, with the
// two scroll bars, and the navigation that changes its view (fit, zoom steps, scroll bars,
// move-to, wheel pan). What belongs to the main window is reached through TCADImageHost.
#include "analysis/LayerCompare.h"
#include "analysis/WireTrace.h"
#include "common/BackgroundWork.h"
#include "layoutwindow/CompareOverlay.h"
#include "layoutwindow/CADImageHost.h"
#include "layoutwindow/CADImageInteraction.h"
#include "layoutwindow/HierarchyPoint.h"
#include "layoutwindow/LayoutImage.h"
#include "layoutwindow/ViewInPlace.h"
#include "layoutwindow/PolygonData.h"
#include "layoutwindow/RulerStore.h"
#include "layoutwindow/ShapeSnap.h"
#include "layoutwindow/MessageOverlay.h"

#include <QElapsedTimer>
#include <QWidget>

class QKeyEvent;
class QMenu;
class QScrollBar;
class QTimer;

// Windows 0 and 1 hold the differences of the last compare (TCompareResultLists); window 0 holds
// the wire-trace lists (TWireTraceLists).
class TCADImageForm : public QWidget,
                      public TLayoutImage,
                      public TCADImageInteraction,
                      public TViewInPlaceChain,
                      public TCompareResultLists,
                      public TWireTraceLists {
    Q_OBJECT
public:
    TCADImageForm(TCADImageHost& host, int imageIndex, QWidget* parent = nullptr);

    // Full redraw of the window (and of its partner in two-window mode).
    void DrawStructure(int32_t structureIndex);
    // Composes the picture from the tiles and draws the overlays after a full redraw.
    void DrawStructureToCanvas(int32_t structureIndex);
    // Recomposes the picture from the tiles already rendered, without rendering.
    void CADImageRefresh();
    // Empties the picture; the window shows nothing.
    void CanvasClear();
    // Up to six centred lines on the picture (the welcome text of an empty window).
    void DrawMessage(const TMessageLines& lines, const TMessageSizes& pointSizes);

    void DrawZoomIn();
    void DrawZoomOut();
    // One zoom step about a pixel of the picture (the mouse cursor for DrawZoomIn/Out).
    void DrawZoomAt(QPoint cursorPixel, bool zoomIn);
    void CADMenu_FittoScreenClick();
    // Shows the rectangle (structure coordinates) centred, at the closest zoom the minimum view
    // allows, and redraws.
    void ShowViewRectangle(TPoint displayMin, TPoint displayMax);
    void ScrollBarCADImageHChange();
    void ScrollBarCADImageVChange();
    void MoveToXY(int32_t x, int32_t y);
    void ShiftImageByWheel(double shiftX, double shiftY);

    // Points of the structure at the end of DisplayDrawFactor[0..depth-1], in the shown
    // structure and on the picture.
    TPoint CalcHierarchyPoint(TPoint p, int depth, int32_t arrayElementIndex) const
    {
        return ::CalcHierarchyPoint(DisplayDrawFactor, p, depth, arrayElementIndex);
    }
    TPoint HierarchyPointToCanvas(TPoint p, int depth, int32_t arrayElementIndex) const
    {
        return ::HierarchyPointToCanvas(View, DisplayDrawFactor, p, depth, arrayElementIndex);
    }
    int32_t CalcArrayElementCount(int depth) const { return ::CalcArrayElementCount(DisplayDrawFactor, depth); }

    TCADImageHost& Host() { return Host_; }

    // What the main window's commands ask of a layout window; each is filled by the part of the
    // window it belongs to and does nothing until then.
    bool DrawPropatiesEnable = true;  // the information block is drawn
    void AscendHierarchy();           // one level up the view-in-place chain
    void Menu_Snapshot_Click();       // the snapshot to the clipboard
    // Moves the view by fractions of its size through the scroll buffer.
    void ShiftImage(double shiftX, double shiftY);
    // Ends the mouse drags and the ruler being measured.
    void ClearMouseDrags();
    // All rulers gone, none being measured (the caller recomposes).
    void ClearRulers();
    // The polygon-data entries not in use, layer -1, no vertices.
    void ClearPolygonData();
    // The cursor marker drawn at the last cursor point of the shown data set.
    void DrawCursorMarker();
    // The cut line no longer in use.
    void ClearCrossSectionLine();
    // The wire-trace lists emptied.
    void ClearWireTrace();
    // Sets up the wire trace of the shown structure; false when it cannot be traced. The lists
    // are made off the interface thread, which repaints meanwhile; user input waits.
    bool WireTraceInit();
    // Flattens structure StructureIndex of data set DataIndex into the flattened lists of layout
    // window ImageIndex (replacing what they held). A structure whose lists would pass
    // budgetBytes (0: the analysis budget) is refused with a message box naming the analysis
    // and the lists stay as they were. Returns whether the lists were made. The flattening runs
    // off the interface thread, which handles its events meanwhile as options say (the caller
    // holds the busy guard); a stop leaves the lists alone.
    bool FlatternStructureInit(int DataIndex, int ImageIndex, int32_t StructureIndex, const TWorkOptions& options = {},
                               uint64_t budgetBytes = 0, const QString& analysis = QStringLiteral("flattening"));
    // The memory an analysis of this window may take: AnalysisBudgetBytes, or when it is 0
    // AnalysisMemoryBudget().
    uint64_t AnalysisBudget() const;
    uint64_t AnalysisBudgetBytes = 0;
    // Runs an analysis whose counted need is `memory`: refused with its figures when they pass
    // the budget; ended with a message when memory runs out inside it. False in both cases.
    bool RunAnalysis(const TAnalysisMemory& memory, const std::function<void()>& analysis);

    // Measuring: rulers, snapping, the cursor marker, the automatic ruler and polygon data. Pixels
    // are those of the picture, given by the mouse event.
    TMeasureContext MeasureContext() const;
    // One ruler (stored, or the rubber band, whose direction-snapped end, length and angles are
    // written back) on the picture.
    void DrawRuler(const TRuler& ruler, bool stored);
    // The fixed rulers ImageTopRuler and ImageLeftRuler.
    void DrawFixRuler();
    // Deletes the selected ruler and recomposes the picture.
    void DeleteRuler();
    // Deletes `slot` if it still holds `ruler` (the confirmation dialog's OK) and recomposes.
    void DeleteRulerIfSame(int slot, const TRuler& ruler);
    TSnapPoint SnapCursorPoint(TPoint pixel);
    TSnapPoint SnapRulerPoint(TPoint pixel);
    // The marker at CursorPoint and the cursor position of data set dataIndex in the status bar.
    void DrawCursorMarker(int dataIndex, TPoint cadPoint);
    void MakeAutoRuler(TPoint pixel);
    void GetPolygonData(TPoint pixel);
    // The ruler steps of a composition (fixed rulers and rubber band only after a redraw) and the
    // polygon-data highlights.
    void DrawRulerOverlays(bool fullComposition);
    void DrawPolygonDataOverlays();
    // Asks whether to delete the selected ruler, with the dialog's corner at globalPos.
    void ConfirmDeleteRuler(QPoint globalPos);

    TRulerStore RulerStore;
    TPoint DragDiffPoint;
    int16_t CursorLayer = -1;
    TPoint CursorCADPoint, CursorPoint, CursorCADPointForSnap;
    TSnapPaths PathsSubjectForSnap;
    std::array<ClipperLib::Path, 4> PathsClipForAutoRuler;
    bool AutoRulerBusy = false;
    TPolygonDataElements PolygonDataElements;
    TCanvas ImageTopRuler, ImageLeftRuler;
    // The cut line of the cross-section tool (driven by the mouse handling and the tool button).
    TCrossSectionLine CrossSectionLine;
    bool CrossSectionMode = false;            // the first end is placed, the second is being chosen
    bool CrossSectionLineSelected = false;
    bool CrossSectionLineMovingMode = false;
    bool CrossSectionCopyToClipboard = false;
    TPoint DragLineBeginPoint, DragLineEndPoint;  // where a drag of the line started and the cursor is now
    // Turns CrossSectionLine.EndPoint onto 45-degree directions and the snap grid.
    void SnapCrossSectionLine();
    // Draws a cut line from structure point P1 to P2 on the picture, and the line moved by the drag.
    void DrawCrossSectionLine(TPoint P1, TPoint P2);
    void DrawMovingCrossSectionLine();
    // Cuts the shown structure along the line and shows the cross-section; does nothing while
    // another long operation runs or when the cut meets nothing.
    void MakeCrossSectionElements();
    // Layer compare of the structures shown in windows 0 and 1, run on window 0: each window gets
    // the differences of the other data set. Databases of different units are not compared (a
    // message names both units). Holds the busy guard while the progress passes messages; the
    // caller makes sure no other long operation runs. The flattenings and the layers run off the
    // interface thread, which handles every event meanwhile; the progress's interrupt ends the
    // compare from the flattening on (an interrupted flattening compares nothing).
    // beforeLayers runs once both structures are flattened, just before the layers are compared
    // (the driver clears the previous results there, so a refused compare changes nothing).
    TCompareOutcome CompareStructure(TCompareProgress& progress, const std::function<void()>& beforeLayers = {});
    // A click of the wire-trace tool at picture pixel P: traces, continues or erases the net there.
    // The waves run off the interface thread on the trace lists, which the window hands over to
    // them meanwhile (a composition then draws no traced wires); user input waits.
    void WireTraceStart(int32_t StructureIndex, TPoint P);
    bool ChangeCursorEnable = true;

    QWidget* PanelMainCilent = nullptr;  // shows the picture
    QWidget* PanelTopRuler = nullptr;    // the fixed rulers, 20 px strips above and left of the picture
    QWidget* PanelLeftRuler = nullptr;
    // Shows or hides both fixed-ruler strips (the picture takes the room that is left).
    void ShowFixRulerPanels(bool shown);
    QScrollBar* ScrollBarCADImageH = nullptr;
    QScrollBar* ScrollBarCADImageV = nullptr;
    QTimer* TimerCADImageDraw = nullptr;  // single shot, 100 ms: redraws the shown structure
    TScrollBarSetting HorizontalBar;
    TScrollBarSetting VerticalBar;

    bool XMirrorMode = false;  // the mirror-about-Y command's state; the view uses MirrorMode and the turn
    TDisplayDrawFactor DisplayDrawFactor{};
    bool GDSMemoAppendMode = false;  // the next click places a memo (set by the memo window)
    qint64 ms = 0;  // milliseconds of the last full redraw's start
    double TotalShiftX = 0.0, TotalShiftY = 0.0;
    int32_t TotalDrawShiftX = 0, TotalDrawShiftY = 0;

    // Mouse (X, Y: pixels of the picture; held: the buttons down at this moment).
    void CADImageMouseDown(Qt::MouseButton button, int X, int Y);
    void CADImageMouseMove(Qt::MouseButtons held, int X, int Y);
    void CADImageMouseUp(Qt::MouseButton button, int X, int Y);
    void CADImageDblClick(int X, int Y);
    // A press whose release went elsewhere (held: the buttons down now) ends as its release would
    // have ended it: at the next move, or as the menu that took the release closes. True when the
    // layer under the press may still be drawn solid: the caller redraws the picture.
    [[nodiscard]] bool EndPressReleasedElsewhere(bool left, bool right);
    void UpdateCursorSelection();
    void TimerCADImageDrawTimer();
    // The drag preview for the mouse at (X, Y); CADPoint is the structure point under it, not
    // snapped.
    void DrawDraggingImage(int X, int Y, TPoint CADPoint);
    // Keys and wheel.
    // A press is recorded; its key's release runs the rows of the press's modifiers once. A
    // release whose press this window did not record runs nothing.
    void FormKeyDown(const QKeyEvent& event);
    void CMChildKey(uint16_t key);
    void FormKeyUp(const QKeyEvent& event);
    // The keys down now come up in the window that takes the keyboard.
    void ForgetPressedKeys();
    // The modifiers are the turn's own.
    void FormMouseWheel(int wheelDelta, QPoint position, TKeyModifiers modifiers);
    // Menus and stepping into placed structures.
    void PopupMenu_CADImagePopup();
    void PopupCADImageMenu(QPoint globalPosition);
    void MakeStructuresUnderCursorMenu(TPoint cursorPixel);
    void DescendStructureMenuItemClick(int index);
    void AscendStructure(int hierarchy);
    void ShowAscendStructurePanel();
    void CADMenu_CopyStructureNameClick();
    void CADMenu_RulerCancelClick();
    void CADMenu_ToolItemClick(TTool tool, bool checked);
    // The snapshot drawn and put on the clipboard after the options are chosen (true for OK).
    void TakeSnapshot(bool accepted);
    // The view rectangle of window 0 drawn in the bird's-eye window (from window 0 or 1: the
    // bird's-eye window is recomposed).
    void DrawStructureAnotherRect();
    // The tools' parts of the mouse and of the overlays, filled by the tools.
    void ToolClick(TTool tool, TPoint p, int X, int Y);
    void CrossSectionClick(TPoint p);
    int ActiveMemoAt(int X, int Y);
    bool MemoClick(TPoint p, int X, int Y);
    void MoveMemo(int memoIndex, TPoint p);
    // The cursor snapped to the shapes near the mouse pixel (the grid point under it stays the
    // cursor when nothing is within reach).
    void SnapCursor(TPoint mouse);
    void DrawRubberBand(int X, int Y);
    void DrawDraggingRulers(int X, int Y, TPoint CADPoint);
    int RulerIndexAt(TPoint c);
    void ConfirmRulerDelete(QPoint globalPosition);
    bool CrossSectionLineAt(TPoint c);
    // The moving end of the cut line (being drawn, or dragged whole) goes to the cursor.
    void CutLineFollowCursor();
    void CrossSectionMouseMove(int X, int Y);
    void EndCrossSectionLineMove();
    void DrawTraceOverlays();
    void DrawMemoOverlays();
    void DrawCompareOverlays();
    // The differences over the picture, kept between compositions; given back with the lists.
    TCompareOverlay CompareOverlay;
    void ClearCompareElements() override;
    void DrawCrossSectionOverlay(bool fullComposition);

    QMenu* PopupMenu_CADImage = nullptr;
    QMenu* PopupMenu_StructuresUnderCursor = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the bird's-eye window releases its button.
    void closeEvent(QCloseEvent* event) override;
    // Overlays drawn over the composed picture (rulers, memos, polygon data, information block,
    // cut line, bird's-eye rectangle); fullComposition distinguishes a composition after a
    // redraw from a recomposition. Drawn by the overlay parts of the window.
    virtual void DrawOverlays(bool fullComposition);

private:
    void BuildInteraction();
    // Windows whose pan state a left press sets: this one, or windows 0 and 1 together.
    std::vector<TCADImageForm*> PanWindows();
    void ApplyCursor(THoverCursor cursor);
    QStringList StructureMenuNames_;
    // Preparation, centre tiles and composition of one window.
    void RedrawCentre(int32_t structureIndex);
    TCADImageForm* Partner();
    void SetScrollBars();
    void ApplyScrollBar(QScrollBar* bar, const TScrollBarSetting& setting);

    TCADImageHost& Host_;
    QElapsedTimer Clock_;
    bool Drawing_ = false;
    // The picture may still show the layer under an ended press solid; the next redraw settles it.
    bool SolidLayerRedrawOwed_ = false;
    TRenderContext LastContext_;
};
