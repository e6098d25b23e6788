// The layer list of the main window and the choice of technology file: deriving roles and orders
// from the layer table, the list's boxes and swatch, and the technology-file commands.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "common/Numbers.h"
#include "layoutdb/ViaCells.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/OwnedMessageBox.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/FolderFiles.h"
#include "mainwindow/LayerDerivation.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/LayerSetting.h"
#include "mainwindow/LoadFile.h"
#include "mainwindow/RecentFiles.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

void TMainForm::SetLayers()
{
    DeriveWireRoles(*this);
    if (const QString unbalanced = UnbalancedWireRoles(*this); !unbalanced.isEmpty())
        ShowWireSettingWrong(unbalanced);
    DeriveProcessOrder(*this);
    DeriveDisplayOrder(*this);
    FillLayerListRows(false);
    ListViewLayer->FitNameColumn();
    if (LayerSettingForm != nullptr)
        LayerSettingForm->LoadFromMainWindow();
}

void TMainForm::ShowWireSettingWrong(const QString& reason)
{
    ShowOwnedMessage(this, QMessageBox::Warning, WireSettingWrongMessage(TecFileName, reason));
}

void TMainForm::FillLayerListRows(bool zeroCompareCounts) { ListViewLayer->FillRows(zeroCompareCounts); }

void TMainForm::InitLayerListWidth()
{
    // The list's columns get their starting widths here, are widened to fit the row texts, and
    // then set the panel's width. The three compare columns only count in two-window mode. With
    // DisplayScale 1 and no wide text, one-window mode gives 32+42+30+20+20 = 144, a minimum list
    // width of 164, a panel of 176 and buttons of 102. Two-window mode adds 20+36+36, giving 236,
    // 256, 268 and 194.
    const double s = DisplayScale;
    int widths[TLayerListView::ColumnCount] = {32, 42, 30, RoundToInt32(20 * s), RoundToInt32(20 * s), 36, 36};
    const QFontMetrics metrics(ListViewLayer->font());
    for (int i = 0; i < ListViewLayer->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListViewLayer->topLevelItem(i);
        // Each text gets 14 pixels of room. Columns only grow from their starting widths, never
        // shrink below them.
        widths[0] = std::max(widths[0], metrics.horizontalAdvance(row->text(TLayerListView::NumberColumn)) + 14);
        widths[1] = std::max(widths[1], metrics.horizontalAdvance(row->text(TLayerListView::NameColumn)) + 14);
        const int slot = TLayerListView::RowSlot(row);
        // Rows with no layer slot (negative) have no compare counts to measure.
        if (!IsSingleImage && slot >= 0) {
            const TLAYER& layer = TMainFormData::Layers[static_cast<size_t>(slot)];
            widths[5] = std::max(widths[5], metrics.horizontalAdvance(QString::number(layer.Compare0)) + 14);
            widths[6] = std::max(widths[6], metrics.horizontalAdvance(QString::number(layer.Compare1)) + 14);
        }
    }
    for (int c = 0; c < TLayerListView::ColumnCount; ++c)
        ListViewLayer->setColumnWidth(c, widths[c]);
    // The fifth term is a fixed scaled allowance, not widths[4]. In two-window mode widths[4] is
    // added on top of it.
    int total = widths[0] + widths[1] + widths[2] + widths[3] + RoundToInt32(20 * s);
    if (!IsSingleImage)
        total += widths[4] + widths[5] + widths[6];
    ListViewLayer->setMinimumWidth(total + 20);
    const int panelWidth = total + 32;
    // The buttons first: their widths bound how narrow the panel may become.
    ButtonLoadTecFile->setFixedWidth(std::max(panelWidth - 74, 40));
    ComboBoxTecFiles->setFixedWidth(std::max(panelWidth - 74, 40));
    // The layouts are activated so that the new fixed widths count in the panels' size hints
    // before the panel width is set.
    PanelLeftClient->layout()->activate();
    PanelLeft->layout()->activate();
    SetMainPanelWidth(PanelLeft, panelWidth);
}

void TMainForm::ListViewLayerSelectItem()
{
    // A press with no selected row changes nothing.
    const int slot = ListViewLayer->SelectedSlot();
    if (slot < 0)
        return;
    // SolidLayer stays set until the mouse is released or the unselect timer fires. Both reset it
    // to -1.
    SolidLayer = static_cast<int16_t>(slot);
    // Pressing on the swatch shows the layer solid until the button is released.
    const QPoint at = ListViewLayer->viewport()->mapFromGlobal(QCursor::pos());
    if (ListViewLayer->columnAt(at.x()) == TLayerListView::SwatchColumn)
        RedrawLayoutWindows();
}

void TMainForm::ListViewLayerMouseUp(Qt::MouseButton button, int x)
{
    // This is reset first, so the redraw below no longer shows the pressed layer solid.
    SolidLayer = -1;
    const int slot = ListViewLayer->SelectedSlot();
    // Only a left release on a selected row toggles boxes.
    if (button != Qt::LeftButton || slot < 0)
        return;
    TLAYER& layer = TMainFormData::Layers[static_cast<size_t>(slot)];
    const int column = ListViewLayer->columnAt(x);
    if (column == TLayerListView::VisibleColumn) {
        layer.Visible = !layer.Visible;
        if (LayerSettingForm != nullptr)
            LayerSettingForm->TempLayers()[static_cast<size_t>(slot)].Visible = layer.Visible;
    }
    else if (column == TLayerListView::CompareColumn)
        layer.CompareEnable = !layer.CompareEnable;
    RedrawLayoutWindows();
    ListViewLayer->viewport()->update();
    // While the polygon-data tool is on, the row stays: the tool works on the selected layer.
    if (ToolIsOn(TTool::PolygonData))
        return;
    // A click on a box lets the row go at once; one on the name keeps it for a double-click.
    if (x >= ListViewLayer->header()->sectionViewportPosition(TLayerListView::VisibleColumn)) {
        TimerListViewUnSelect->stop();
        ListViewLayer->clearSelection();
    } else {
        // The timer clears the selection later unless a double-click comes first.
        TimerListViewUnSelect->start();
    }
}

void TMainForm::TimerListViewUnSelectTimer()
{
    // The timer stops itself, so each start gives a single unselect.
    TimerListViewUnSelect->stop();
    SolidLayer = -1;
    ListViewLayer->clearSelection();
}

void TMainForm::LoadTechnologyFile(const QString& fileName) { LoadFileForm->LoadTechnologyFile(fileName); }

// ActiveDataIndex is clamped to 0 or 1, so an out-of-range value still names a loaded data set.
void TMainForm::SearchViaHole() { ::SearchViaHole(GDS2Stream[static_cast<size_t>(std::clamp(ActiveDataIndex, 0, 1))], WireRolesOf(*this)); }

void TMainForm::AfterTechnologyFileLoad()
{
    // This is the caption first, then the layer roles and orders from the new table, then the via
    // search, which uses the roles just derived.
    ShowTechnologyFileInUse();
    SetLayers();
    SearchViaHole();
}

void TMainForm::ShowTechnologyFileInUse()
{
    // The caption names both data files and the technology file.
    setWindowTitle(TechnologyCaption());
    // The folder is listed again: a file saved into it since is one to choose.
    if (!TecFileDir.isEmpty())
        FillTecFileCombo();
}

void TMainForm::SetLayerSettingTecFileDir(const QString& folder)
{
    if (LayerSettingForm != nullptr)
        LayerSettingForm->TecFileDir = folder;
}

QString TMainForm::ChooseTechnologyFile(const QString& startFolder)
{
    // When this hook is set it replaces the file dialog. An empty result means nothing was chosen.
    if (TechnologyFileChooser)
        return TechnologyFileChooser(startFolder);
    return QFileDialog::getOpenFileName(this, QString(), startFolder, QStringLiteral("technology file (*.tec)"));
}

void TMainForm::Action_LoadTechnologyFileExecute()
{
    if (BusyGuard::IsBusy())
        return;
    // The dialog starts in the active data set's folder. The layer-setting window then looks in
    // the chosen file's folder.
    const QString file = ChooseTechnologyFile(DataFileDir[static_cast<size_t>(std::clamp(ActiveDataIndex, 0, 1))]);
    if (file.isEmpty())
        return;
    LoadTechnologyFile(file);
    RecordRecentTecFile(*this);
    SetLayerSettingTecFileDir(QFileInfo(file).absolutePath());
    AfterTechnologyFileLoad();
    RedrawLayoutWindows();
}

void TMainForm::Action_DefaultTecFileFolderExecute()
{
    if (BusyGuard::IsBusy())
        return;
    // The dialog starts in the default technology folder, or the active data set's folder before
    // one is chosen. The chosen file's folder becomes the default, and the button gives way to the
    // folder's file list.
    const QString file =
        ChooseTechnologyFile(TecFileDir.isEmpty() ? DataFileDir[static_cast<size_t>(std::clamp(ActiveDataIndex, 0, 1))] : TecFileDir);
    if (file.isEmpty())
        return;
    LoadTechnologyFile(file);
    TecFileDir = QFileInfo(file).absolutePath();
    AfterTechnologyFileLoad();
    LoadDefaultTecFilelist();
}

void TMainForm::ComboBoxTecFilesSelect()
{
    if (BusyGuard::IsBusy() || ComboBoxTecFiles->currentText().isEmpty())
        return;
    try {
        // The path is the default folder plus the entry's name. An empty entry, as after the list
        // is refilled without a match, is ignored above.
        LoadTechnologyFile(TecFileDir + QLatin1Char('/') + ComboBoxTecFiles->currentText());
    } catch (...) {
        // A file that fails to load leaves the combo naming the file still in use, as the caption does.
        FillTecFileCombo();
        throw;
    }
    RecordRecentTecFile(*this);
    AfterTechnologyFileLoad();
    RedrawLayoutWindows();
}

void TMainForm::Action_InitializeLayerSettingExecute()
{
    if (BusyGuard::IsBusy())
        return;
    // The file in use is read again from disk, which replaces the current layer settings. With no
    // file, the roles and orders are only derived again.
    if (!TecFileName.isEmpty())
        LoadTechnologyFile(TecFileName);
    SetLayers();
    SearchViaHole();
    RedrawLayoutWindows();
}

void TMainForm::LoadDefaultTecFilelist()
{
    // Until a default folder is chosen, the load button stays in place of the list.
    if (TecFileDir.isEmpty())
        return;
    ButtonLoadTecFile->hide();
    ComboBoxTecFiles->show();
    SetLayerSettingTecFileDir(TecFileDir);
    FillTecFileCombo();
}

void TMainForm::FillTecFileCombo()
{
    QStringList names;
    GetFileListInFolder(TecFileDir, names);
    ComboBoxTecFiles->clear();
    for (const QString& name : names) {
        if (IsTechnologyFileName(name))
            ComboBoxTecFiles->addItem(name);
    }
    // Every entry shows without scrolling. At least one row is kept so an empty list still opens.
    ComboBoxTecFiles->setMaxVisibleItems(std::max(ComboBoxTecFiles->count(), 1));
    // The entry of the technology file in use; none when that file lies elsewhere.
    const QFileInfo inUse(TecFileName);
    // The folder of the file in use is compared with the default folder after both are cleaned to
    // absolute paths. findText gives -1 when the name is not listed.
    const bool inFolder = !TecFileName.isEmpty()
                          && QDir::cleanPath(inUse.absolutePath()) == QDir::cleanPath(QFileInfo(TecFileDir).absoluteFilePath());
    ComboBoxTecFiles->setCurrentIndex(inFolder ? ComboBoxTecFiles->findText(inUse.fileName()) : -1);
}

void TMainForm::SetAllLayersVisible(bool visible)
{
    for (TLAYER& layer : TMainFormData::Layers)
        layer.Visible = visible;
    ListViewLayer->viewport()->update();
    if (LayerSettingForm != nullptr) {
        // The layer-setting window's working copy follows, and is repainted only when shown.
        for (TLAYER& layer : LayerSettingForm->TempLayers())
            layer.Visible = visible;
        if (LayerSettingForm->isVisible())
            LayerSettingForm->RepaintLists();
    }
    RedrawLayoutWindows();
}

void TMainForm::Action_AllLayerVisibleExecute() { SetAllLayersVisible(true); }

void TMainForm::Action_AllLayerNotVisibleExecute() { SetAllLayersVisible(false); }

void TMainForm::SpeedButtonLayerListVisibleClick()
{
    ToggleSidePanelFold(PanelLeft);
    // The arrow is set from the panel's new fold state.
    SpeedButtonLayersListisible->setIcon(
        style()->standardIcon(IsSidePanelFolded(PanelLeft) ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
    RedrawLayoutWindows();
}

void TMainForm::MainMenu_LayerClick()
{
    // The hide item is checked when the list's client panel is hidden within the left panel,
    // whether or not the window is shown.
    Action_HideLayerList->setChecked(!PanelLeftClient->isVisibleTo(PanelLeft));
    // Initializing reloads the technology file in use, so it is offered only when one is named.
    Action_InitializeLayerSetting->setEnabled(!TecFileName.isEmpty());
    PopupMenu_LayerListPopup();
}

void TMainForm::PopupMenu_LayerListPopup()
{
    // The compare items, shared with the Layer menu, work in two-window mode only.
    for (QAction* item : {Action_AllLayerCompare, Action_AllLayerNotCompare})
        item->setEnabled(!IsSingleImage);
}
