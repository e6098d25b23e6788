// The main window's side of the analysis tools: messages and the cross-section window.
#include "mainwindow/Main.h"

#include "analysis/CrossSectionForm.h"
#include "layoutwindow/OwnedMessageBox.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/StructureListView.h"

// Reports text in an information-level message box owned by the main window.
void TMainForm::ShowMessageBox(const QString& text)
{
    ShowOwnedMessage(this, QMessageBox::Information, text);
}

void TMainForm::ShowCrossSection(const TCrossSectionModel& model)
{
    // With no cross-section window the model is dropped silently.
    if (CrossSectionForm == nullptr)
        return;
    // The window is placed beside the main window only when hidden, so an open window stays where
    // it is.
    if (!CrossSectionForm->isVisible())
        PlaceToolWindow(CrossSectionForm, *this);
    CrossSectionForm->show();
    CrossSectionForm->raise();
    CrossSectionForm->SetCrossSection(model);
}

void TMainForm::CloseCrossSectionWindow()
{
    if (CrossSectionForm != nullptr)
        CrossSectionForm->hide();
}

bool TMainForm::StructureListHasSelection(int dataIndex)
{
    // True only for index 0 or 1 whose list exists, has rows and has a selected row. The && order
    // keeps the range check ahead of any array or pointer use.
    return dataIndex >= 0 && dataIndex < 2 && StructureLists[static_cast<size_t>(dataIndex)] != nullptr &&
           StructureLists[static_cast<size_t>(dataIndex)]->RowCount() > 0 && StructureLists[static_cast<size_t>(dataIndex)]->SelectedRow() != nullptr;
}
