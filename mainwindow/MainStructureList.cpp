// The structure lists of the main window: choosing a structure draws it; sorting, search, copying
// names and the list widths.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "common/Numbers.h"
#include "layoutdb/StructurePasses.h"
#include "layoutwindow/CADImageForm.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/StructureListView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>

// Sets both the active data index and the active image index to the list's tag (0 or 1), so that
// SelectAndDrawStructure reads this list and draws into the layout window of the same index. The
// in-place hierarchy of that window is reset to 0 before the drawing starts.
void TMainForm::StructureListViewClick(int tag)
{
    // While another operation holds the busy guard, a click changes nothing and draws nothing.
    if (BusyGuard::IsBusy())
        return;
    ActiveDataIndex = tag;
    ActiveImageIndex = tag;
    TStructureListView* list = StructureLists[static_cast<size_t>(tag)];
    // The active indices are already set at this point, so clicking an empty list still makes it
    // the active one, although nothing is drawn.
    if (list->RowCount() == 0 || list->SelectedRow() == nullptr)
        return;
    CADImages[static_cast<size_t>(tag)]->ViewInPlaceHierarchy = 0;
    // Window 2 (the bird's-eye window in SelectAndDrawStructure) drops its in-place hierarchy too
    // while it is visible, unless it is itself the active window.
    if (CADImages[2]->isVisible() && ActiveImageIndex != 2)
        CADImages[2]->ViewInPlaceHierarchy = 0;
    SelectAndDrawStructure();
}

void TMainForm::StructureListViewSelectItem(int tag)
{
    // Only a selection the user makes from the keyboard draws here; a mouse selection is drawn by
    // the click that ends it, and one the program makes draws nothing.
    TStructureListView* list = StructureLists[static_cast<size_t>(tag)];
    // A selection made by code comes while the list lacks focus, and a mouse selection comes while
    // a button is still held; either one returns here.
    if (!list->hasFocus() || QApplication::mouseButtons() != Qt::NoButton)
        return;
    StructureListViewClick(tag);
}

void TMainForm::SelectAndDrawStructure()
{
    // An active data index outside 0..1 is taken as the nearest list, so 2 reads list 1.
    const int d = std::clamp(ActiveDataIndex, 0, 1);
    TStructureListView* list = StructureLists[static_cast<size_t>(d)];
    const QTreeWidgetItem* row = list->SelectedRow();
    if (list->RowCount() == 0 || row == nullptr)
        return;
    TCADImageForm* window = CADImages[static_cast<size_t>(d)];
    window->View.MirrorMode = false;
    window->XMirrorMode = false;
    window->View.RotationAngle = 0;
    ResetTurnAndMirrorButtons();
    // With the SREF-inside switch on, the hierarchy depth is 1023; with it off, it is 0.
    DisplayHierarchy = ToolButtonDrawSrefInside->isChecked() ? 1023 : 0;

    const TGDS2Stream& stream = GDS2Stream[static_cast<size_t>(d)];
    // The structure is found by the name in the row's name column. An unknown name, or an index
    // outside the stream's structures, returns after the mirror and rotation have already been
    // reset.
    const int32_t structure = StructureNameToIndex(stream, row->text(TStructureListView::NameColumn));
    if (structure < 0 || structure >= static_cast<int32_t>(stream.Structures.size()))
        return;
    const TSTRUCTURE& shown = stream.Structures[static_cast<size_t>(structure)];
    // The display bounds go to the window of the active image index, or to the list's own window
    // when there is none. The drawing below always goes to the list's window.
    TCADImageForm* target = CADImageForm(ActiveImageIndex);
    if (target == nullptr)
        target = window;
    target->View.DisplayPointMin = shown.PointMin;
    target->View.DisplayPointMax = shown.PointMax;
    TimerBlink->stop();
    // The tools of the list's window are cleared, and the blink timer is stopped first.
    ClearToolsOfStructure(window);

    // A new structure starts without compare results and traces.
    ClearCompareAndTraceResults();
    // Every layer goes back to simple compare before the layer list rows are filled again.
    for (TLAYER& layer : TMainFormData::Layers)
        layer.SimpleCompare = true;
    FillLayerListRows(true);

    window->DrawStructure(structure);

    TCADImageForm* birdsEye = CADImages[2];
    // The bird's-eye window follows only structures from list 0, and only while it is visible and
    // not the active window. Its tools are cleared only when it switches to another structure.
    if (birdsEye->isVisible() && ActiveImageIndex != 2 && d == 0) {
        birdsEye->View.MirrorMode = false;
        birdsEye->XMirrorMode = false;
        birdsEye->View.RotationAngle = 0;
        if (birdsEye->StructureIndex != structure)
            ClearToolsOfStructure(birdsEye);
        birdsEye->View.DisplayPointMin = shown.PointMin;
        birdsEye->View.DisplayPointMax = shown.PointMax;
        birdsEye->DrawStructure(structure);
    }
    // Set only after a structure has been drawn; every earlier return leaves the flag as it was.
    MoveFocusEnable = true;
}

void TMainForm::SortStructureLists(int32_t listViewSort)
{
    // The stored sort code decides which sort item is checked in the popup. Both lists are sorted
    // the same way.
    ListViewSort = listViewSort;
    for (TStructureListView* list : StructureLists)
        list->SortRows(ListViewSort);
}

void TMainForm::StructureListViewColumnClick(int tag, int column)
{
    // The sort code is the column number plus one, with its sign giving the direction. Clicking
    // the same column flips the sign; another column starts positive. For example, a code of 3
    // with a click on column 2 becomes -3, and a click on column 0 then gives 1.
    ListViewSort = column + 1 != std::abs(ListViewSort) ? column + 1 : -ListViewSort;
    StructureLists[static_cast<size_t>(tag)]->SortRows(ListViewSort);
}

void TMainForm::EditStructureSearchKeyUp()
{
    const QString text = EditStructureSearch->text();
    // An empty search text leaves both lists scrolled where they are.
    if (text.isEmpty())
        return;
    // With a single image only list 0 is searched; otherwise both are searched.
    for (int i = 0; i < (IsSingleImage ? 1 : 2); ++i) {
        TStructureListView* list = StructureLists[static_cast<size_t>(i)];
        // The row found by name, if any, is scrolled to the top of each list on its own.
        list->ShowRowAtTop(list->FindRowByName(text));
    }
}

void TMainForm::Action_CopyStructureNameExecute()
{
    // Without a selected row there is nothing to copy and the clipboard stays as it is.
    const QTreeWidgetItem* row = StructureLists[static_cast<size_t>(std::clamp(FocusListIndex, 0, 1))]->SelectedRow();
    if (row != nullptr)
        QGuiApplication::clipboard()->setText(row->text(TStructureListView::NameColumn));
}

void TMainForm::Action_CopyAllStrictureNameExecute()
{
    // The clipboard gets the text of all captions of the focused list, even when that list is
    // empty.
    QGuiApplication::clipboard()->setText(StructureLists[static_cast<size_t>(std::clamp(FocusListIndex, 0, 1))]->AllCaptionsText());
}

void TMainForm::Action_InitializeStructureListWidthExecute()
{
    TStructureListView* first = StructureLists[0];
    TStructureListView* second = StructureLists[1];
    // With both lists empty, the panel width and the fonts stay as they are.
    if (first->RowCount() == 0 && second->RowCount() == 0)
        return;
    // Both lists take the font of the active list, so their widest captions are measured in the
    // same font.
    const QFont font = StructureLists[static_cast<size_t>(std::clamp(ActiveDataIndex, 0, 1))]->font();
    int w0 = 100;
    int w1 = 100;
    if (first->RowCount() > 0) {
        first->setFont(font);
        // The first list's padding scales with DisplayScale. For example, at 1.5 with a widest
        // caption of 120, the name column is 135; with a mark column of 20, w0 = 135 + 20 + 48 =
        // 203.
        first->setColumnWidth(TStructureListView::NameColumn, RoundToInt32(10.0 * DisplayScale) + first->WidestCaption());
        w0 = first->columnWidth(TStructureListView::NameColumn) + first->columnWidth(TStructureListView::MarkColumn)
             + RoundToInt32(32.0 * DisplayScale);
    }
    if (second->RowCount() > 0) {
        second->setFont(font);
        // The second list pads with a fixed 10 and 32 pixels, whatever the display scale.
        second->setColumnWidth(TStructureListView::NameColumn, second->WidestCaption() + 10);
        w1 = second->columnWidth(TStructureListView::NameColumn) + second->columnWidth(TStructureListView::MarkColumn) + 32;
    }
    // An empty list counts as 100, and the panel is never set narrower than 160.
    SetMainPanelWidth(PanelMainRight, std::max({w0, w1, 160}));
    RedrawLayoutWindows();
}

void TMainForm::SpeedButtonStructureListVisibleClick()
{
    // The arrow points left while the panel is folded and right while it is open.
    ToggleSidePanelFold(PanelMainRight);
    SpeedButtonStructureListVisible->setIcon(
        style()->standardIcon(IsSidePanelFolded(PanelMainRight) ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight));
    RedrawLayoutWindows();
}

void TMainForm::PopupMenu_StructureListPopup()
{
    // The copy items depend on whether window 0 shows a structure, whichever list the popup
    // belongs to.
    const bool shown = CADImages[0]->StructureIndex >= 0;
    Action_CopyStructureName->setEnabled(shown);
    Action_CopyAllStrictureName->setEnabled(shown);
    // Only three sort codes get a check mark: 1 (by name), -3 (by hierarchy) and -4 (by element
    // count). Any other code leaves all three unchecked.
    Action_StructureListSortbyName->setChecked(ListViewSort == 1);
    Action_StructureListSortbyHierarchy->setChecked(ListViewSort == -3);
    Action_StructureListSortbyElementCount->setChecked(ListViewSort == -4);
}

void TMainForm::MainMenu_StructureClick()
{
    PopupMenu_StructureListPopup();
    // The hide item is checked while the panel's client is hidden within the panel.
    Action_HideStructureList->setChecked(!PanelMainRightClient->isVisibleTo(PanelMainRight));
}
