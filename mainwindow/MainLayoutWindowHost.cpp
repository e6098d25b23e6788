// What the main window does for the layout windows' interaction: stepping into a structure by
// name, the breadcrumb panel, and the file commands of the popup menu.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "common/PlainCaption.h"
#include "layoutwindow/CADImageForm.h"
#include "analysis/CompareItemSearch.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/StructureListView.h"

#include <QFontMetrics>
#include <QComboBox>
#include <QFrame>
#include <QToolButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

bool TMainForm::SelectStructureRowByName(int dataIndex, const QString& name, bool clearMoveFocus)
{
    // Returns false without touching the list when busy, when dataIndex is not 0 or 1, or when no
    // row's name column equals name exactly.
    if (BusyGuard::IsBusy() || dataIndex < 0 || dataIndex > 1)
        return false;
    TStructureListView* list = StructureLists[static_cast<size_t>(dataIndex)];
    QTreeWidgetItem* found = nullptr;
    // The loop's found == nullptr test stops it at the first row with that name, so a duplicate
    // name further down is never selected.
    for (int i = 0; i < list->RowCount() && found == nullptr; ++i)
        if (list->Row(i)->text(TStructureListView::NameColumn) == name)
            found = list->Row(i);
    if (found == nullptr)
        return false;
    if (clearMoveFocus)
        MoveFocusEnable = false;
    list->scrollToItem(found);
    list->clearSelection();
    found->setSelected(true);
    list->setCurrentItem(found);
    // Both active indexes take the list's own index before SelectAndDrawStructure is called.
    ActiveDataIndex = dataIndex;
    ActiveImageIndex = dataIndex;
    SelectAndDrawStructure();
    // This runs whether or not clearMoveFocus was set, so a cleared MoveFocusEnable stays off only
    // while the structure is drawn.
    MoveFocusEnable = true;
    return true;
}

// Marks the list row of a structure without drawing it, and does nothing for a dataIndex other
// than 0 or 1 or a structureIndex outside that stream's structures.
void TMainForm::SelectShownStructureRow(int dataIndex, int32_t structureIndex)
{
    if (dataIndex < 0 || dataIndex > 1)
        return;
    const TGDS2Stream& stream = GDS2Stream[static_cast<size_t>(dataIndex)];
    if (structureIndex < 0 || structureIndex >= static_cast<int32_t>(stream.Structures.size()))
        return;
    TStructureListView* list = StructureLists[static_cast<size_t>(dataIndex)];
    const QTreeWidgetItem* selected = list->SelectedRow();
    bool numeric = false;
    // With no selection, or an index column that does not read as a number, numeric stays false
    // and the early return below is skipped.
    const int selectedIndex = selected != nullptr ? selected->text(TStructureListView::IndexColumn).toInt(&numeric) : -1;
    if (numeric && selectedIndex == structureIndex)
        return;
    const QString& name = stream.Structures[static_cast<size_t>(structureIndex)].StructureName;
    // Rows are matched by name, not by the index column, and the first match wins.
    for (int i = 0; i < list->RowCount(); ++i) {
        QTreeWidgetItem* row = list->Row(i);
        if (row->text(TStructureListView::NameColumn) == name) {
            // A selection the program makes draws nothing (the list does not have the focus).
            list->clearSelection();
            row->setSelected(true);
            return;
        }
    }
}

void TMainForm::HideAscendSelectPanel()
{
    if (PanelAscendSelect != nullptr)
        PanelAscendSelect->hide();
}

void TMainForm::ShowAscendSelectPanel(int imageIndex, const QStringList& texts)
{
    TCADImageForm* window = CADImageForm(imageIndex);
    if (window == nullptr || texts.isEmpty())
        return;
    // The panel and its buttons are built once, one flat button per AscendStructureMenus slot;
    // later calls only change texts, visibility and geometry.
    if (PanelAscendSelect == nullptr) {
        PanelAscendSelect = new QWidget(this);
        PanelAscendSelect->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(PanelAscendSelect);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (size_t k = 0; k < AscendStructureMenus.size(); ++k) {
            auto* entry = new QPushButton(PanelAscendSelect);
            entry->setFlat(true);
            entry->setStyleSheet(QStringLiteral("text-align: left; padding: 1px 4px;"));
            entry->setFocusPolicy(Qt::NoFocus);
            // Each button captures its slot number k and passes it to layout window 0's
            // AscendStructure.
            connect(entry, &QPushButton::clicked, this, [this, k] {
                if (CADImages[0] != nullptr)
                    CADImages[0]->AscendStructure(static_cast<int>(k));
            });
            layout->addWidget(entry);
            AscendStructureMenus[k] = entry;
        }
    }
    const QFontMetrics metrics(AscendStructureMenus[0]->font());
    int width = 0;
    for (size_t k = 0; k < AscendStructureMenus.size(); ++k) {
        QPushButton* entry = AscendStructureMenus[k];
        // Slots beyond the number of texts are hidden, so one panel serves lists of any length up
        // to the slot count.
        const bool used = static_cast<qsizetype>(k) < texts.size();
        entry->setVisible(used);
        if (!used)
            continue;
        entry->setText(PlainCaption(texts[static_cast<qsizetype>(k)]));
        // The tooltip drops surrounding spaces and one leading "- " from the text.
        entry->setToolTip(texts[static_cast<qsizetype>(k)].trimmed().remove(QRegularExpression(QStringLiteral("^- "))));
        // The width is the widest text in the button font plus the advance of six "a" characters
        // as padding.
        width = std::max(width, metrics.horizontalAdvance(texts[static_cast<qsizetype>(k)] + QStringLiteral("aaaaaa")));
    }
    const int entryHeight = AscendStructureMenus[0]->sizeHint().height();
    // The client panel's top-right corner, mapped into main-window coordinates, is where the
    // panel's right edge is aligned.
    QPoint topRight = window->PanelMainCilent->mapTo(this, QPoint(window->PanelMainCilent->width(), 0));
    // Below the preset move-to panel when it is shown over the picture.
    if (PanelPresetMoveTo != nullptr && PanelPresetMoveTo->isVisible())
        topRight.setY(topRight.y() + PanelPresetMoveTo->height());
    // The height is one button height per text, e.g. 3 texts with a 20 px button give a 60 px
    // panel.
    PanelAscendSelect->setGeometry(topRight.x() - width, topRight.y(), width, entryHeight * static_cast<int>(texts.size()));
    PanelAscendSelect->raise();
    PanelAscendSelect->show();
}

void TMainForm::OpenFileFromDialog()
{
    // While a busy guard is held, the command is dropped, not queued.
    if (!BusyGuard::IsBusy())
        ToolButtonGDSFileOpenClick();
}

void TMainForm::OpenRecentFile(int index)
{
    if (!BusyGuard::IsBusy())
        RecentFileMenuItemClick(index);
}

// Writes color and brush only when it returns true, i.e. when the compare search window exists and
// has highlighting on.
bool TMainForm::CompareHighlight(TColor& color, TBrushStyle& brush)
{
    const TCompareItemSearchForm* dialog = CompareItemSearchForm;
    if (dialog == nullptr || !dialog->HighlightEnabled())
        return false;
    color = dialog->HighlightPenColor();
    brush = dialog->HighlightBrushStyle();
    return true;
}
