// The main window as the program runs it: start-up with a settings file, opening files, the
// structure lists, the layer list and the technology file beside a layout.
#include "common/BusyGuard.h"
#include "common/IniFile.h"
#include "analysis/CrossSectionForm.h"
#include "layoutdb/TechnologyFile.h"
#include "layoutwindow/CADImageForm.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/LayerSetting.h"
#include "mainwindow/Main.h"
#include "mainwindow/SelectWindow.h"
#include "mainwindow/StructureListView.h"
#include "tests/support/DueTimers.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/MessageBoxCapture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

const std::vector<GdsBuilder::Point> Square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

// TOP places A and B; A holds three shapes on layer 2, B one on layer 3, TOP one on layer 1 and a
// text.
GdsBuilder ChipLayout()
{
    GdsBuilder b;
    b.Begin().Structure("A");
    for (int i = 0; i < 3; ++i)
        b.BoundaryElement(2, Square);
    b.EndStr().Structure("B").BoundaryElement(3, Square).EndStr();
    b.Structure("TOP").SrefElement("A", {0, 0}).SrefElement("B", {500, 0}).BoundaryElement(1, Square);
    b.TextElement("VDD", {50, 50}).EndStr().EndLib();
    return b;
}

// CELL00 to CELL99, CELLi with i + 1 shapes: more rows than the structure list shows at once.
GdsBuilder HundredCells()
{
    GdsBuilder layout;
    layout.Begin();
    for (int i = 0; i < 100; ++i) {
        layout.Structure(QStringLiteral("CELL%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1());
        for (int k = 0; k <= i; ++k)
            layout.BoundaryElement(1, Square);
        layout.EndStr();
    }
    layout.EndLib();
    return layout;
}

// What a menu item or a button shows of its caption: "&&" stands for "&", a single "&" marks the
// next character as the mnemonic and is not shown.
struct TShownCaption {
    QString Text;
    bool HasMnemonic;
};
TShownCaption ShownCaption(const QString& caption)
{
    QString text;
    bool mnemonic = false;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
            mnemonic = mnemonic || caption[i] != u'&';
        }
        text += caption[i];
    }
    return {text, mnemonic};
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }
    void TearDown() override { DestroyApplicationWindows(); }

    // One run of the program from its executable in the temporary folder.
    void Start(const QStringList& arguments)
    {
        CreateApplicationWindows();
        // A test never starts another instance of itself.
        MainForm->StartDetachedProcess = [this](const QString&, const QStringList& arguments) {
            Started.push_back(arguments);
            return true;
        };
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        MainForm->InitApplication(executable, QStringList{executable} + arguments);
    }
    void Restart(const QStringList& arguments = {})
    {
        DestroyApplicationWindows();
        Start(arguments);
    }
    QString Write(const QString& relativePath, const GdsBuilder& layout)
    {
        const QString path = Dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(layout.Save(path));
        return path;
    }
    QString WriteTechnology(const QString& relativePath, const std::function<void(TLayerTable&)>& edit)
    {
        auto layers = std::make_unique<TLayerTable>();
        SetStartupLayerValues(*layers);
        edit(*layers);
        const QString path = Dir.filePath(relativePath);
        SaveTechnologyFile(path, *layers);
        return path;
    }
    QString Status() const { return MainForm->StatusBarPanels[2]->text(); }
    QStringList LayerRows(int column) const
    {
        QStringList texts;
        for (int i = 0; i < MainForm->ListViewLayer->topLevelItemCount(); ++i)
            texts << MainForm->ListViewLayer->topLevelItem(i)->text(column);
        return texts;
    }
    int ShownStructure(int window) const { return MainForm->CADImages[static_cast<size_t>(window)]->StructureIndex; }
    int IndexOf(const char* name) const
    {
        const auto& structures = MainForm->GDS2Stream[0].Structures;
        for (size_t i = 0; i < structures.size(); ++i)
            if (structures[i].StructureName == QLatin1String(name))
                return static_cast<int>(i);
        return -1;
    }

    QTemporaryDir Dir;
    std::vector<QStringList> Started;  // arguments of the second processes asked for
};

}  // namespace

TEST_F(MainFormTest, CommandLineFileIsOpenedListedByElementCountAndItsLargestStructureDrawn)
{
    const QString chip = Write(QStringLiteral("chip.gds"), ChipLayout());
    Restart({chip});
    EXPECT_EQ(MainForm->DataFileName[0], chip);
    const TStructureListView* list = MainForm->StructureLists[0];
    ASSERT_EQ(list->RowCount(), 3);
    EXPECT_EQ(list->Row(0)->text(0), QStringLiteral("TOP"));
    EXPECT_EQ(list->Row(2)->text(0), QStringLiteral("B"));
    EXPECT_EQ(MainForm->ListViewSort, -4);
    EXPECT_EQ(ShownStructure(0), IndexOf("TOP"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Draw: \\d+mSec$")).match(Status()).hasMatch()) << qPrintable(Status());
    EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("GDS II: [chip.gds], Technology: []"));
    EXPECT_EQ(MainForm->RecentFiles[0], chip);
    EXPECT_EQ(MainForm->DataFileDir[0], Dir.path() + QLatin1Char('/'));
    EXPECT_EQ(LayerRows(TLayerListView::NumberColumn), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_NE(MainForm->GDS2Stream[0].UnitFactor, 0.0);

    // Picking another row draws it.
    MainForm->StructureLists[0]->clearSelection();
    MainForm->StructureLists[0]->Row(2)->setSelected(true);
    MainForm->StructureListViewClick(0);
    EXPECT_EQ(ShownStructure(0), IndexOf("B"));
}

// A valid file without a structure: the read time stays, the list keeps its columns and a
// message says that there is nothing to show.
TEST_F(MainFormTest, AFileWithoutStructuresSaysSoAndKeepsTheListColumns)
{
    GdsBuilder empty;
    empty.Begin().EndLib();
    const QString path = Write(QStringLiteral("empty.gds"), empty);
    EXPECT_EQ(MessageShownBy([&] { MainForm->OpenDataFile(path); }), QStringLiteral("empty.gds holds no structure."));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Read: \\d+mSec$")).match(Status()).hasMatch()) << qPrintable(Status());
    const TStructureListView* list = MainForm->StructureLists[0];
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(ShownStructure(0), -1);
    const QFontMetrics metrics(list->header()->font());
    for (int c : {0, 2, 3, 4})
        EXPECT_GT(list->columnWidth(c), metrics.horizontalAdvance(list->headerItem()->text(c))) << "column " << c;

    // A structure without a name gives no row either.
    GdsBuilder unnamed;
    unnamed.Begin().BgnStr().BoundaryElement(1, Square).EndStr().EndLib();
    const QString unnamedPath = Write(QStringLiteral("unnamed.gds"), unnamed);
    EXPECT_EQ(MessageShownBy([&] { MainForm->ReplaceDataSet(0, unnamedPath); }), QStringLiteral("unnamed.gds holds no named structure."));
    EXPECT_EQ(list->RowCount(), 0);
}

TEST_F(MainFormTest, SecondStartFindsTheSettingsTheFirstWrote)
{
    const QString chip = Write(QStringLiteral("chip.gds"), ChipLayout());
    MainForm->OpenDataFile(chip);
    MainForm->SortStructureLists(1);
    MainForm->IsBkColorBlack = false;
    Restart();
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("quillane.ini"))));
    EXPECT_EQ(MainForm->RecentFiles[0], chip);
    EXPECT_EQ(MainForm->ListViewSort, 1);
    EXPECT_FALSE(MainForm->IsBkColorBlack);
    EXPECT_EQ(MainForm->BackGroundColor, 0xFFFFFFu);
    EXPECT_TRUE(MainForm->DataFileName[0].isEmpty());
}

// A hand-edited settings file with values no dialog allows: the window opens at a usable size and
// the file is written back with the defaults.
TEST_F(MainFormTest, AbsurdSettingsOpenAUsableWindowAndAreWrittenBackAsDefaults)
{
    const QString ini = Dir.filePath(QStringLiteral("quillane.ini"));
    DestroyApplicationWindows();
    WriteBytes(ini, "[MainWindow]\r\nHeight=-50\r\n[CADImage]\r\nDisplayMargin=-400\r\nThumbnailWidth=0\r\n"
                    "TextSkipMode=9\r\nTextSkipLimitOfZoomRatio=-1\r\n");
    Start({});
    EXPECT_GE(MainForm->height(), 300);
    EXPECT_EQ(MainForm->DisplayMargin, 40);
    EXPECT_EQ(MainForm->CADImages[2]->width(), 480);
    EXPECT_EQ(MainForm->TextSkipMode, 2);
    EXPECT_EQ(MainForm->TextSkipLimitOfZoomRatio, 0.001);

    DestroyApplicationWindows();
    TIniFile written;
    written.LoadFromFile(ini);
    EXPECT_GE(written.ReadInteger(QStringLiteral("MainWindow"), QStringLiteral("Height"), 0), 300);
    const std::pair<const char*, const char*> values[] = {
        {"DisplayMargin", "40"}, {"ThumbnailWidth", "480"}, {"TextSkipMode", "2"}, {"TextSkipLimitOfZoomRatio", "0.001"}};
    for (const auto& [key, value] : values)
        EXPECT_EQ(written.ReadString(QStringLiteral("CADImage"), QString::fromLatin1(key), {}), QString::fromLatin1(value)) << key;
    Start({});
}

TEST_F(MainFormTest, OneTechnologyFileBesideTheLayoutIsLoadedTwoAreNot)
{
    const QString chip = Write(QStringLiteral("one/chip.gds"), ChipLayout());
    const QString tec = WriteTechnology(QStringLiteral("one/cmos.tec"), [](TLayerTable& layers) {
        layers[0].Name = QStringLiteral("NWELL");
        layers[1].Name = QStringLiteral("POLY");
        layers[2].Name = QStringLiteral("METAL1");
        // Two layers claim position 0: both are still listed, once each.
        layers[1].DisplayOrder = 0;
    });
    MainForm->OpenDataFile(chip);
    EXPECT_EQ(MainForm->TecFileName, tec);
    EXPECT_EQ(MainForm->RecentTecFiles[0], tec);
    EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("GDS II: [chip.gds], Technology: [cmos.tec]"));
    QStringList names = LayerRows(TLayerListView::NameColumn);
    EXPECT_EQ(names.size(), 3);
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("METAL1"), QStringLiteral("NWELL"), QStringLiteral("POLY")}));

    const QString other = Write(QStringLiteral("two/chip.gds"), ChipLayout());
    WriteTechnology(QStringLiteral("two/a.tec"), [](TLayerTable&) {});
    WriteTechnology(QStringLiteral("two/b.tec"), [](TLayerTable&) {});
    Restart({other});
    EXPECT_EQ(MainForm->TecFileName, QString());
    EXPECT_EQ(LayerRows(TLayerListView::NameColumn), QStringList({QString(), QString(), QString()}));
}

TEST_F(MainFormTest, APickedTechnologyFileThatFailsToLoadLeavesTheComboOnTheFileInUse)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("tec")));
    const QString good =
        WriteTechnology(QStringLiteral("tec/good.tec"), [](TLayerTable& layers) { layers[0].Name = QStringLiteral("GOOD"); });
    WriteBytes(Dir.filePath(QStringLiteral("tec/bad.tec")), "Layer = 3\r\nName = \"LOST\"\r\nWire = x\r\n");
    MainForm->TecFileDir = Dir.filePath(QStringLiteral("tec"));
    MainForm->LoadDefaultTecFilelist();
    QComboBox* combo = MainForm->ComboBoxTecFiles;
    const auto pick = [combo](const char* name) {
        combo->setCurrentIndex(combo->findText(QLatin1String(name)));
        Q_EMIT combo->activated(combo->currentIndex());
    };

    // Nothing loaded yet: no entry stays chosen.
    EXPECT_THROW(pick("bad.tec"), std::runtime_error);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(MainForm->TecFileName.isEmpty());

    pick("good.tec");
    ASSERT_EQ(MainForm->TecFileName, good);
    const QString caption = MainForm->windowTitle();
    EXPECT_TRUE(caption.contains(QLatin1String("good.tec"))) << qPrintable(caption);
    EXPECT_THROW(pick("bad.tec"), std::runtime_error);
    EXPECT_EQ(combo->currentText(), QStringLiteral("good.tec"));
    EXPECT_EQ(MainForm->TecFileName, good);
    EXPECT_EQ(MainForm->windowTitle(), caption);
}

// The combo names the technology file in use however it came to be in use, and nothing when that
// file lies outside the listed folder; a file saved into the folder is listed.
TEST_F(MainFormTest, TheTechnologyComboFollowsTheFileInUse)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("tec")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("other")));
    const auto keep = [](TLayerTable&) {};
    const QString a = WriteTechnology(QStringLiteral("tec/a.tec"), keep);
    const QString b = WriteTechnology(QStringLiteral("tec/b.tec"), keep);
    const QString elsewhere = WriteTechnology(QStringLiteral("other/c.tec"), keep);
    MainForm->TecFileDir = Dir.filePath(QStringLiteral("tec"));
    MainForm->LoadDefaultTecFilelist();
    QComboBox* combo = MainForm->ComboBoxTecFiles;
    combo->setCurrentIndex(combo->findText(QStringLiteral("a.tec")));
    Q_EMIT combo->activated(combo->currentIndex());
    ASSERT_EQ(MainForm->TecFileName, a);
    const auto shown = [combo] { return combo->currentIndex() < 0 ? QStringLiteral("(none)") : combo->currentText(); };

    QString chosen;
    MainForm->TechnologyFileChooser = [&](const QString&) { return chosen; };
    chosen = b;
    MainForm->Action_LoadTechnologyFileExecute();
    EXPECT_EQ(shown(), QStringLiteral("b.tec"));
    chosen = elsewhere;
    MainForm->Action_LoadTechnologyFileExecute();
    EXPECT_EQ(shown(), QStringLiteral("(none)"));
    MainForm->DropFile(a);
    EXPECT_EQ(shown(), QStringLiteral("a.tec"));

    // Saved by the layer setup dialog: into another folder, then into the listed one.
    LayerSettingForm->ChooseSaveFile = [&](const QString&) { return chosen; };
    chosen = Dir.filePath(QStringLiteral("other/saved.tec"));
    LayerSettingForm->ButtonSaveSetupClick();
    EXPECT_EQ(shown(), QStringLiteral("(none)"));
    chosen = Dir.filePath(QStringLiteral("tec/new.tec"));
    LayerSettingForm->ButtonSaveSetupClick();
    ASSERT_EQ(MainForm->TecFileName, chosen);
    EXPECT_EQ(shown(), QStringLiteral("new.tec"));
    EXPECT_EQ(combo->count(), 3);

    // The default folder chosen by one of its files: that file is shown.
    chosen = b;
    MainForm->Action_DefaultTecFileFolderExecute();
    EXPECT_EQ(shown(), QStringLiteral("b.tec"));
    EXPECT_TRUE(MainForm->windowTitle().endsWith(QStringLiteral("Technology: [b.tec]"))) << qPrintable(MainForm->windowTitle());
}

TEST_F(MainFormTest, NothingOpensDropsOrSelectsWhileAFileIsRead)
{
    const QString chip = Write(QStringLiteral("chip.gds"), ChipLayout());
    {
        BusyGuard busy;
        MainForm->OpenDataFile(chip);
        MainForm->DropFile(chip);
        EXPECT_TRUE(MainForm->DataFileName[0].isEmpty());
    }
    MainForm->OpenDataFile(chip);
    ASSERT_EQ(ShownStructure(0), IndexOf("TOP"));
    MainForm->StructureLists[0]->clearSelection();
    MainForm->StructureLists[0]->Row(1)->setSelected(true);
    {
        BusyGuard busy;
        MainForm->StructureListViewClick(0);
        MainForm->ReplaceDataSet(0, chip);
    }
    EXPECT_EQ(ShownStructure(0), IndexOf("TOP"));
    MainForm->StructureListViewClick(0);
    EXPECT_EQ(ShownStructure(0), IndexOf("A"));
}

TEST_F(MainFormTest, OpeningIntoDataSetZeroAlsoEmptiesTheBirdsEyeWindow)
{
    const QString chip = Write(QStringLiteral("chip.gds"), ChipLayout());
    MainForm->OpenDataFile(chip);
    MainForm->CADImages[2]->DrawStructure(IndexOf("A"));
    ASSERT_EQ(ShownStructure(2), IndexOf("A"));
    GdsBuilder notGds;
    notGds.BgnLib().EndLib();
    MessageShownBy([&] { MainForm->ReplaceDataSet(0, Write(QStringLiteral("bad.gds"), notGds)); });
    EXPECT_EQ(ShownStructure(0), -1);
    EXPECT_EQ(ShownStructure(2), -1);
    EXPECT_EQ(MainForm->StructureLists[0]->RowCount(), 0);
    EXPECT_EQ(MainForm->RecentFiles[0], chip);  // a failed read leaves the recent list alone
    // The replaced layout is gone: the caption no longer names it.
    EXPECT_FALSE(MainForm->windowTitle().contains(QStringLiteral("chip.gds"))) << qPrintable(MainForm->windowTitle());
}

TEST_F(MainFormTest, ARefusedFileIsNamedAndLeavesItsDataSetFree)
{
    GdsBuilder libraryFirst;
    libraryFirst.BgnLib().EndLib();
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Reason;
    } refused[] = {
        {"empty.gds", QByteArray(), "(0 bytes)"},
        {"notes.gds", QByteArray("hello, not a layout\n"), "HEADER"},
        {"library-first.gds", libraryFirst.Bytes(), "HEADER"},
    };
    const QString caption = MainForm->windowTitle();
    for (const auto& file : refused) {
        SCOPED_TRACE(file.Name);
        const QString path = Dir.filePath(QString::fromLatin1(file.Name));
        WriteBytes(path, file.Bytes);
        const QString message = MessageShownBy([&] { MainForm->OpenDataFile(path); });
        EXPECT_TRUE(message.contains(path)) << qPrintable(message);
        EXPECT_TRUE(message.contains(QLatin1String(file.Reason))) << qPrintable(message);
        EXPECT_TRUE(MainForm->DataFileName[0].isEmpty());
        EXPECT_EQ(MainForm->windowTitle(), caption);
    }
    // A file that cannot be opened at all: its error goes to the default message box; the slot
    // is left free all the same.
    EXPECT_THROW(MainForm->OpenDataFile(Dir.filePath(QStringLiteral("missing.gds"))), std::runtime_error);
    EXPECT_TRUE(MainForm->DataFileName[0].isEmpty());

    // The next file opens here, not in a second process.
    const QString chip = Write(QStringLiteral("chip.gds"), ChipLayout());
    MainForm->OpenDataFile(chip);
    EXPECT_TRUE(Started.empty());
    EXPECT_EQ(MainForm->DataFileName[0], chip);
    EXPECT_EQ(ShownStructure(0), IndexOf("TOP"));
}

// Typing a whole name in the search box makes its row the top visible row, also a row of the
// list's last page; scrolling back into the rows gives the list its own range again.
TEST_F(MainFormTest, ASearchedRowBecomesTheTopVisibleRow)
{
    MainForm->OpenDataFile(Write(QStringLiteral("cells.gds"), HundredCells()));
    TStructureListView* list = MainForm->StructureLists[0];
    ASSERT_EQ(list->RowCount(), 100);
    ASSERT_LT(list->viewport()->height(), 100 * list->visualItemRect(list->Row(0)).height());
    QScrollBar* bar = list->verticalScrollBar();
    const int naturalMaximum = bar->maximum();
    for (const char* name : {"CELL60", "cell01", "CELL99"}) {
        MainForm->EditStructureSearch->clear();
        QTest::keyClicks(MainForm->EditStructureSearch, QLatin1String(name));
        const QTreeWidgetItem* top = list->itemAt(QPoint(2, 2));
        ASSERT_NE(top, nullptr) << name;
        EXPECT_EQ(top->text(0).compare(QLatin1String(name), Qt::CaseInsensitive), 0) << name << " shows " << qPrintable(top->text(0));
        EXPECT_TRUE(list->selectedItems().isEmpty() || list->selectedItems().front() == list->Row(0)) << "the search selects nothing";
    }
    bar->setValue(0);
    EXPECT_EQ(bar->maximum(), naturalMaximum);
}

// A row that the search put at the top of the last page is drawn when clicked and stays under the
// pointer: the list does not scroll back into its own range, neither a moment after the click nor
// when the window is resized.
TEST_F(MainFormTest, ASearchedRowStaysUnderThePointerWhenClicked)
{
    MainForm->show();
    MainForm->OpenDataFile(Write(QStringLiteral("cells.gds"), HundredCells()));
    TStructureListView* list = MainForm->StructureLists[0];
    // Sorted by element count, largest first: CELL03 is the fourth row from the end.
    ASSERT_EQ(list->Row(96)->text(0), QStringLiteral("CELL03"));
    QCoreApplication::processEvents();
    QTest::keyClicks(MainForm->EditStructureSearch, QStringLiteral("cell03"));
    QCoreApplication::processEvents();
    const QPoint onRow = list->visualItemRect(list->Row(96)).center();
    ASSERT_EQ(list->itemAt(onRow), list->Row(96)) << "the search puts the row at the top";
    ASSERT_LT(onRow.y(), list->visualItemRect(list->Row(0)).height());

    QTest::mouseMove(list->viewport(), onRow);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onRow);
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownStructure(0), IndexOf("CELL03"));
    // The list makes its current row visible a moment after the click (once no double-click can
    // follow).
    ASSERT_GT(DeliverDueTimers(list), 0);
    QCoreApplication::processEvents();
    QTreeWidgetItem* under = list->itemAt(onRow);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->text(0).toStdString(), "CELL03");
    for (const int taller : {-40, 80}) {
        MainForm->resize(MainForm->width(), MainForm->height() + taller);
        QCoreApplication::processEvents();
        under = list->itemAt(onRow);
        ASSERT_NE(under, nullptr) << taller;
        EXPECT_EQ(under->text(0).toStdString(), "CELL03") << "window " << taller << " pixels taller";
    }
}

TEST_F(MainFormTest, HeaderClicksSortByTheColumnThenReverse)
{
    MainForm->ListViewSort = -4;
    const int clicks[][2] = {{3, 4}, {3, -4}, {2, 3}, {0, 1}, {0, -1}};
    for (const auto& [column, expected] : clicks) {
        MainForm->StructureListViewColumnClick(0, column);
        EXPECT_EQ(MainForm->ListViewSort, expected) << "column " << column;
    }
}

TEST_F(MainFormTest, UnbalancedWireRolesAreReportedNamingTheTechnologyFile)
{
    for (TLAYER& layer : MainForm->Layers)
        layer.Wire = 0;
    MainForm->Layers[4].Wire = 5;  // ME1 alone is fine
    EXPECT_EQ(MessageShownBy([] { MainForm->SetLayers(); }), QString());
    EXPECT_EQ(MainForm->MetalLayerIndex[0], 5);

    MainForm->Layers[7].Wire = 9;  // ME3 without VIA2
    MainForm->TecFileName = QStringLiteral("/tech/cmos.tec");
    EXPECT_EQ(MessageShownBy([] { MainForm->SetLayers(); }),
              QStringLiteral("Wire setting wrong. Pleanse check [cmos.tec]\nME3 is set without VIA2."));
    EXPECT_EQ(MainForm->MetalLayerIndex[2], 8);  // the roles stand as derived
}

TEST_F(MainFormTest, FilesGoToTheFreeDataSetAnotherInstanceOrTheChosenWindow)
{
    const QString first = Write(QStringLiteral("first.gds"), ChipLayout());
    const QString second = Write(QStringLiteral("second.gds"), ChipLayout());
    const QString third = Write(QStringLiteral("third.gds"), ChipLayout());
    MainForm->OpenDataFile(first);
    MainForm->RecentTecFiles[0] = QStringLiteral("/t/first.tec");

    // One window: another instance opens the file; a recent entry passes its technology file too.
    MainForm->OpenDataFile(second);
    MainForm->RecentFileMenuItemClick(0);
    ASSERT_EQ(Started.size(), 2u);
    EXPECT_EQ(Started[0], QStringList({second}));
    EXPECT_EQ(Started[1], QStringList({first, QStringLiteral("/t/first.tec")}));
    EXPECT_EQ(MainForm->DataFileName[0], first);
    EXPECT_TRUE(MainForm->DataFileName[1].isEmpty());

    // Two windows: the free data set, then the choice.
    MainForm->IsSingleImage = false;
    MainForm->OpenDataFile(second);
    EXPECT_EQ(MainForm->DataFileName[1], second);
    EXPECT_EQ(MainForm->StructureLists[1]->RowCount(), 3);
    MainForm->OpenDataFile(third);
    EXPECT_TRUE(SelectWindowForm->isVisible());
    EXPECT_EQ(SelectWindowForm->FileName, third);
    EXPECT_EQ(MainForm->DataFileName[1], second);
    SelectWindowForm->Button3Click();
    EXPECT_FALSE(SelectWindowForm->isVisible());
    EXPECT_EQ(MainForm->DataFileName[1], third);
    EXPECT_EQ(MainForm->RecentFiles[0], third);
    EXPECT_EQ(Started.size(), 2u);
}

// The program started in one folder with relative paths and later in another: the recent
// entries name the same files, so they still open.
TEST_F(MainFormTest, RelativePathsAreKeptAbsoluteForALaterStartFromAnotherFolder)
{
    const QString chip = Write(QStringLiteral("work/data/chip.gds"), ChipLayout());
    const QString other = Write(QStringLiteral("work/data/other.gds"), ChipLayout());
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("work/tec")));
    const QString tec = WriteTechnology(QStringLiteral("work/tec/chip.tec"), [](TLayerTable&) {});
    const QString startFolder = QDir::currentPath();
    struct TRestoreFolder {
        QString Folder;
        ~TRestoreFolder() { QDir::setCurrent(Folder); }
    } restore{startFolder};
    const auto sameFile = [](const QString& entry, const QString& file) {
        return QFileInfo(entry).isAbsolute() && QFileInfo(entry).canonicalFilePath() == QFileInfo(file).canonicalFilePath();
    };

    ASSERT_TRUE(QDir::setCurrent(Dir.filePath(QStringLiteral("work"))));
    Restart({QStringLiteral("data/chip.gds"), QStringLiteral("tec/chip.tec")});
    EXPECT_TRUE(sameFile(MainForm->DataFileName[0], chip)) << qPrintable(MainForm->DataFileName[0]);
    EXPECT_TRUE(sameFile(MainForm->TecFileName, tec)) << qPrintable(MainForm->TecFileName);
    // A second instance gets a path that does not depend on its folder.
    MainForm->OpenDataFile(QStringLiteral("data/other.gds"));
    ASSERT_EQ(Started.size(), 1u);
    ASSERT_EQ(Started[0].size(), 1);
    EXPECT_TRUE(sameFile(Started[0][0], other)) << qPrintable(Started[0][0]);

    ASSERT_TRUE(QDir::setCurrent(QDir::rootPath()));
    Restart();
    EXPECT_TRUE(sameFile(MainForm->RecentFiles[0], chip)) << qPrintable(MainForm->RecentFiles[0]);
    EXPECT_TRUE(sameFile(MainForm->RecentTecFiles[0], tec)) << qPrintable(MainForm->RecentTecFiles[0]);
    MainForm->MainMenu_FileClick();
    EXPECT_TRUE(MainForm->MainMenu_RecentFiles->isEnabled());
    MainForm->RecentFileMenuItemClick(0);
    EXPECT_EQ(MainForm->StructureLists[0]->RowCount(), 3);
    EXPECT_TRUE(sameFile(MainForm->TecFileName, tec)) << qPrintable(MainForm->TecFileName);

    // Nothing is lost at the next exit either.
    DestroyApplicationWindows();
    TIniFile written;
    written.LoadFromFile(Dir.filePath(QStringLiteral("quillane.ini")));
    EXPECT_TRUE(sameFile(written.ReadString(QStringLiteral("File"), QStringLiteral("History0"), {}), chip));
    EXPECT_TRUE(sameFile(written.ReadString(QStringLiteral("TecFile"), QStringLiteral("History0"), {}), tec));
    Start({});
}

// A technology file named with the layout on the command line is loaded and recorded, whatever the
// recent entry of the layout records; so is the one a second process is started with.
TEST_F(MainFormTest, ATechnologyFileGivenWithTheLayoutIsLoadedAndRecorded)
{
    const QString chip = Write(QStringLiteral("chip.gds"), ChipLayout());
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("tec")));
    const QString given = WriteTechnology(QStringLiteral("tec/given.tec"), [](TLayerTable& layers) { layers[0].Name = QStringLiteral("GIVEN"); });
    const QString recorded = WriteTechnology(QStringLiteral("tec/recorded.tec"), [](TLayerTable&) {});
    const auto expectInUse = [this](const QString& tec) {
        EXPECT_EQ(MainForm->TecFileName, tec);
        EXPECT_EQ(MainForm->RecentTecFiles[0], tec);
        EXPECT_TRUE(LayerRows(TLayerListView::NameColumn).contains(QStringLiteral("GIVEN")));
        EXPECT_TRUE(MainForm->windowTitle().endsWith(QStringLiteral("Technology: [given.tec]"))) << qPrintable(MainForm->windowTitle());
    };
    for (const QString& recordedBefore : {QString(), recorded}) {
        SCOPED_TRACE(recordedBefore.toStdString());
        // An earlier run recorded the layout with recordedBefore.
        Restart({chip});
        if (!recordedBefore.isEmpty()) {
            MainForm->TechnologyFileChooser = [recordedBefore](const QString&) { return recordedBefore; };
            MainForm->Action_LoadTechnologyFileExecute();
        }
        ASSERT_EQ(MainForm->RecentTecFiles[0], recordedBefore);
        Restart({chip, given});
        expectInUse(given);
    }

    // A layout opened again from the recent list goes to a second process with the technology
    // file this run recorded, which the settings file does not hold yet: an earlier run left the
    // layout there without one.
    const QString other = Write(QStringLiteral("other.gds"), ChipLayout());
    Restart({other});
    Restart({other});
    const QByteArray settingsOfTheEarlierRun = ReadBytes(Dir.filePath(QStringLiteral("quillane.ini")));
    MainForm->TechnologyFileChooser = [&](const QString&) { return given; };
    MainForm->Action_LoadTechnologyFileExecute();
    MainForm->RecentFileMenuItemClick(0);
    ASSERT_EQ(Started.size(), 1u);
    ASSERT_EQ(Started[0], QStringList({other, given}));
    DestroyApplicationWindows();
    WriteBytes(Dir.filePath(QStringLiteral("quillane.ini")), settingsOfTheEarlierRun);
    const QStringList secondProcess = Started[0];
    Start(secondProcess);
    expectInUse(given);
}

// An "&" in a recent file's path is shown as it stands in every recent-file menu, not taken as a
// mnemonic.
TEST_F(MainFormTest, RecentFileMenusShowAnAmpersandAsItStands)
{
    const QString file = Dir.filePath(QStringLiteral("R&D/chip&co.gds"));
    MainForm->RecentFiles[0] = file;
    MainForm->MainMenu_FileClick();
    MainForm->CADImages[0]->PopupMenu_CADImagePopup();
    const QMenu* popupRecent = MainForm->CADImages[0]->PopupMenu_CADImage->findChild<QMenu*>(QStringLiteral("CADMenu_RecentFiles"));
    ASSERT_NE(popupRecent, nullptr);
    for (const QMenu* menu : {static_cast<const QMenu*>(MainForm->MainMenu_RecentFiles), popupRecent}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front()->text(), QString(file).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

// An "&" in a structure name is shown as it stands in the menu of the structures under the cursor
// and in the breadcrumb of the levels stepped down from, not taken as a mnemonic.
TEST_F(MainFormTest, StructureNamesShowAnAmpersandAsItStands)
{
    GdsBuilder layout;
    layout.Begin().Structure("INV&X1").BoundaryElement(1, Square).EndStr();
    layout.Structure("A&B").SrefElement("INV&X1", {0, 0}).BoundaryElement(2, Square).EndStr();
    layout.Structure("TOP").SrefElement("A&B", {0, 0}).SrefElement("A&B", {1000, 0}).EndStr().EndLib();
    MainForm->show();
    MainForm->OpenDataFile(Write(QStringLiteral("amp.gds"), layout));
    TCADImageForm* window = MainForm->CADImages[0];
    ASSERT_EQ(window->StructureIndex, IndexOf("TOP"));
    QMenu* menu = window->PopupMenu_StructuresUnderCursor;
    for (const char* name : {"A&B", "INV&X1"}) {
        SCOPED_TRACE(name);
        window->MakeStructuresUnderCursorMenu(CADToCanvasPoint(window->View, {50, 50}));
        ASSERT_EQ(menu->actions().size(), 1);
        const TShownCaption shown = ShownCaption(menu->actions().front()->text());
        EXPECT_EQ(shown.Text.toStdString(), name);
        EXPECT_FALSE(shown.HasMnemonic);
        menu->actions().front()->trigger();
        ASSERT_EQ(window->StructureIndex, IndexOf(name));
    }
    ASSERT_NE(MainForm->PanelAscendSelect, nullptr);
    ASSERT_TRUE(MainForm->PanelAscendSelect->isVisible());
    const char* const levels[] = {" TOP", "  - A&B"};
    for (size_t k = 0; k < std::size(levels); ++k) {
        SCOPED_TRACE(levels[k]);
        ASSERT_TRUE(MainForm->AscendStructureMenus[k]->isVisible());
        const TShownCaption shown = ShownCaption(MainForm->AscendStructureMenus[k]->text());
        EXPECT_EQ(shown.Text.toStdString(), levels[k]);
        EXPECT_FALSE(shown.HasMnemonic);
    }
    EXPECT_EQ(MainForm->AscendStructureMenus[1]->toolTip().toStdString(), "A&B");
}

TEST_F(MainFormTest, TheSramTestLayoutListsAllItsStructuresAndDrawsTheLargest)
{
    const QString file = QDir(qEnvironmentVariable("QUILLANE_TESTDATA")).filePath(QStringLiteral("sram_2p_1024x32.gds"));
    if (qEnvironmentVariableIsEmpty("QUILLANE_TESTDATA") || !QFileInfo::exists(file))
        GTEST_SKIP() << "QUILLANE_TESTDATA does not hold sram_2p_1024x32.gds";
    MainForm->OpenDataFile(file);
    const TStructureListView* list = MainForm->StructureLists[0];
    EXPECT_EQ(list->RowCount(), 175);  // the count the test data's README gives
    ASSERT_GT(list->RowCount(), 0);
    const auto& structures = MainForm->GDS2Stream[0].Structures;
    int32_t largest = 0;
    for (const TSTRUCTURE& s : structures)
        largest = std::max(largest, s.TotalElementCount);
    const int shown = ShownStructure(0);
    ASSERT_GE(shown, 0);
    EXPECT_EQ(structures[static_cast<size_t>(shown)].TotalElementCount, largest);
    EXPECT_EQ(list->Row(0)->text(0), structures[static_cast<size_t>(shown)].StructureName);
}

TEST_F(MainFormTest, TextsAreMeasuredAgainInANewDisplayFontForEveryWindowOfTheDataSet)
{
    MainForm->OpenDataFile(Write(QStringLiteral("chip.gds"), ChipLayout()));
    const int before = MainForm->CADImages[0]->MaxStringWidth;
    EXPECT_GT(before, 0);
    EXPECT_EQ(MainForm->CADImages[2]->MaxStringWidth, before);  // the bird's-eye window shows data set 0
    EXPECT_EQ(MainForm->CADImages[1]->MaxStringWidth, 0);
    MainForm->DisplayFontSize = 17;
    MainForm->MeasureTextsInDisplayFont();
    EXPECT_GT(MainForm->CADImages[0]->MaxStringWidth, before);
    EXPECT_EQ(MainForm->CADImages[2]->MaxStringWidth, MainForm->CADImages[0]->MaxStringWidth);
}

TEST_F(MainFormTest, ClickingTheVisibilityBoxHidesTheLayerAndLetsTheRowGo)
{
    MainForm->OpenDataFile(Write(QStringLiteral("chip.gds"), ChipLayout()));
    TLayerListView* list = MainForm->ListViewLayer;
    const int boxX = list->header()->sectionViewportPosition(TLayerListView::VisibleColumn) + 5;
    const int nameX = list->header()->sectionViewportPosition(TLayerListView::NameColumn) + 5;
    ASSERT_EQ(TLayerListView::RowSlot(list->topLevelItem(1)), 1);

    list->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(MainForm->SolidLayer, 1);  // pressed: drawn solid until released
    MainForm->ListViewLayerMouseUp(Qt::LeftButton, boxX);
    EXPECT_FALSE(MainForm->Layers[1].Visible);
    EXPECT_EQ(MainForm->SolidLayer, -1);
    EXPECT_EQ(list->SelectedSlot(), -1);

    // A click on the name keeps the row for a double-click interval.
    list->topLevelItem(1)->setSelected(true);
    MainForm->ListViewLayerMouseUp(Qt::LeftButton, nameX);
    EXPECT_FALSE(MainForm->Layers[1].Visible);
    EXPECT_EQ(list->SelectedSlot(), 1);
    EXPECT_TRUE(MainForm->TimerListViewUnSelect->isActive());
    MainForm->TimerListViewUnSelectTimer();
    EXPECT_EQ(list->SelectedSlot(), -1);

    // With the polygon-data tool on, a clicked row stays selected: the tool reads it.
    MainForm->SetToolButton(TTool::PolygonData, true, false);
    list->topLevelItem(1)->setSelected(true);
    MainForm->ListViewLayerMouseUp(Qt::LeftButton, nameX);
    EXPECT_FALSE(MainForm->TimerListViewUnSelect->isActive());
    EXPECT_EQ(MainForm->SelectedLayerRow(), 2);
    MainForm->ListViewLayerMouseUp(Qt::LeftButton, boxX);
    EXPECT_EQ(MainForm->SelectedLayerRow(), 2);
    EXPECT_TRUE(MainForm->Layers[1].Visible);  // the box still toggles visibility
}

TEST_F(MainFormTest, ACutShowsTheCrossSectionWindowAndNothingOpensWhileItRuns)
{
    const QString chip = Write(QStringLiteral("chip.gds"), ChipLayout());
    const QString other = Write(QStringLiteral("other.gds"), ChipLayout());
    MainForm->OpenDataFile(chip);
    ASSERT_EQ(ShownStructure(0), IndexOf("TOP"));
    TCADImageForm* window = MainForm->CADImages[0];
    window->CrossSectionLine = {{-50, 50}, {700, 50}, true};
    // Without a selected structure row nothing is cut.
    MainForm->StructureLists[0]->clearSelection();
    window->MakeCrossSectionElements();
    EXPECT_FALSE(CrossSectionForm->isVisible());
    MainForm->StructureLists[0]->Row(0)->setSelected(true);
    bool busy = false;
    // Runs while the cut lets messages through between layers.
    QTimer::singleShot(0, [&] {
        busy = BusyGuard::IsBusy();
        MainForm->OpenDataFile(other);
    });
    window->MakeCrossSectionElements();
    EXPECT_TRUE(busy);
    EXPECT_EQ(MainForm->DataFileName[0], chip);
    ASSERT_TRUE(CrossSectionForm->isVisible());
    // Layer 1 and A's three squares over 0..100, B's square over 500..600.
    EXPECT_EQ(CrossSectionForm->Model.CrossElementList,
              QStringList({"1, 50, 150, ", "2, 50, 150, ", "2, 50, 150, ", "2, 50, 150, ", "3, 550, 650, "}));

    // Turning the tool off closes the window and ends the line.
    MainForm->Action_CrosssectionViewExecute();
    ASSERT_TRUE(MainForm->ToolButtonCrossSection->isChecked());
    MainForm->Action_CrosssectionViewExecute();
    EXPECT_FALSE(CrossSectionForm->isVisible());
    EXPECT_FALSE(window->CrossSectionLine.Using);

    // A new structure ends the cut line.
    window->CrossSectionLine.Using = true;
    MainForm->StructureLists[0]->clearSelection();
    MainForm->StructureLists[0]->Row(1)->setSelected(true);
    MainForm->StructureListViewClick(0);
    EXPECT_FALSE(window->CrossSectionLine.Using);
}
