// The "Shortcut Key" page of the configuration dialog: the 81 rows of the four shortcut tables,
// the wheel-row panel, Delete, the on-screen keyboard and the copy back on apply.
#include "mainwindow/Config.h"

#include "layoutwindow/ScreenPlacement.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Main.h"
#include "mainwindow/VirtualKey.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Releases of Delete on the list, and wheel turns anywhere over the dialog.
class TShortcutPageFilter : public QObject {
public:
    // Parented to the form, so Qt deletes the filter with the dialog; the stored reference is only
    // used while the form exists.
    explicit TShortcutPageFilter(TConfigForm& form) : QObject(&form), Form(form) {}

    // The filter is installed both on the list and on the whole application, so it sees every
    // wheel event in the program; only those over a widget whose top-level window is this dialog
    // hide the editors. Delete acts on release, and repeat releases are ignored, so holding the
    // key clears a single alternative. The column comes from the mouse position in the list's
    // viewport, not from the keyboard focus.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->window() == &Form)
                Form.HideShortcutEditors();
        } else if (watched == Form.ListViewShortcutKey && event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Delete && !key->isAutoRepeat())
                Form.ListViewShortcutKeyDelete(Form.ListViewShortcutKey->viewport()->mapFromGlobal(QCursor::pos()).x());
        }
        // Never consumes an event, so the list, scrolling and every other widget behave as usual;
        // the filter only watches.
        return false;
    }

private:
    TConfigForm& Form;
};

// The widths in column order, as ShortcutAlternativeAt and ShortcutColumnLeft expect, to turn an x
// position into a column and a column into a left edge.
std::array<int, 4> ColumnWidths(const QTreeWidget& list)
{
    return {list.columnWidth(0), list.columnWidth(1), list.columnWidth(2), list.columnWidth(3)};
}

}  // namespace

// Builds the list, the Initialize button, the wheel-row panel and the event filter. The columns
// add up to 1030 pixels in a 708-pixel list, so the list scrolls sideways, and every column lookup
// passes the scroll value along with the widths.
void TConfigForm::BuildShortcutPage(QWidget* page)
{
    ListViewShortcutKey = new QTreeWidget(page);
    ListViewShortcutKey->setGeometry(4, 4, 708, 430);
    ListViewShortcutKey->setColumnCount(4);
    ListViewShortcutKey->setHeaderLabels(
        {QStringLiteral("Menu"), QStringLiteral("ShortcutKey"), QStringLiteral("ShortcutKey2"), QStringLiteral("ShortcutKey3")});
    for (const auto& [column, width] : {std::pair{0, 250}, std::pair{1, 260}, std::pair{2, 260}, std::pair{3, 260}})
        ListViewShortcutKey->setColumnWidth(column, width);
    // Header sections can't be clicked and the last one does not stretch, so the widths set above
    // stay the ones ColumnWidths reads back.
    ListViewShortcutKey->header()->setSectionsClickable(false);
    ListViewShortcutKey->header()->setStretchLastSection(false);
    ListViewShortcutKey->setRootIsDecorated(false);
    ListViewShortcutKey->setItemsExpandable(false);
    ListViewShortcutKey->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells never change in place, only through the wheel panel, the on-screen keyboard and
    // Delete.
    ListViewShortcutKey->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewShortcutKey->setAlternatingRowColors(true);
    // The signal names the item but not the column, so the cursor's x in viewport coordinates is
    // passed instead.
    connect(ListViewShortcutKey, &QTreeWidget::itemDoubleClicked, this,
            [this] { ListViewShortcutKeyDblClick(ListViewShortcutKey->viewport()->mapFromGlobal(QCursor::pos()).x()); });
    // Any change of selection hides both editors, so neither stays open over a row it no longer
    // edits.
    connect(ListViewShortcutKey, &QTreeWidget::itemSelectionChanged, this, &TConfigForm::HideShortcutEditors);

    ButtonInitialize = new QPushButton(QStringLiteral("Initialize"), page);
    // Not auto-default, so it does not become the default button when it gets focus.
    ButtonInitialize->setAutoDefault(false);
    ButtonInitialize->setGeometry(4, 440, 80, 30);
    connect(ButtonInitialize, &QPushButton::clicked, this, &TConfigForm::ButtonInitializeClick);
    auto* hint = new QLabel(QStringLiteral("ShortcutKey(1st 2nd, 3rd) can use.  double click to customize."), page);
    hint->move(92, 446);
    hint->adjustSize();

    // A child of the viewport, so the positions given in ListViewShortcutKeyDblClick are viewport
    // coordinates; its 242-pixel width fits the two combo boxes side by side (100 + 2 + 140).
    PanelShortcutKeyEdit = new QWidget(ListViewShortcutKey->viewport());
    PanelShortcutKeyEdit->setGeometry(0, 0, 242, 24);
    PanelShortcutKeyEdit->setAutoFillBackground(true);
    ComboBoxShortcutKey1 = new QComboBox(PanelShortcutKeyEdit);
    ComboBoxShortcutKey1->setGeometry(0, 0, 100, 24);
    // One entry per modifier combination; the entry order is the one ModifierEntryOf returns and
    // SetWheelRowModifiers takes.
    for (int entry = 0; entry < ModifierEntryCount; ++entry)
        ComboBoxShortcutKey1->addItem(ModifierEntryCaption(entry));
    ComboBoxShortcutKey3 = new QComboBox(PanelShortcutKeyEdit);
    ComboBoxShortcutKey3->setGeometry(102, 0, 140, 24);
    // Entry 0 means no wheel direction; the index is the one WheelDirectionEntryOf returns and
    // SetWheelRowDirection takes.
    ComboBoxShortcutKey3->addItems({QString(), QStringLiteral("Mouse Wheel Up"), QStringLiteral("Mouse Wheel Down")});
    // Only a choice the user makes counts, not the panel being loaded.
    connect(ComboBoxShortcutKey1, &QComboBox::activated, this, &TConfigForm::ComboBoxShortcutKey1Change);
    connect(ComboBoxShortcutKey3, &QComboBox::activated, this, &TConfigForm::ComboBoxShortcutKey3Change);
    PanelShortcutKeyEdit->hide();

    ShortcutPageFilter = new TShortcutPageFilter(*this);
    ListViewShortcutKey->installEventFilter(ShortcutPageFilter);
    qApp->installEventFilter(ShortcutPageFilter);
}

// Rebuilds the working tables from the main window on every call, so edits not yet applied are
// dropped; each row shows its caption in column 0, then its cells.
void TConfigForm::MakeShortcurKeyList()
{
    MakeShortcutWorkingCopy(Main, ShortcutTables());
    ListViewShortcutKey->clear();
    QList<QTreeWidgetItem*> items;
    for (const TShortcutListRow& row : ShortcutListRows(ShortcutTables()))
        items.append(new QTreeWidgetItem(QStringList{row.Caption} + row.Cells));
    ListViewShortcutKey->addTopLevelItems(items);
}

// Either may be null: the panel before BuildShortcutPage has run, the keyboard window whenever
// VirtualKeyForm is unset.
void TConfigForm::HideShortcutEditors()
{
    if (PanelShortcutKeyEdit != nullptr)
        PanelShortcutKeyEdit->hide();
    if (VirtualKeyForm != nullptr)
        VirtualKeyForm->hide();
}

// Column 0 holds the caption, so alternative n lives in column n + 1; a row outside the list gives
// no item and nothing changes.
void TConfigForm::SetShortcutCellText(int listRow, int alternative, const QString& text)
{
    if (QTreeWidgetItem* item = ListViewShortcutKey->topLevelItem(listRow))
        item->setText(alternative + 1, text);
}

// Hides any open editor, then works out the cell from the selected row's caption and the column
// under x. A wheel row opens the panel loaded from its first alternative; another table opens the
// on-screen keyboard preset with the cell's modifiers and key. The panel is moved only when x
// falls on an alternative column. ShortcutKeyModified is set on every double-click that gets past
// the selection check, so Apply will copy the tables back.
void TConfigForm::ListViewShortcutKeyDblClick(int x)
{
    HideShortcutEditors();
    QTreeWidgetItem* item = ListViewShortcutKey->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    const std::array<int, 4> widths = ColumnWidths(*ListViewShortcutKey);
    const int scroll = ListViewShortcutKey->horizontalScrollBar()->value();
    const std::optional<int> column = ShortcutAlternativeAt(x, widths, scroll);
    ShortcutCell = LocateShortcutCell(ShortcutTables(), item->text(0), column);
    if (column) {
        // A wheel row is edited in its first column, where its one alternative shows.
        const int shown = ShortcutCell.ShortcutKeyType == ShortcutTableWheel ? 0 : *column;
        PanelShortcutKeyEdit->move(ShortcutColumnLeft(shown, widths, scroll) + 2, ListViewShortcutKey->visualItemRect(item).top() + 2);
    }
    if (ShortcutCell.ShortcutKeyType == ShortcutTableWheel) {
        const TShortcutKey& row = ShortcutTables().tmpCADWheelShortcutKeys[static_cast<size_t>(ShortcutCell.MenuIndex)];
        // A negative entry means the row's modifiers match no combo entry, and the combo keeps its
        // previous choice.
        const int entry = ModifierEntryOf(ModifiersOf(row, 0));
        if (entry >= 0)
            ComboBoxShortcutKey1->setCurrentIndex(entry);
        ComboBoxShortcutKey3->setCurrentIndex(WheelDirectionEntryOf(row));
        PanelShortcutKeyEdit->show();
        PanelShortcutKeyEdit->raise();
    } else if (ShortcutCell.ShortcutKeyType != ShortcutTableNone && VirtualKeyForm != nullptr) {
        // At the panel's corner, moved left and up to stay inside the work area.
        PlaceInWorkArea(VirtualKeyForm, PanelShortcutKeyEdit->mapToGlobal(QPoint(0, 0)));
        VirtualKeyForm->show();
        VirtualKeyForm->raise();
        const TShortcutKey* row = ShortcutRow(ShortcutTables(), ShortcutCell.ShortcutKeyType, ShortcutCell.MenuIndex);
        // The target is set before Preset so that the keyboard's Enter writes through this
        // dialog's WorkingShortcutKey and SetSelectedItemCell.
        VirtualKeyForm->Target = this;
        VirtualKeyForm->Preset(ModifiersOf(*row, ShortcutCell.StringsIndex), row->Key[static_cast<size_t>(ShortcutCell.StringsIndex)],
                               ShortcutCell.StringsIndex);
    }
    Values.ShortcutKeyModified = true;
}

// Uses the same cell lookup as a double-click but leaves the editors alone. A negative ListRow
// means nothing was cleared; then neither the list nor ShortcutKeyModified changes.
void TConfigForm::ListViewShortcutKeyDelete(int x)
{
    QTreeWidgetItem* item = ListViewShortcutKey->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    const std::optional<int> column =
        ShortcutAlternativeAt(x, ColumnWidths(*ListViewShortcutKey), ListViewShortcutKey->horizontalScrollBar()->value());
    ShortcutCell = LocateShortcutCell(ShortcutTables(), item->text(0), column);
    const TShortcutCellText cleared = DeleteShortcutAlternative(ShortcutTables(), ShortcutCell);
    if (cleared.ListRow < 0)
        return;
    SetShortcutCellText(cleared.ListRow, cleared.Alternative, cleared.Text);
    Values.ShortcutKeyModified = true;
}

// Both combo handlers act only while the panel is open on a wheel row, since ShortcutCell may
// still name a cell of another table. The setter returns each list cell whose text changed, and
// each one is rewritten.
void TConfigForm::ComboBoxShortcutKey1Change(int entry)
{
    if (!PanelShortcutKeyEdit->isVisible() || ShortcutCell.ShortcutKeyType != ShortcutTableWheel)
        return;
    for (const TShortcutCellText& cell : SetWheelRowModifiers(ShortcutTables(), ShortcutCell.MenuIndex, entry))
        SetShortcutCellText(cell.ListRow, cell.Alternative, cell.Text);
}

void TConfigForm::ComboBoxShortcutKey3Change(int entry)
{
    if (!PanelShortcutKeyEdit->isVisible() || ShortcutCell.ShortcutKeyType != ShortcutTableWheel)
        return;
    for (const TShortcutCellText& cell : SetWheelRowDirection(ShortcutTables(), ShortcutCell.MenuIndex, entry))
        SetShortcutCellText(cell.ListRow, cell.Alternative, cell.Text);
}

// Only the tables from Main through Move are handed to the keyboard; any other type, the wheel
// table included, gets null.
TShortcutKey* TConfigForm::WorkingShortcutKey(int type, int index)
{
    return type >= ShortcutTableMain && type <= ShortcutTableMove ? ShortcutRow(ShortcutTables(), type, index) : nullptr;
}

// Writes to the current row rather than ShortcutCell's row; a change of selection hides the
// keyboard, so while the keyboard is open these two are the same row.
void TConfigForm::SetSelectedItemCell(int alternative, const QString& text)
{
    if (QTreeWidgetItem* item = ListViewShortcutKey->currentItem())
        item->setText(alternative + 1, text);
}

// Defaults go straight into the main window, not into the working copy, so Cancel does not undo
// them; the list is then rebuilt from them.
void TConfigForm::ButtonInitializeClick()
{
    InitializeShortcutTables(Main);
    Main.UpdateShortcutTexts();
    MakeShortcurKeyList();
}

// Without an edit the main window's tables and shortcut texts are left untouched.
void TConfigForm::ApplyShortcutPage()
{
    if (!Values.ShortcutKeyModified)
        return;
    CopyBackShortcutKeys(ShortcutTables(), Main);
    Main.UpdateShortcutTexts();
}
