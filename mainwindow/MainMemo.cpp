// The main window's side of the memos: the lists the memo window and the structure list show,
// the memo window's showing, the CSV file dialog and the move of layout window 0 to a point.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "layoutwindow/CADImageForm.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/GDSMemo.h"
#include "mainwindow/GDSMemoList.h"
#include "mainwindow/MoveToPoint.h"
#include "mainwindow/StructureListView.h"

#include <QFileDialog>
#include <QToolButton>

// Only stream 0 is counted; the memo functions below work on data 0 alone.
int32_t TMainForm::Structure0Count() const { return static_cast<int32_t>(GDS2Stream[0].Structures.size()); }

QString TMainForm::Structure0Name(int32_t index) const
{
    // An index outside 0 to Structure0Count()-1 gives an empty name.
    return index >= 0 && index < Structure0Count() ? GDS2Stream[0].Structures[static_cast<size_t>(index)].StructureName : QString();
}

void TMainForm::MakeGDSMemoList()
{
    // Gathers the names of stream-0 structures that the memos refer to, reading names through
    // Structure0Name.
    const QSet<QString> names = MemoStructureNames(GDSMemo, Structure0Count(), [this](int32_t i) { return Structure0Name(i); });
    if (TStructureListView* list = StructureLists[0]) {
        for (int i = 0; i < list->RowCount(); ++i) {
            QTreeWidgetItem* row = list->Row(i);
            const QString mark = names.contains(row->text(TStructureListView::NameColumn)) ? QStringLiteral("M") : QString();
            // A row's mark is written only when it differs, so unchanged rows keep their item
            // untouched.
            if (row->text(TStructureListView::MarkColumn) != mark)
                row->setText(TStructureListView::MarkColumn, mark);
        }
    }
    if (GDSMemoForm != nullptr)
        GDSMemoForm->FillList();
}

void TMainForm::SelectGDSMemoRow(int memoIndex)
{
    if (GDSMemoForm != nullptr)
        GDSMemoForm->SelectMemoRow(memoIndex);
}

bool TMainForm::IsGDSMemoFormVisible() { return GDSMemoForm != nullptr && GDSMemoForm->isVisible(); }

void TMainForm::SetGDSMemoFormShown(bool shown)
{
    if (GDSMemoForm == nullptr)
        return;
    if (shown) {
        MakeGDSMemoList();
        // Only a hidden window is placed, so an open memo window keeps where the user moved it.
        if (!GDSMemoForm->isVisible())
            PlaceToolWindow(GDSMemoForm, *this);
        GDSMemoForm->show();
        GDSMemoForm->raise();
    } else {
        GDSMemoForm->close();
    }
    // Layout window 0 is redrawn after both showing and closing.
    if (CADImages[0] != nullptr)
        CADImages[0]->CADImageRefresh();
}

void TMainForm::ShowGDSMemoForm() { SetGDSMemoFormShown(true); }

void TMainForm::CloseGDSMemoForm() { SetGDSMemoFormShown(false); }

void TMainForm::MoveToStructurePoint(TPoint p)
{
    TCADImageForm* window = CADImages[0];
    if (BusyGuard::IsBusy() || window == nullptr || window->StructureIndex < 0)
        return;
    // p is in structure coordinates and is turned into view coordinates through window 0's View
    // before the move.
    const TPoint view = StructureToViewPoint(window->View, p);
    window->MoveToXY(view.X, view.Y);
}

QString TMainForm::ChooseCsvFile(QWidget* parent, TFileChoice choice)
{
    // Data 1's folder is used only when data 1 is active; any other ActiveDataIndex gives data 0's
    // folder.
    const QString folder = DataFileDir[static_cast<size_t>(ActiveDataIndex == 1 ? 1 : 0)];
    // A set CsvFileChooser replaces the dialog entirely.
    if (CsvFileChooser)
        return CsvFileChooser(parent, choice, folder);
    QFileDialog dialog(parent, QString(), folder, QStringLiteral("CSV (カンマ区切り) (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setAcceptMode(choice == TFileChoice::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice == TFileChoice::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A cancel or an empty selection gives an empty string, which the callers take as no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}
