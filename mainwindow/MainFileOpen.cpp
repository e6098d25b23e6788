// Opening layout files: the open dialog, dropped files, the recent-file menu, the command line
// and the second process, all through the data-slot rule, and the open itself.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "common/FileNameText.h"
#include "common/SystemMemory.h"
#include "layoutdb/PostLoad.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/OwnedMessageBox.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/DataSlotRule.h"
#include "mainwindow/DroppedFiles.h"
#include "mainwindow/FolderFiles.h"
#include "mainwindow/GDSMemo.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/LoadFile.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/SelectWindow.h"
#include "mainwindow/StructureListView.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

#include <stdexcept>

namespace {

// Ends an open the same way whether it finished, failed or threw. A file that was not read
// leaves its data set free, so that the window stays open to the next file instead of sending
// it to a second process; a refused file is named with the reason once the loading window is gone.
class TOpenCleanup {
public:
    TOpenCleanup(TMainForm& form, size_t slot) : Form(form), Slot(slot)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (LoadFileForm != nullptr) {
            PlaceInWorkArea(LoadFileForm, CentredOn(form, WindowFrameSize(LoadFileForm)));
            LoadFileForm->show();
            LoadFileForm->raise();
        }
    }
    ~TOpenCleanup()
    {
        if (LoadFileForm != nullptr)
            LoadFileForm->close();
        QApplication::restoreOverrideCursor();
        Form.MoveFocusEnable = true;
        if (!FileRead) {
            Form.DataFileName[Slot].clear();
            // A caption that named the replaced file would name data that is gone.
            if (Form.windowTitle().startsWith(QStringLiteral("GDS II: [")))
                Form.ShowTechnologyFileInUse();
        }
        if (!WhyRefused.isEmpty())
            ShowOwnedMessage(&Form, QMessageBox::Warning, WhyRefused);
    }
    TOpenCleanup(const TOpenCleanup&) = delete;
    TOpenCleanup& operator=(const TOpenCleanup&) = delete;

    bool FileRead = false;
    QString WhyRefused;

private:
    TMainForm& Form;
    size_t Slot;
};

QString FolderWithSeparator(const QString& fileName) { return QFileInfo(fileName).absolutePath() + QLatin1Char('/'); }

}  // namespace

void TMainForm::ToolButtonGDSFileOpenClick()
{
    if (BusyGuard::IsBusy())
        return;
    MoveFocusEnable = false;
    const QString file = QFileDialog::getOpenFileName(this, QString(), DataFileDir[0],
                                                      QStringLiteral("GDSII file (*.gds *.str);;All file (*)"));
    if (file.isEmpty()) {
        MoveFocusEnable = true;
        return;
    }
    OpenDataFile(file);
}

void TMainForm::OpenDataFile(const QString& fileName, const std::optional<QString>& tecFileName)
{
    if (BusyGuard::IsBusy())
        return;
    // Every way of opening comes here: from here on the files are named whatever the current
    // folder, in the recent lists, the settings file and a second process alike.
    const QString F = AbsoluteFilePath(fileName);
    std::optional<QString> tecFile;
    if (tecFileName)
        tecFile = AbsoluteFilePath(*tecFileName);
    switch (ChooseDataSlot(DataFileName, IsSingleImage)) {
    case TDataSlotChoice::OpenIntoSlot0:
        ActiveDataIndex = 0;
        ActiveImageIndex = 0;
        DataFileName[0] = F;
        if (tecFile) {
            MoveFocusEnable = false;
            TecFileName = *tecFile;
        }
        GDSFileOpen(tecFile.has_value());
        break;
    case TDataSlotChoice::StartSecondProcess:
        MoveFocusEnable = true;
        StartSecondProcess(tecFile ? QStringList{F, *tecFile} : QStringList{F});
        break;
    case TDataSlotChoice::OpenIntoSlot1:
        ActiveDataIndex = 1;
        ActiveImageIndex = 1;
        DataFileName[1] = F;
        if (tecFile)
            MoveFocusEnable = false;
        GDSFileOpen();
        break;
    case TDataSlotChoice::AskWhichWindow:
        SelectWindowForm->FileName = F;
        SelectWindowForm->ShowAt(QCursor::pos());
        break;
    }
}

void TMainForm::StartSecondProcess(const QStringList& arguments)
{
    if (!StartDetachedProcess(QCoreApplication::applicationFilePath(), arguments))
        throw std::runtime_error(QStringLiteral("Cannot start %1").arg(QCoreApplication::applicationFilePath()).toStdString());
}

void TMainForm::ReplaceDataSet(int slot, const QString& fileName)
{
    if (BusyGuard::IsBusy() || slot < 0 || slot > 1)
        return;
    ActiveDataIndex = slot;
    ActiveImageIndex = slot;
    DataFileName[static_cast<size_t>(slot)] = fileName;
    GDSFileOpen();
}

void TMainForm::RecentFileMenuItemClick(int index)
{
    if (index < 0 || index >= RecentFileCount)
        return;
    const QString file = RecentFiles[static_cast<size_t>(index)];
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    OpenDataFile(file, RecentTecFiles[static_cast<size_t>(index)]);
}

void TMainForm::MainMenu_FileClick()
{
    MainMenu_RecentFiles->clear();
    MainMenu_RecentFiles->setEnabled(false);
    const QFontMetrics metrics(font());
    for (int i = 0; i < RecentFileCount; ++i) {
        const QString& file = RecentFiles[static_cast<size_t>(i)];
        if (file.isEmpty())
            continue;
        MainMenu_RecentFiles->setEnabled(true);
        QAction* item = RecentFilesMenuItem[static_cast<size_t>(i)];
        item->setText(RecentFileMenuCaption(file, [&](const QString& text) { return metrics.horizontalAdvance(text); }));
        MainMenu_RecentFiles->addAction(item);
    }
    MenuItemFollowsButton(TCommand::SnapShot, ToolButtonSnapShot);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void TMainForm::dropEvent(QDropEvent* event)
{
    const QString file = FirstDroppedLocalFile(event);
    if (!file.isEmpty())
        DropFile(file);
}

void TMainForm::DropFile(const QString& fileName)
{
    if (BusyGuard::IsBusy())
        return;
    MoveFocusEnable = false;
    if (HasLayoutFileExtension(fileName)) {
        OpenDataFile(fileName);
        MoveFocusEnable = true;
        return;
    }
    if (IsTechnologyFileName(fileName)) {
        LoadTechnologyFile(fileName);
        AfterTechnologyFileLoad();
        // The active data set's folder; before any layout is open, the dropped file's own.
        const QString& dataFolder = DataFileDir[static_cast<size_t>(std::clamp(ActiveDataIndex, 0, 1))];
        SetLayerSettingTecFileDir(dataFolder.isEmpty() ? QFileInfo(fileName).absolutePath() : dataFolder);
    }
    if (fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) && GDSMemoForm != nullptr) {
        ToolButtonMemo->setChecked(true);
        ToolButtonMemoClick();
        GDSMemoForm->LoadMemoFromCsv(fileName);
    }
    MoveFocusEnable = true;
}

void TMainForm::OpenCommandLine(const QStringList& arguments)
{
    if (arguments.size() < 2 || !HasLayoutFileExtension(arguments[1]))
        return;
    std::optional<QString> tecFile;
    if (arguments.size() >= 3 && arguments[2].contains(QStringLiteral(".tec")))
        tecFile = arguments[2];
    OpenDataFile(arguments[1], tecFile);
}

QString TMainForm::TechnologyCaption() const
{
    QString files = FileNameWithoutFolder(DataFileName[0]);
    if (!DataFileName[1].isEmpty())
        files += QStringLiteral(", ") + FileNameWithoutFolder(DataFileName[1]);
    return QStringLiteral("GDS II: [") + files + QStringLiteral("], Technology: [") + FileNameWithoutFolder(TecFileName)
           + QStringLiteral("]");
}

void TMainForm::GDSFileOpen(bool tecFileGiven)
{
    const int s = std::clamp(ActiveDataIndex, 0, 1);
    const auto slot = static_cast<size_t>(s);
    bool loaded = false;
    {
        // Nothing may open, drop or select while the read lets the message loop run.
        BusyGuard busy;
        TOpenCleanup cleanup(*this, slot);
        ClearLayoutWindow(s);
        // The bird's-eye window shows data set 0.
        if (s == 0)
            ClearLayoutWindow(2);
        // The replaced data set goes back to the system before the file is read.
        ReturnReleasedMemory([this, slot] {
            StructureLists[slot]->clear();
            GDS2Stream[slot].StructureCount = 0;
            GDS2Stream[slot].Structures = {};
            GDS2Stream[slot].DevidedStructuresByLayer = {};
        });

        cleanup.FileRead = LoadFileForm->LoadGDSDataFromFile(DataFileName[slot], &cleanup.WhyRefused);
        if (!cleanup.FileRead)
            return;
        setWindowTitle(QStringLiteral("GDS II: [") + FileNameWithoutFolder(DataFileName[slot]) + QStringLiteral("]"));

        TPostLoadTimes times;
        SetMaxStringWidth(s, RunPostLoadPasses(GDS2Stream[slot], ElementCountLimitToMakeAddressIndex, DisplayFontName, DisplayFontSize, &times));
        SetStatusText(2, QStringLiteral("Read: %1mSec").arg(static_cast<qint64>(times.CountIndexTextMs)));
        GDS2Stream[slot].UnitFactor = 1e6 * GDS2Stream[slot].GDSHeader.UnitSecond;
        QApplication::processEvents();

        TStructureListView* list = StructureLists[slot];
        list->FillRows(GDS2Stream[slot]);
        ListViewSort = -3;
        list->SortRows(ListViewSort);
        ListViewSort = -4;
        list->SortRows(ListViewSort);
        list->FitColumnsToRows();

        DataFileDir[slot] = FolderWithSeparator(DataFileName[slot]);
        const QString givenTecFile = TecFileName;
        RecordRecentFile(*this, DataFileName[slot]);
        // The file named with the layout is the one the user asked for, also when an earlier run
        // recorded the layout with another technology file or with none.
        if (tecFileGiven)
            TecFileName = givenTecFile;
        if (s == 0)
            LoadTechnologyFileOnOpen();
        SetLayers();
        RecordRecentTecFile(*this);
        SearchViaHole();
        ShowTechnologyFileInUse();
        InitLayerListWidth();
        MoveFocusEnable = true;

        if (list->RowCount() > 0) {
            list->setCurrentItem(list->Row(0));
            list->Row(0)->setSelected(true);
        }
        ActiveImageIndex = s;
        CADImages[slot]->ViewInPlaceHierarchy = 0;
        loaded = true;
    }
    if (!loaded)
        return;
    if (StructureLists[slot]->RowCount() == 0) {
        // Nothing can be drawn: the window stays empty and the user is told why.
        const QString kind = GDS2Stream[slot].StructureCount > 0 ? QStringLiteral("named structure") : QStringLiteral("structure");
        ShowOwnedMessage(this, QMessageBox::Information, FileNameWithoutFolder(DataFileName[slot]) + QStringLiteral(" holds no ") + kind + u'.');
        return;
    }
    SelectAndDrawStructure();
}

void TMainForm::LoadTechnologyFileOnOpen()
{
    if (TecFileName.isEmpty()) {
        const QString sole = SoleTechnologyFileInFolder(DataFileDir[0]);
        if (sole.isEmpty())
            return;
        LoadTechnologyFile(sole);
        SetLayerSettingTecFileDir(DataFileDir[0]);
        RecordRecentTecFile(*this);
    } else if (QFileInfo(TecFileName).isFile()) {
        LoadTechnologyFile(TecFileName);
        RecordRecentTecFile(*this);
    }
}
