// The main window's start-up, exit, colours and what it does for the layout windows.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "common/Numbers.h"
#include "layoutdb/StructurePasses.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/OwnedMessageBox.h"
#include "mainwindow/About.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/FileErrorMessage.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/LayerSetting.h"
#include "mainwindow/LoadFile.h"
#include "mainwindow/SettingRanges.h"
#include "mainwindow/ShortcutKeyTables.h"
#include "mainwindow/StructureListView.h"
#include "mainwindow/ToolIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

QString FileNameWithoutFolder(const QString& fileName) { return QFileInfo(fileName).fileName(); }

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent),
      StartDetachedProcess([](const QString& program, const QStringList& arguments) { return QProcess::startDetached(program, arguments); })
{
    BuildPanels();
    BuildMenus();
    BuildToolbars();
    ConnectCompareButtons();
    // FormCreate runs after the panels are built because ShowSnapGrid writes into the snap-grid
    // field, and it creates the timers that InitApplication later stops and sets.
    FormCreate();
    BuildMoveToControls();
    BuildPlacementAndResizeWatch();
}

TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::FormCreate()
{
    // A hidden memo without wrapping, so each text line stays whole.
    PolygonDataMemo = new QPlainTextEdit(this);
    PolygonDataMemo->hide();
    PolygonDataMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SnapGrid = 0.25;
    ShowSnapGrid();
    HighResiLayerIndex = 0;
    PolyLayerIndex.fill(0);
    MetalLayerIndex.fill(0);
    ViaLayerIndex.fill(0);
    TimerBlink = new QTimer(this);
    TimerBlink->setInterval(500);
    TimerGetKeyState = new QTimer(this);
    TimerGetKeyState->setInterval(10);
    // Single-shot; InitApplication gives it the double-click interval plus 10 ms, so it fires only
    // after a second click of a double-click would have come.
    TimerListViewUnSelect = new QTimer(this);
    TimerListViewUnSelect->setSingleShot(true);
    connect(TimerListViewUnSelect, &QTimer::timeout, this, &TMainForm::TimerListViewUnSelectTimer);
    InstallKeyPreview();
    // The snap-grid box is 100 pixels wide at 96 dots per inch.
    DisplayScale = static_cast<float>(logicalDpiX()) / 96.0f;
    raise();
}

void TMainForm::FormDestroy()
{
    // The guard makes a repeated call do nothing.
    if (Destroyed_)
        return;
    Destroyed_ = true;
    TimerBlink->stop();
    // Nothing to write before the settings were read.
    if (IniFileName.isEmpty())
        return;
    // The widgets' state and the shortcut table are put into the data before it is saved, or the
    // file would hold stale values.
    CollectWindowSettings();
    EncodeShortcurKey(*this);
    // A failed save is shown, not thrown, so no exception leaves the destructor.
    try {
        SaveIniFile(*this, WindowSettings, SettingsFilePath());
    } catch (const std::exception& error) {
        ShowOwnedMessage(this, QMessageBox::Warning, QString::fromStdString(error.what()));
    }
}

QString TMainForm::SettingsFilePath() const { return ApplicationDir + QLatin1Char('/') + IniFileName; }

// Takes the running program's path and arguments; the other overload lets a caller pass its own.
void TMainForm::InitApplication() { InitApplication(QCoreApplication::applicationFilePath(), QCoreApplication::arguments()); }

void TMainForm::InitApplication(const QString& executablePath, const QStringList& arguments)
{
    // Every start is in single-window mode with no file open.
    ActiveDataIndex = 0;
    ActiveImageIndex = 0;
    DataFileName = {};
    TecFileName.clear();
    IsSingleImage = true;
    MultiImageVertical = true;
    MoveFocusEnable = true;
    FocusListIndex = 0;
    MoveToVisible = false;
    DrawTraceWireAfterBoolean = false;
    CompareBooleanMode = 0;
    BitmapPixelFormat = QImage::Format_RGB32;
    SolidLayer = -1;
    TimerBlink->stop();
    TimerListViewUnSelect->setInterval(QApplication::doubleClickInterval() + 10);
    DisplayScale = static_cast<float>(logicalDpiX()) / 96.0f;

    // The three layout windows; the third is the bird's-eye window of data set 0.
    for (int i = 0; i < 3; ++i) {
        // Windows 0 and 1 go into the two image panels. Window 2 floats, owned by the main window
        // and hidden. Only window 1 shows data set 1.
        QWidget* holder = i == 0 ? PanelCADImage0 : i == 1 ? PanelCADImage1 : nullptr;
        auto* window = new TCADImageForm(*this, i, holder != nullptr ? holder : this);
        window->DataIndex = i == 1 ? 1 : 0;
        window->MaxStringWidth = 0;
        if (holder != nullptr) {
            // Windows 0 and 1 take the room the main window leaves them: a minimum of their own
            // would widen the main window past its size (two windows and both lists do not fit
            // in 1024 pixels at 320 each).
            holder->layout()->addWidget(window);
        } else {
            window->setMinimumSize(SettingRange::ThumbnailSize.Min, SettingRange::ThumbnailSize.Min);
            window->setWindowFlag(Qt::Window);
            SetWindowOwner(window, this);
            window->resize(480, 500);
            window->hide();
        }
        CADImages[static_cast<size_t>(i)] = window;
    }
    for (TCADImageForm* window : CADImages)
        window->CanvasClear();
    // The pictures' sizes decide the welcome text, where the preset panel stands and when a
    // resized window is drawn again.
    CADImages[0]->PanelMainCilent->installEventFilter(this);
    CADImages[1]->PanelMainCilent->installEventFilter(this);
    BuildToolPanels();
    BuildPolygonDataPanel();

    // The structure lists, the second one below the first.
    for (int i = 0; i < 2; ++i) {
        auto* list = new TStructureListView(i, PanelMainRightClientClient);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            PopupMenu_StructureListPopup();
            PopupMenu_StructureList->popup(list->viewport()->mapToGlobal(at));
        });
        connect(list, &TStructureListView::MouseMoved, this, [this, i] { FocusListIndex = i; });
        connect(list, &QTreeWidget::itemClicked, this, [this, i] { StructureListViewClick(i); });
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, i] { StructureListViewSelectItem(i); });
        connect(list->header(), &QHeaderView::sectionClicked, this, [this, i](int column) { StructureListViewColumnClick(i, column); });
        PanelMainRightClientClient->addWidget(list);
        StructureLists[static_cast<size_t>(i)] = list;
    }
    // The second picture panel and the second list stay hidden in single-window mode.
    PanelCADImage1->hide();
    StructureLists[1]->hide();

    // The layer table gets its start values before SetLayers fills the layer list from it.
    SetStartupLayerValues(TMainFormData::Layers);
    ProcessOrder.fill(0);
    SolidLayer = -1;

    // Only above 96 dots per inch: at scale 1.5 the panels become 210 and 300 pixels wide.
    if (DisplayScale > 1.0f) {
        StatusBarPanels[0]->setFixedWidth(RoundToInt32(140.0 * DisplayScale));
        StatusBarPanels[1]->setFixedWidth(RoundToInt32(200.0 * DisplayScale));
    }
    EditSnapgrid->setMinimumWidth(50);
    // Wide enough for the first four columns plus 20 pixels.
    ListViewLayer->setMinimumWidth(ListViewLayer->columnWidth(0) + ListViewLayer->columnWidth(1) + ListViewLayer->columnWidth(2)
                                   + ListViewLayer->columnWidth(3) + 20);
    SetLayers();

    TraceLimitAreaCount = 200;
    TraceLimitDistance = 2000;
    RecentFiles = {};
    RecentTecFiles = {};
    RecentFilesOfThisRun = 0;
    DisplaySkipStrings = {};
    // Order matters. SettingsFilePath needs ApplicationDir and IniFileName. Default shortcuts come
    // before the file so the file overrides them, and the file's shortcuts are decoded only after
    // it is read. Once IniFileName is set, FormDestroy writes the settings back.
    ApplicationDir = ApplicationDirOf(executablePath);
    InitializeShortcurKey(*this);
    IniFileName = IniFileNameOf(executablePath);
    LoadIniFile(*this, WindowSettings, SettingsFilePath(), false);
    DecodeShortcurKey(*this);
    ApplyWindowSettings();

    // Never smaller than a size the settings file takes back.
    setMinimumSize(SettingRange::MainFormSize.Min, SettingRange::MainFormSize.Min);
    // The size read from the settings; the position it ends up with is recorded.
    resize(MainFormWidth, MainFormHeight);
    MainFormLeft = x();
    MainFormTop = y();
    CADImages[2]->resize(ThumbnailWidth, ThumbnailHeight);
    CADImages[0]->ShowFixRulerPanels(DisplayFixRuler);
    CADImages[1]->ShowFixRulerPanels(DisplayFixRuler);

    ToolButtonDrawGrid->setChecked(IsDrawGrid);
    ToolButtonShowText->setChecked(TextVisible);
    ToolButtonHatchEnable->setChecked(HatchEnable);
    ToolButtonSnapCursor->setChecked(SnapCursorToShape);
    ToolButtonDrawSrefInside->setChecked(DisplayHierarchy != 0);
    // The icon follows the depth, so the button shows the depth loaded from the settings.
    ToolButtonDrawSrefInside->setIcon(ToolIcon(TToolIcon::SrefInside, DisplayHierarchy));
    UpdateShortcutTexts();

    LoadDefaultTecFilelist();
    SetBkColor();
    SetCaptions();

    // The window is laid out before a file from the command line is drawn into it. Drops are
    // taken from here on even when that file fails to open.
    show();
    setAcceptDrops(true);
    OpenCommandLine(arguments);
}

void TMainForm::SetCaptions()
{
    QString productName;
    // The texts come from the program's version information. VersionString keeps the trimmed
    // version for the About window and the loading window.
    GetVersionInfo(9, productName);
    productName = productName.trimmed();
    GetVersionInfo(10, VersionString);
    VersionString = VersionString.trimmed();
    QString copyright;
    GetVersionInfo(5, copyright);
    setWindowTitle(productName);
    for (TCADImageForm* window : CADImages)
        window->setWindowTitle(productName);
    if (AboutForm != nullptr) {
        AboutForm->setWindowTitle(productName);
        AboutForm->LabelVersion->setText(QStringLiteral("Version: ") + VersionString);
        AboutForm->LabelCopyright->setText(copyright.trimmed());
    }
    if (FileErrorMessageForm != nullptr)
        FileErrorMessageForm->setWindowTitle(productName);
    if (LoadFileForm != nullptr)
        LoadFileForm->Label3->setText(QStringLiteral("Ver") + VersionString);
}

void TMainForm::SetBkColor()
{
    if (IsBkColorBlack)
        SetColorsBkBlack(*this);
    else
        SetColorsBkWhite(*this);
    // A new background changes the layer list's swatches and the setup dialog's, so both are drawn
    // again.
    ListViewLayer->viewport()->update();
    if (LayerSettingForm != nullptr) {
        LayerSettingForm->SetColorAndStyleInit();
        LayerSettingForm->RepaintLists();
    }
    // Windows that show nothing are cleared to the new background; windows that show a structure
    // are drawn again in RedrawLayoutWindows.
    for (TCADImageForm* window : CADImages) {
        if (window != nullptr && window->StructureIndex < 0)
            window->CanvasClear();
    }
    WriteWelcomeText();
    RedrawLayoutWindows();
}

void TMainForm::RedrawLayoutWindows()
{
    for (TCADImageForm* window : CADImages) {
        if (window != nullptr && window->StructureIndex >= 0)
            window->DrawStructure(window->StructureIndex);
    }
}

void TMainForm::ClearLayoutWindow(int index)
{
    TCADImageForm* window = CADImages[static_cast<size_t>(index)];
    // A StructureIndex of -1 marks a window as empty. The snapshot button follows window 0's
    // state.
    window->StructureIndex = -1;
    window->CanvasClear();
    EnableSnapShotButton();
}

void TMainForm::SetMaxStringWidth(int dataIndex, int32_t maxStringWidth)
{
    for (TCADImageForm* window : CADImages) {
        // Every window of that data set is set, including the bird's-eye window, whose DataIndex
        // is 0.
        if (window != nullptr && window->DataIndex == dataIndex)
            window->MaxStringWidth = maxStringWidth;
    }
}

void TMainForm::MeasureTextsInDisplayFont()
{
    for (int i = 0; i < 2; ++i) {
        // Only data sets 0 and 1 are measured; an empty one is skipped and its windows keep their
        // width.
        if (GDS2Stream[static_cast<size_t>(i)].Structures.empty())
            continue;
        SetMaxStringWidth(i, CalcStructureFontSize(GDS2Stream[static_cast<size_t>(i)], DisplayFontName, DisplayFontSize));
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A file being read still uses the data sets; the window closes once it is done.
    if (BusyGuard::IsBusy()) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends the application's event loop, not only this window, so the floating windows go with it.
    QCoreApplication::quit();
}

TCADImageForm* TMainForm::CADImageForm(int index)
{
    // Any index outside 0..2 gives nullptr.
    return index >= 0 && index < 3 ? CADImages[static_cast<size_t>(index)] : nullptr;
}

int TMainForm::StructureListRowCount(int dataIndex)
{
    // 0 for an index outside 0..1 or a list not yet built.
    return dataIndex >= 0 && dataIndex < 2 && StructureLists[static_cast<size_t>(dataIndex)] != nullptr
               ? StructureLists[static_cast<size_t>(dataIndex)]->RowCount()
               : 0;
}

void TMainForm::SetStatusText(int panel, const QString& text)
{
    // A panel outside 0..2 is ignored.
    if (panel >= 0 && panel < 3)
        StatusBarPanels[static_cast<size_t>(panel)]->setText(text);
}

// False while another application has the focus.
bool TMainForm::IsApplicationActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }
