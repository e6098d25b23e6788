/*
 * Runs the memo window over the memo slots kept by the main form. FillList builds one row per memo
 * of the structure shown in layout window 0; each row's number text is the slot number plus one,
 * and MemoIndexOf reads it back, so rows and slots are matched by that text, not by position. The
 * buttons, clicks and drops change the slots through Main_ and then ask the main form and window 0
 * to rebuild and redraw. The edit dialog is modal, so the double-click handler rechecks its slot
 * after it returns.
 */
#include "mainwindow/GDSMemo.h"

#include "common/BusyGuard.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/OwnedMessageBox.h"
#include "layoutwindow/ScreenPlacement.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/DroppedFiles.h"
#include "mainwindow/GDSMemoEdit.h"
#include "mainwindow/GDSMemoList.h"
#include "mainwindow/Main.h"
#include "mainwindow/MemoFile.h"
#include "mainwindow/ReportListView.h"

#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <exception>

namespace {

// A flat 30×30 tool button showing one of the style's standard icons, with a tooltip.
QToolButton* ImageButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setFixedSize(30, 30);
    button->setAutoRaise(true);
    return button;
}

// The number column holds a check box and numbers up to the last slot's; measured in the list's
// own font and style, so that no number is cut short.
int MemoNumberColumnWidth(const QTreeWidget& list)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.fontMetrics = QFontMetrics(list.font());
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = Qt::Checked;
    // The widest number shown is that of the last slot, GDSMemoCount.
    option.text = QString::number(GDSMemoCount);
    // Never narrower than 40 pixels.
    return std::max(40, list.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &list).width());
}

}  // namespace

TGDSMemoForm::TGDSMemoForm(TMainForm& main, QWidget* parent) : QWidget(parent, Qt::Window), Main_(main)
{
    setWindowTitle(QStringLiteral("Memo"));
    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QString(), QString()});
    ListView1->setFont(MemoTextFont());
    // Only the number column's width is given; the memo text column takes the rest through the
    // stretched last section.
    const std::array<int, 1> widths{MemoNumberColumnWidth(*ListView1)};
    SetUpReportListView(*ListView1, widths);
    // Each row is as high as its memo's lines, whichever row comes first.
    ListView1->setUniformRowHeights(false);
    ListView1->header()->setStretchLastSection(true);
    // A click on the number column's header ticks every memo.
    ListView1->header()->setSectionsClickable(true);
    // The context menu is popped up by hand at the click, mapped from the viewport to the screen.
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    ButtonAddMemo = ImageButton(bar, QStyle::SP_FileDialogNewFolder, QStringLiteral("Add NewMark on Layout"));
    ButtonDeleteMemo = ImageButton(bar, QStyle::SP_TrashIcon, QStringLiteral("Delete Selected Memo"));
    ButtonDeleteMemo->setEnabled(false);
    ButtonOpenMemo = ImageButton(bar, QStyle::SP_DialogOpenButton, QStringLiteral("Read Memo(*.csv)"));
    ButtonSaveMemo = ImageButton(bar, QStyle::SP_DialogSaveButton, QStringLiteral("Save Memo(*.csv)"));
    ButtonClose = new QPushButton(QStringLiteral("Close"), bar);
    for (QWidget* w : std::array<QWidget*, 4>{ButtonAddMemo, ButtonDeleteMemo, ButtonOpenMemo, ButtonSaveMemo})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(ButtonClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ListView1, 1);
    column->addWidget(bar);
    resize(360, 300);

    PopupMenu = new QMenu(this);
    MoveToMarker = PopupMenu->addAction(QStringLiteral("Move to Marker"));

    connect(ButtonAddMemo, &QToolButton::clicked, this, &TGDSMemoForm::ButtonAddMemoClick);
    connect(ButtonDeleteMemo, &QToolButton::clicked, this, &TGDSMemoForm::ButtonDeleteMemoClick);
    connect(ButtonOpenMemo, &QToolButton::clicked, this, &TGDSMemoForm::ButtonOpenMemoClick);
    connect(ButtonSaveMemo, &QToolButton::clicked, this, &TGDSMemoForm::ButtonSaveMemoClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TGDSMemoForm::ButtonCloseClick);
    // A selection change only enables or disables the Delete button.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TGDSMemoForm::ListView1Change);
    connect(ListView1, &QTreeWidget::itemClicked, this, &TGDSMemoForm::ListView1Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TGDSMemoForm::ListView1DblClick);
    // A tick made with the keyboard reaches the memo too, not only one made with a click.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        // Rows whose number text is not a slot number give -1 and are ignored.
        const int index = MemoIndexOf(row);
        if (column == 0 && index >= 0)
            Main_.GDSMemo[static_cast<size_t>(index)].Checked = row->checkState(0) == Qt::Checked;
    });
    // Any header section click arrives here; only the number column acts.
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TGDSMemoForm::ListView1ColumnClick);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(ListView1->viewport()->mapToGlobal(at)); });
    connect(MoveToMarker, &QAction::triggered, this, &TGDSMemoForm::MoveToMarkerClick);
    // Dropped files are read as memo files in dropEvent.
    setAcceptDrops(true);
}

// Parses the row's number text; with "3" and at least 3 slots this returns slot 2, while empty,
// non-numeric or out-of-range text gives -1.
int TGDSMemoForm::MemoIndexOf(const QTreeWidgetItem* row)
{
    if (row == nullptr)
        return -1;
    bool ok = false;
    const int number = row->text(0).toInt(&ok);
    return ok && number >= 1 && number <= GDSMemoCount ? number - 1 : -1;
}

// A linear search over the top-level rows for the one whose number maps to memoIndex.
QTreeWidgetItem* TGDSMemoForm::RowOfMemo(int memoIndex) const
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        if (MemoIndexOf(ListView1->topLevelItem(i)) == memoIndex)
            return ListView1->topLevelItem(i);
    }
    return nullptr;
}

int TGDSMemoForm::SelectedMemoIndex() const
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // Only the first selected row counts.
    return selected.isEmpty() ? -1 : MemoIndexOf(selected.front());
}

void TGDSMemoForm::FillList()
{
    // Taken before clear, which drops the selection.
    const int selected = SelectedMemoIndex();
    // Keeps the rebuild's clear, inserts and setCheckState calls from firing the itemChanged and
    // selection handlers.
    const QSignalBlocker block(ListView1);
    ListView1->clear();
    const TCADImageForm* window0 = Main_.CADImages[0];
    // With no window 0 the index is -1, and MemoListRows then lists nothing.
    const int32_t shown = window0 != nullptr ? window0->StructureIndex : -1;
    QTreeWidgetItem* again = nullptr;
    for (const TMemoListRow& row : MemoListRows(Main_.GDSMemo, shown, Main_.Structure0Count())) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, QString::number(row.Slot + 1));
        item->setText(1, row.Text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
        if (row.Slot == selected)
            again = item;
    }
    if (again != nullptr)
        again->setSelected(true);
    // Called directly because the blocker swallowed selection signals; updates the Delete button
    // to the restored selection.
    ListView1Change();
}

bool TGDSMemoForm::SelectMemoRow(int memoIndex)
{
    QTreeWidgetItem* row = RowOfMemo(memoIndex);
    if (row == nullptr)
        return false;
    ListView1->setCurrentItem(row);
    row->setSelected(true);
    ListView1->scrollToItem(row);
    return true;
}

void TGDSMemoForm::LoadMemoFromCsv(const QString& CSVFileName)
{
    // Only when the slots were replaced are the main form's memo data and window 0 refreshed; a
    // message can come either way and is shown as a warning owned by this window.
    const TMemoLoadResult result = LoadMemoFile(CSVFileName, Main_.GDSMemo);
    if (result.Replaced) {
        Main_.MakeGDSMemoList();
        if (Main_.CADImages[0] != nullptr)
            Main_.CADImages[0]->CADImageRefresh();
    }
    if (!result.Message.isEmpty())
        ShowOwnedMessage(this, QMessageBox::Warning, result.Message);
}

void TGDSMemoForm::ButtonAddMemoClick()
{
    if (Main_.CADImages[0] != nullptr)
        Main_.CADImages[0]->GDSMemoAppendMode = true;
    // The next click in window 0 places the memo: the tools that would take it go up.
    Main_.SetToolButton(TTool::Ruler, false, false);
    Main_.SetToolButton(TTool::CrossSection, false, false);
    Main_.SetToolButton(TTool::PolygonData, false, true);
    Main_.SetToolButton(TTool::AutoRuler, false, false);
    ListView1->setFocus();
}

void TGDSMemoForm::ButtonDeleteMemoClick()
{
    // Deleting frees the slot (not in use, text cleared, tick removed) and removes its row, then
    // refreshes the main form and window 0.
    const int index = SelectedMemoIndex();
    if (index >= 0) {
        TGDSMemo& memo = Main_.GDSMemo[static_cast<size_t>(index)];
        memo.Using = false;
        memo.Memo.clear();
        memo.Checked = false;
        // Deleting the item takes its row out of the tree without a refill.
        delete RowOfMemo(index);
        Main_.MakeGDSMemoList();
        if (Main_.CADImages[0] != nullptr)
            Main_.CADImages[0]->CADImageRefresh();
    }
    ListView1->setFocus();
}

void TGDSMemoForm::ButtonOpenMemoClick()
{
    const QString file = Main_.ChooseCsvFile(this, TFileChoice::Open);
    if (!file.isEmpty())
        LoadMemoFromCsv(file);
    ListView1->setFocus();
}

void TGDSMemoForm::ButtonSaveMemoClick()
{
    // Without any slot in use nothing is saved, no file is asked for, and focus is left where it
    // is.
    bool any = false;
    for (const TGDSMemo& memo : Main_.GDSMemo)
        any = any || memo.Using;
    if (!any)
        return;
    const QString file = Main_.ChooseCsvFile(this, TFileChoice::Save);
    if (!file.isEmpty()) {
        try {
            // Structure indices are written as names of data set 0's structures; any
            // std::exception from saving becomes a warning message.
            SaveMemoFile(file, Main_.GDSMemo, [this](int32_t index) { return Main_.Structure0Name(index); });
        } catch (const std::exception& error) {
            ShowOwnedMessage(this, QMessageBox::Warning, QString::fromStdString(error.what()));
        }
    }
    ListView1->setFocus();
}

void TGDSMemoForm::ButtonCloseClick()
{
    // closeEvent releases the Memo tool button as well.
    Main_.SetToolButton(TTool::Memo, false, false);
    close();
}

void TGDSMemoForm::closeEvent(QCloseEvent* event)
{
    // Rejecting makes a pending Edit return nothing, so ListView1DblClick stops before writing.
    if (GDSMemoEditForm != nullptr && GDSMemoEditForm->isVisible())
        GDSMemoEditForm->reject();
    Main_.SetToolButton(TTool::Memo, false, false);
    event->accept();
}

void TGDSMemoForm::ListView1Change() { ButtonDeleteMemo->setEnabled(!ListView1->selectedItems().isEmpty()); }

// Uses the selected row, not the clicked item; copies its tick into the slot and makes that memo
// the only active one.
void TGDSMemoForm::ListView1Click()
{
    const int index = SelectedMemoIndex();
    if (index < 0)
        return;
    // The row exists because the index came from a selected row.
    Main_.GDSMemo[static_cast<size_t>(index)].Checked = RowOfMemo(index)->checkState(0) == Qt::Checked;
    for (TGDSMemo& memo : Main_.GDSMemo)
        memo.Active = false;
    Main_.GDSMemo[static_cast<size_t>(index)].Active = true;
}

// Ticks every listed row; each setCheckState also fires itemChanged, whose handler sets the same
// flag.
void TGDSMemoForm::ListView1ColumnClick(int column)
{
    if (column != 0)
        return;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView1->topLevelItem(i);
        row->setCheckState(0, Qt::Checked);
        const int index = MemoIndexOf(row);
        if (index >= 0)
            Main_.GDSMemo[static_cast<size_t>(index)].Checked = true;
    }
}

// The slot index is fixed before the modal edit starts.
void TGDSMemoForm::ListView1DblClick()
{
    const int index = SelectedMemoIndex();
    if (index < 0 || GDSMemoEditForm == nullptr)
        return;
    TGDSMemoEditForm& edit = *GDSMemoEditForm;
    // The edit is written into the slot it was opened for, whatever the list shows by then.
    const QPoint cursor = QCursor::pos();
    const QRect area = WorkAreaAt(cursor);
    const QPoint at = MemoEditPosition(cursor, WindowFrameSize(&edit), area);
    // Blocks until the dialog closes; the window is placed at the cursor, kept within the work
    // area's right edge.
    const std::optional<QString> text = edit.Edit(Main_.GDSMemo[static_cast<size_t>(index)].Memo, at);
    if (!text)
        return;
    // The slot is looked up again after the dialog has closed.
    TGDSMemo& memo = Main_.GDSMemo[static_cast<size_t>(index)];
    if (!memo.Using)
        return;  // deleted meanwhile
    memo.Memo = *text;
    // The row may be gone after a refill; the slot is updated either way.
    if (QTreeWidgetItem* row = RowOfMemo(index))
        row->setText(1, memo.Memo);
}

void TGDSMemoForm::MoveToMarkerClick()
{
    const int index = SelectedMemoIndex();
    if (index < 0)
        return;
    // Moves to the memo's point, then selects and scrolls to its row.
    Main_.MoveToStructurePoint(Main_.GDSMemo[static_cast<size_t>(index)].XY);
    SelectMemoRow(index);
}

void TGDSMemoForm::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

// The first dropped local file is taken, or the drop is ignored when there is none.
void TGDSMemoForm::dropEvent(QDropEvent* event)
{
    // Whatever its extension, the file is read as a memo file.
    const QString file = FirstDroppedLocalFile(event);
    if (!file.isEmpty())
        LoadMemoFromCsv(file);
}
