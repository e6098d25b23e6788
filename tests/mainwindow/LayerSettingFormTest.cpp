// The layer setup dialog inside the running program: opening on a layer, editing through its
// controls, committing, and loading and saving technology files without losing anything.
#include "layoutdb/TechnologyFile.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/ImageButton.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/LayerSetting.h"
#include "mainwindow/Main.h"
#include "tests/support/GdsBuilder.h"

#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

// Each test gets freshly created application windows from SetUp and loses them in TearDown, so
// nothing in MainForm or LayerSettingForm carries over from one test to the next. The temporary
// folder and the collected messages also belong to one test.
class LayerSettingFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateApplicationWindows();
        // The executable path names a file inside the temporary folder that this code never
        // creates.
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        MainForm->InitApplication(executable, QStringList{executable});
        Form = LayerSettingForm;
        // Messages the dialog would report are appended to Messages instead, so tests can count
        // them and match their text.
        Form->ShowMessage = [this](const QString& text) { Messages << text; };
    }
    void TearDown() override { DestroyApplicationWindows(); }

    // A file that can't be opened yields an empty array, so here a missing file and an empty file
    // read the same.
    QByteArray Bytes(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed open is only a non-fatal expectation failure: the path is still returned and the
    // test goes on.
    QString WriteBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // When the slot has no row, ASSERT_NE inside this void helper ends only the helper; the
    // calling test keeps running with the failure recorded.
    void SelectRow(TLayerSettingList* list, int slot)
    {
        QTreeWidgetItem* row = list->RowOfSlot(slot);
        ASSERT_NE(row, nullptr);
        list->setCurrentItem(row);
    }

    // Sizes are compared first. After that, the first differing line stops the check and is
    // reported by its 1-based number.
    static void ExpectSameLines(const QStringList& actual, const QStringList& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (qsizetype i = 0; i < actual.size(); ++i)
            ASSERT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
    }

    QTemporaryDir Dir;
    TLayerSettingForm* Form = nullptr;
    QStringList Messages;
};

// The dialog edits a working copy, TempLayers, and MainForm->Layers changes only when
// ButtonApplyClick commits it.
TEST_F(LayerSettingFormTest, EditsReachTheMainWindowOnlyOnCommit)
{
    MainForm->Layers[90].Color = MakeTColor(204, 0, 0);
    MainForm->Layers[7].Color = 0xFFFFFF;  // white: no swatch
    MainForm->Layers[7].ColorIndex = 215;
    MainForm->SetLayers();
    Form->show();
    SelectRow(Form->ListViewLayer, 90);
    // GroupBoxColorTag holds the tag of the swatch marked for the selected row's colour. Slot 7
    // below, whose white matches no swatch, gives -1.
    EXPECT_EQ(Form->GroupBoxColorTag, 91);
    // The label counts from one: slot 90 shows as layer 91.
    EXPECT_EQ(Form->LabelLayerNumber->text(), QStringLiteral("Layer: 91"));
    Form->EditLayerName->setText(QStringLiteral("ACTIVE"));
    Q_EMIT Form->ImageBrushStyle[3]->Released(3);  // pattern only: the colour stays
    EXPECT_EQ(Form->TempLayers()[90].Name, QStringLiteral("ACTIVE"));
    EXPECT_EQ(Form->TempLayers()[90].PatternIndex, 3);
    // ColorIndex stays at 4 after the pattern release, so a pattern click leaves the colour fields
    // alone.
    EXPECT_EQ(Form->TempLayers()[90].ColorIndex, 4);
    // Nothing is committed yet, so the main window's layer 90 keeps its empty name.
    EXPECT_TRUE(MainForm->Layers[90].Name.isEmpty());

    SelectRow(Form->ListViewLayer, 7);
    EXPECT_EQ(Form->GroupBoxColorTag, -1);
    // A pattern click on the white layer keeps its colour at 0xFFFFFF even though no swatch is
    // marked.
    Q_EMIT Form->ImageBrushStyle[1]->Released(1);
    EXPECT_EQ(Form->TempLayers()[7].Color, 0xFFFFFFu);

    // A colour swatch released with a row selected.
    Q_EMIT Form->ImageBrushColor[20]->Released(20);
    EXPECT_EQ(Form->TempLayers()[7].Color, SwatchColor(20));

    // One Apply commits the whole working copy: slot 90's name and pattern and slot 7's swatch
    // colour all arrive together.
    Form->ButtonApplyClick();
    EXPECT_EQ(MainForm->Layers[90].Name, QStringLiteral("ACTIVE"));
    EXPECT_EQ(MainForm->Layers[90].PatternIndex, 3);
    EXPECT_EQ(MainForm->Layers[7].Color, SwatchColor(20));
    EXPECT_EQ(Form->ListViewLayer->SelectedSlot(), 7);  // the row stays selected after the commit
}

// The main window's visibility commands and its list's visibility clicks change the dialog's
// working copy as well as MainForm->Layers, here without the dialog being shown.
TEST_F(LayerSettingFormTest, MainListVisibilityAndAllVisibleReachTheWorkingCopy)
{
    MainForm->Action_AllLayerNotVisibleExecute();
    EXPECT_FALSE(Form->TempLayers()[0].Visible);
    EXPECT_FALSE(Form->TempLayers()[255].Visible);
    MainForm->Action_AllLayerVisibleExecute();
    EXPECT_TRUE(Form->TempLayers()[128].Visible);

    // The slot is read from the row, so the test does not depend on which layer the third row
    // shows.
    QTreeWidgetItem* row = MainForm->ListViewLayer->topLevelItem(2);
    ASSERT_NE(row, nullptr);
    const int slot = TLayerListView::RowSlot(row);
    MainForm->ListViewLayer->setCurrentItem(row);
    // The click lands five pixels right of the visible column's left edge, so the mouse-up falls
    // inside that column and toggles the current row's visibility.
    const int visibleX = MainForm->ListViewLayer->header()->sectionViewportPosition(TLayerListView::VisibleColumn) + 5;
    MainForm->ListViewLayerMouseUp(Qt::LeftButton, visibleX);
    EXPECT_FALSE(MainForm->Layers[static_cast<size_t>(slot)].Visible);
    EXPECT_FALSE(Form->TempLayers()[static_cast<size_t>(slot)].Visible);
}

// Distances are stored as integers a thousand times the shown value: 500 shows as "0.5", "0.75"
// stores 750 and "2.5" stores 2500.
TEST_F(LayerSettingFormTest, CrossSectionFieldsRefuseAndNameABadField)
{
    // The German default locale is active while the fields are filled and is reset right after.
    // The "0.5" with a point shows that the field text does not follow the default locale.
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    MainForm->Layers[5].LayerKind = 1;
    MainForm->Layers[5].OriginY = 500;
    MainForm->SetLayers();
    Form->show();
    Form->PageControl1->setCurrentIndex(2);
    SelectRow(Form->ListViewCrossSection, 5);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Form->EditLayerOriginY->text(), QStringLiteral("0.5"));

    // One bad field refuses the whole commit: the valid origin "0.75" is not stored either. The
    // message names the failing field after "Not Currency.".
    Form->EditLayerDepth->setText(QStringLiteral("2,5"));
    Form->EditLayerOriginY->setText(QStringLiteral("0.75"));
    // Return in either field commits both fields: here it is pressed in the origin field, below in
    // the depth field.
    QTest::keyClick(Form->EditLayerOriginY, Qt::Key_Return);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Not Currency.\nDepth:"))) << Messages[0].toStdString();
    EXPECT_EQ(Form->TempLayers()[5].OriginY, 500);  // nothing stored

    Form->EditLayerDepth->setText(QStringLiteral("2.5"));
    QTest::keyClick(Form->EditLayerDepth, Qt::Key_Return);
    EXPECT_EQ(Form->TempLayers()[5].OriginY, 750);
    EXPECT_EQ(Form->TempLayers()[5].Depth, 2500);
    // Column 7 of the cross-section row shows the new depth in the same thousandths-to-text form.
    EXPECT_EQ(Form->ListViewCrossSection->RowOfSlot(5)->text(7), QStringLiteral("2.5"));

    // Kind 0 empties the row's cells from "T" on.
    Form->RadioGroupLayerKind[0]->click();
    // The kind radio is stored at once, unlike the text fields, and kind 0 disables the depth
    // field.
    EXPECT_EQ(Form->TempLayers()[5].LayerKind, 0);
    EXPECT_TRUE(Form->ListViewCrossSection->RowOfSlot(5)->text(5).isEmpty());
    EXPECT_FALSE(Form->EditLayerDepth->isEnabled());
}

// Everything set in the working copy is written by SaveSetup and read back by LoadSetup. Comparing
// the technology-file lines of both tables checks every stored field, and a second save checks the
// bytes.
TEST_F(LayerSettingFormTest, SaveSetupThenLoadSetupKeepsEveryStoredFieldAndTheBytes)
{
    // The reader turns pure white and black into greys (slots 214 and 215 start so): other colours.
    ApplyColorAndStyle(Form->TempLayers()[214], QString(), true, 3, 1);
    ApplyColorAndStyle(Form->TempLayers()[215], QString(), true, 4, 7);
    // A name with a space, a wire, a process order, a depth and a hidden layer give several
    // different kinds of stored field.
    Form->TempLayers()[3].Name = QStringLiteral("METAL 1");
    Form->TempLayers()[3].Wire = 5;
    Form->TempLayers()[3].ProcessOrder = 4;
    Form->TempLayers()[3].Depth = 1234;
    Form->TempLayers()[9].Visible = false;
    const QString first = Dir.filePath(QStringLiteral("saved.tec"));
    // ChooseSaveFile is replaced so that SaveSetup writes to a fixed path without asking.
    Form->ChooseSaveFile = [&](const QString&) { return first; };
    Form->ButtonSaveSetupClick();
    // SaveSetup also commits the working copy to MainForm->Layers, and the saved file becomes the
    // technology file in use.
    EXPECT_EQ(MainForm->TecFileName, first);

    // The table as saved is kept for comparison; the two changes that follow must be undone by the
    // load.
    auto saved = std::make_unique<TLayerTable>(MainForm->Layers);
    MainForm->Layers[3].Name = QStringLiteral("CHANGED");
    MainForm->Layers[4].Depth = 77;
    Form->ChooseLoadFile = [&](const QString&) { return first; };
    Form->ButtonLoadSetupClick();
    // The tables are compared through TechnologyFileLines, so a mismatch is reported as the
    // differing file line.
    ExpectSameLines(TechnologyFileLines(MainForm->Layers), TechnologyFileLines(*saved));
    EXPECT_EQ(MainForm->RecentTecFiles[0], first);
    // The loaded file comes first in RecentTecFiles and its name ends the caption.
    EXPECT_TRUE(MainForm->windowTitle().endsWith(QStringLiteral("Technology: [saved.tec]")));
    EXPECT_EQ(Form->TempLayers()[3].Name, QStringLiteral("METAL 1"));  // SetLayers reloaded the copy

    const QString second = Dir.filePath(QStringLiteral("again.tec"));
    Form->ChooseSaveFile = [&](const QString&) { return second; };
    Form->ButtonSaveSetupClick();
    // Saving the loaded table again gives byte-identical output, so a load followed by a save
    // changes nothing in the file.
    EXPECT_TRUE(Bytes(second) == Bytes(first));
}

// A file that fails to parse and a file that doesn't exist both raise std::runtime_error. Neither
// changes the file name in use, the caption, the main layers or the working copy.
TEST_F(LayerSettingFormTest, LoadSetupOfABadOrMissingFileChangesNothing)
{
    const QString good = Dir.filePath(QStringLiteral("good.tec"));
    Form->TempLayers()[2].Name = QStringLiteral("KEEP");
    Form->ChooseSaveFile = [&](const QString&) { return good; };
    Form->ButtonSaveSetupClick();
    const QString caption = MainForm->windowTitle();
    const QStringList before = TechnologyFileLines(MainForm->Layers);

    const QString bad = WriteBytes(QStringLiteral("bad.tec"), "Layer = 3\r\nName = \"LOST\"\r\nWire = x\r\n");
    for (const QString& file : {bad, Dir.filePath(QStringLiteral("missing.tec"))}) {
        SCOPED_TRACE(file.toStdString());
        Form->ChooseLoadFile = [&](const QString&) { return file; };
        // Reaching ADD_FAILURE means the load returned without throwing.
        try {
            Form->ButtonLoadSetupClick();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QFileInfo(file).fileName())) << error.what();
            if (file == bad) {
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("line 3"))) << error.what();
            }
        }
        EXPECT_EQ(MainForm->TecFileName, good);
        EXPECT_EQ(MainForm->windowTitle(), caption);
        ExpectSameLines(TechnologyFileLines(MainForm->Layers), before);
        EXPECT_EQ(Form->TempLayers()[2].Name, QStringLiteral("KEEP"));
    }
}

// A save that fails after it has begun writing must leave the target with its old bytes and keep
// TecFileName on the last good file.
TEST_F(LayerSettingFormTest, FailedSaveSetupKeepsTheOldFileAndTheTechnologyFileName)
{
    const QString old = Dir.filePath(QStringLiteral("old.tec"));
    Form->ChooseSaveFile = [&](const QString&) { return old; };
    Form->ButtonSaveSetupClick();
    const QByteArray oldBytes = Bytes(old);
    ASSERT_FALSE(oldBytes.isEmpty());

    // A file-size limit makes the next write fail part-way, as a full disk would.
    Form->TempLayers()[0].Name = QStringLiteral("NEW");
    const QString target = WriteBytes(QStringLiteral("target.tec"), "Layer = 1\r\n");
    Form->ChooseSaveFile = [&](const QString&) { return target; };
    // The soft file-size limit drops to 4096 bytes while the hard limit stays, so it can be raised
    // back. SIGXFSZ is ignored so that going over the limit makes the write fail instead of ending
    // the process. The save must be larger than 4096 bytes, or nothing fails and threw stays
    // false.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        Form->ButtonSaveSetupClick();
    } catch (const std::runtime_error&) {
        threw = true;
    }
    // The limit and the handler are restored before the expectations, so later writes in the run
    // aren't cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(Bytes(target), QByteArray("Layer = 1\r\n"));
    EXPECT_EQ(MainForm->TecFileName, old);
    EXPECT_EQ(Bytes(old), oldBytes);
}

// LoadSetup and SaveSetup open their dialogs in a folder that depends on how the technology file
// in use came in.
TEST_F(LayerSettingFormTest, LoadAndSaveDialogsStartWhereTheTechnologyFileCameFrom)
{
    // Writes the startup layer values as a technology file, creating the parent folders first.
    auto writeTechnology = [this](const QString& relativePath) {
        const QString path = Dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        auto layers = std::make_unique<TLayerTable>();
        SetStartupLayerValues(*layers);
        SaveTechnologyFile(path, *layers);
        return path;
    };
    // The folders in which LoadSetup and SaveSetup open their dialogs.
    auto startFolders = [this] {
        QString load = QStringLiteral("(not asked)"), save = load;
        // Each chooser records the folder it was given and returns an empty name, so no file is
        // chosen by either button.
        Form->ChooseLoadFile = [&](const QString& folder) { return load = folder, QString(); };
        Form->ChooseSaveFile = [&](const QString& folder) { return save = folder, QString(); };
        Form->ButtonLoadSetupClick();
        Form->ButtonSaveSetupClick();
        // canonicalPath resolves links in the temporary path so both sides compare equal. A folder
        // left at "(not asked)" doesn't exist and becomes an empty string.
        return std::pair(QDir(load).canonicalPath().toStdString(), QDir(save).canonicalPath().toStdString());
    };
    // The expected pair is the same canonical folder for loading and for saving.
    auto folder = [this](const char* name) {
        const std::string path = QDir(Dir.filePath(QString::fromLatin1(name))).canonicalPath().toStdString();
        return std::pair(path, path);
    };

    // The one technology file beside a layout opened into data set 0: the layout's folder.
    writeTechnology(QStringLiteral("chip/cmos.tec"));
    const QString chip = Dir.filePath(QStringLiteral("chip/chip.gds"));
    GdsBuilder layout;
    // One structure holding one closed square on layer 1, enough for a readable layout.
    layout.Begin().Structure("TOP").BoundaryElement(1, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}).EndStr().EndLib();
    ASSERT_TRUE(layout.Save(chip));
    // Opening the layout loads the only .tec beside it, so TecFileName names cmos.tec in the
    // layout's folder.
    MainForm->OpenDataFile(chip);
    ASSERT_EQ(QFileInfo(MainForm->TecFileName).fileName(), QStringLiteral("cmos.tec"));
    EXPECT_EQ(startFolders(), folder("chip"));
    // Dropped while a layout is open: the active data set's folder.
    MainForm->DropFile(writeTechnology(QStringLiteral("other/b.tec")));
    EXPECT_EQ(startFolders(), folder("chip"));
    // Chosen by Load Technology File or by LoadSetup: the chosen file's folder.
    const QString chosen = writeTechnology(QStringLiteral("lib/c.tec"));
    MainForm->TechnologyFileChooser = [&](const QString&) { return chosen; };
    MainForm->Action_LoadTechnologyFileExecute();
    ASSERT_EQ(MainForm->TecFileName, chosen);
    EXPECT_EQ(startFolders(), folder("lib"));
    const QString loaded = writeTechnology(QStringLiteral("lib2/d.tec"));
    Form->ChooseLoadFile = [&](const QString&) { return loaded; };
    Form->ButtonLoadSetupClick();
    ASSERT_EQ(MainForm->TecFileName, loaded);
    EXPECT_EQ(startFolders(), folder("lib2"));

    // Dropped in a new run before any layout is open: the technology file's own folder.
    TearDown();
    SetUp();
    MainForm->DropFile(writeTechnology(QStringLiteral("drop/a.tec")));
    EXPECT_EQ(startFolders(), folder("drop"));
}

// With a default technology folder, a file saved elsewhere becomes the one in use: the next
// LoadSetup starts in its folder.
TEST_F(LayerSettingFormTest, LoadSetupAfterSaveSetupStartsInTheSavedFilesFolder)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("default")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("elsewhere")));
    // The default folder is set and its list loaded before the save, so the check is that a file
    // saved elsewhere wins over the default folder.
    MainForm->TecFileDir = Dir.filePath(QStringLiteral("default"));
    MainForm->LoadDefaultTecFilelist();
    const QString saved = Dir.filePath(QStringLiteral("elsewhere/saved.tec"));
    Form->ChooseSaveFile = [&](const QString&) { return saved; };
    Form->ButtonSaveSetupClick();
    ASSERT_EQ(MainForm->TecFileName, saved);
    QString loadFolder;
    // Records the start folder and returns an empty name, so nothing is loaded.
    Form->ChooseLoadFile = [&](const QString& folder) { return loadFolder = folder, QString(); };
    Form->ButtonLoadSetupClick();
    EXPECT_EQ(QDir(loadFolder).canonicalPath(), QDir(Dir.filePath(QStringLiteral("elsewhere"))).canonicalPath());
}

// Cancel and open again: no row is selected, and the label names no layer.
TEST_F(LayerSettingFormTest, ReopenedAfterCancelTheDialogNamesNoLayer)
{
    // OpenOnLayer selects slot 4, which the label shows as "Layer: 5".
    Form->OpenOnLayer(4, QPoint(100, 100));
    ASSERT_EQ(Form->LabelLayerNumber->text(), QStringLiteral("Layer: 5"));
    QTest::mouseClick(Form->ButtonCancel, Qt::LeftButton);
    // The dialog is reopened through the main window's tool button, the path that must start
    // without a row.
    MainForm->ToolButtonLayerSettingClick();
    ASSERT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->ListViewLayer->SelectedSlot(), -1);
    EXPECT_EQ(Form->LabelLayerNumber->text(), QStringLiteral("Layer: "));
    EXPECT_TRUE(Form->EditLayerName->text().isEmpty());
}

// Ctrl+click on the selected row unselects it: the dialog then names no layer, marks no swatch
// and shows no process values, as when it opens without a row.
TEST_F(LayerSettingFormTest, UnselectingTheRowShowsNoLayer)
{
    MainForm->Layers[4].Name = QStringLiteral("POLY");
    MainForm->Layers[4].Visible = true;
    MainForm->Layers[4].Color = MakeTColor(204, 0, 0);
    MainForm->Layers[4].PatternIndex = 3;
    MainForm->Layers[4].LayerKind = 1;
    MainForm->Layers[4].ProcessOrder = 3;
    MainForm->SetLayers();
    // Ctrl+click at the centre of the slot's row, given in viewport coordinates as
    // QTest::mouseClick needs for an item view.
    const auto ctrlClickRow = [](TLayerSettingList* list, int slot) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->RowOfSlot(slot)).center());
    };
    Form->OpenOnLayer(4, QPoint(100, 100));
    ASSERT_EQ(Form->LabelLayerNumber->text(), QStringLiteral("Layer: 5"));
    const int colorTag = Form->GroupBoxColorTag;
    // Slot 4's colour must match a swatch, so a tag of at least 1 is marked.
    ASSERT_GE(colorTag, 1);
    // A marked swatch or pattern button has a red pixel at (1, 1); an unmarked one must not.
    const auto marked = [](const TImageButton* swatch) { return swatch->pixmap().toImage().pixelColor(1, 1) == QColor(Qt::red); };
    ASSERT_TRUE(marked(Form->ImageBrushColor[static_cast<size_t>(colorTag)]));
    ASSERT_TRUE(marked(Form->ImageBrushStyle[3]));

    ctrlClickRow(Form->ListViewLayer, 4);
    ASSERT_EQ(Form->ListViewLayer->SelectedSlot(), -1);
    EXPECT_EQ(Form->LabelLayerNumber->text(), QStringLiteral("Layer: "));
    EXPECT_TRUE(Form->EditLayerName->text().isEmpty());
    EXPECT_FALSE(Form->CheckBoxVisible->isChecked());
    EXPECT_EQ(Form->GroupBoxColorTag, -1);
    EXPECT_EQ(Form->GroupBoxBrushStyleTag, -1);
    EXPECT_FALSE(marked(Form->ImageBrushColor[static_cast<size_t>(colorTag)]));
    EXPECT_FALSE(marked(Form->ImageBrushStyle[3]));
    // Unselecting changes only what is shown; the working copy keeps the name.
    EXPECT_EQ(Form->TempLayers()[4].Name, QStringLiteral("POLY"));

    // The same holds on the cross-section page: the process order empties and kind 0 is checked,
    // while ProcessOrder stays 3 in the working copy.
    Form->PageControl1->setCurrentIndex(2);
    SelectRow(Form->ListViewCrossSection, 4);
    ASSERT_EQ(Form->EditLayerProcessOrder->text(), QStringLiteral("3"));
    ASSERT_TRUE(Form->RadioGroupLayerKind[1]->isChecked());
    ctrlClickRow(Form->ListViewCrossSection, 4);
    ASSERT_EQ(Form->ListViewCrossSection->SelectedSlot(), -1);
    EXPECT_TRUE(Form->EditLayerProcessOrder->text().isEmpty());
    EXPECT_TRUE(Form->RadioGroupLayerKind[0]->isChecked());
    EXPECT_EQ(Form->TempLayers()[4].ProcessOrder, 3);
}

// Everything the cross-section page shows, and the layer named above the first page's controls:
// one line per control with its caption, whether it takes input, and its value.
QStringList CrossSectionPageState(const TLayerSettingForm& form)
{
    QStringList lines{form.LabelLayerNumber->text(), form.EditLayerName->text()};
    for (const QWidget* w : form.PageControl1->widget(2)->findChildren<QWidget*>()) {
        QString line = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            line += QLatin1Char(' ') + button->text() + (button->isChecked() ? QStringLiteral(" checked") : QString());
        else if (const auto* label = qobject_cast<const QLabel*>(w))
            line += QLatin1Char(' ') + label->text();
        else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            line += QStringLiteral(" \"") + edit->text() + QLatin1Char('"');
        else
            continue;
        lines << line + (w->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" grey"));
    }
    return lines;
}

// Ctrl+click on the selected row of the cross-section list shows the page exactly as it stands
// with no row selected, whatever kind the row's layer was of: no kind's fields stay on, and the
// layer label and name are those of the first page's selection (none, or its row). The dialog
// opened again after such a row shows the same page.
TEST_F(LayerSettingFormTest, UnselectingACrossSectionRowShowsThePageAsWithNoRow)
{
    MainForm->Layers[2].Name = QStringLiteral("POLY");
    MainForm->Layers[4].Name = QStringLiteral("VIA");
    MainForm->Layers[4].ReverceData = true;
    MainForm->Layers[4].FlatBottom = true;
    MainForm->Layers[4].ProcessOrder = 7;
    MainForm->Layers[4].OriginY = 1500;
    MainForm->ToolButtonLayerSettingClick();
    // The page as first opened without a row, before any kind change, is the expected state in
    // every case.
    const QStringList fresh = CrossSectionPageState(*Form);
    QTest::mouseClick(Form->ButtonCancel, Qt::LeftButton);
    struct TCase {
        int Kind;
        int FirstPageSlot;  // -1: the dialog opens without a row
    };
    // Kinds 0 to 4 with no first-page row, then kind 3 with slot 2 chosen on the first page, then
    // kind 1 again, run after a case that opened on a row.
    const TCase cases[] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, -1}, {3, 2}, {1, -1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << ", first-page row " << c.FirstPageSlot);
        MainForm->Layers[4].LayerKind = static_cast<uint8_t>(c.Kind);
        MainForm->SetLayers();
        QStringList withoutRow = fresh;
        if (c.FirstPageSlot >= 0) {
            Form->OpenOnLayer(c.FirstPageSlot, QPoint(100, 100));
            // With a first-page row, the expected label and name are that row's: slot 2 gives
            // "Layer: 3" and "POLY".
            withoutRow[0] = QStringLiteral("Layer: %1").arg(c.FirstPageSlot + 1);
            withoutRow[1] = MainForm->Layers[static_cast<size_t>(c.FirstPageSlot)].Name;
        } else {
            MainForm->ToolButtonLayerSettingClick();
        }
        ASSERT_TRUE(Form->isVisible());
        Form->PageControl1->setCurrentIndex(2);
        TLayerSettingList* list = Form->ListViewCrossSection;
        ASSERT_EQ(list->SelectedSlot(), -1);
        EXPECT_EQ(CrossSectionPageState(*Form).join(u'\n').toStdString(), withoutRow.join(u'\n').toStdString()) << "opened";

        // The row's centre is clicked twice: a plain click selects slot 4 and shows its kind, and
        // the same click with Ctrl unselects it.
        const QPoint row = list->visualItemRect(list->RowOfSlot(4)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        ASSERT_EQ(list->SelectedSlot(), 4);
        ASSERT_EQ(Form->LabelLayerNumber->text(), QStringLiteral("Layer: 5"));
        ASSERT_TRUE(Form->RadioGroupLayerKind[static_cast<size_t>(c.Kind)]->isChecked());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row);
        ASSERT_EQ(list->SelectedSlot(), -1);
        EXPECT_EQ(CrossSectionPageState(*Form).join(u'\n').toStdString(), withoutRow.join(u'\n').toStdString()) << "unselected";
        EXPECT_EQ(Form->TempLayers()[4].LayerKind, c.Kind) << "unselecting changes no layer";
        EXPECT_EQ(Form->TempLayers()[4].ProcessOrder, 7);
        // The first page still edits its own row.
        EXPECT_EQ(Form->SelectedLayerIndex, c.FirstPageSlot);
        // Left with a row selected: the next opening starts without one.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseClick(Form->ButtonCancel, Qt::LeftButton);
    }
}

TEST_F(LayerSettingFormTest, RoleClicksAndRowDrop)
{
    // Only slots 1 and 4 are marked as in use.
    for (TLAYER& layer : MainForm->Layers)
        layer.DataUsing = false;
    MainForm->Layers[1].DataUsing = true;
    MainForm->Layers[4].DataUsing = true;
    MainForm->SetLayers();
    // With no row selected in the wire-structure list, the click only reports this fixed message,
    // matched exactly.
    Form->ImageShapeClick(5);  // no row selected
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], QStringLiteral("配線構造を設定するためには、\r\nレイヤーを選択してから、配線層を選択して下さい。"));
    SelectRow(Form->ListViewWireStructure, 4);
    Form->ImageShapeClick(5);
    EXPECT_EQ(Form->TempLayers()[4].Wire, 5);
    // Wire 5 shows as "ME1" in column 3 of the slot's row.
    EXPECT_EQ(Form->ListViewWireStructure->RowOfSlot(4)->text(3), QStringLiteral("ME1"));

    // Dropping the last row onto the first makes that layer first in the display order.
    SelectRow(Form->ListViewLayer, 255);
    // The drop reorders the list at once, but LayersDisplayOrder changes only on OK, which also
    // hides the dialog.
    Q_EMIT Form->ListViewLayer->RowDropped(255, 0);
    EXPECT_EQ(Form->ListViewLayer->RowSlot(Form->ListViewLayer->topLevelItem(0)), 255);
    EXPECT_EQ(MainForm->LayersDisplayOrder[0], 0);  // not before the commit
    Form->ButtonOKClick();
    EXPECT_EQ(MainForm->LayersDisplayOrder[0], 255);
    EXPECT_EQ(MainForm->MetalLayerIndex[0], 5);
    EXPECT_FALSE(Form->isVisible());
}

// Cancel, or closing the window, leaves the layers as they were: a later Apply or SaveSetup
// commits nothing of the closed edits.
TEST_F(LayerSettingFormTest, ClosingWithoutCommitDropsTheEdits)
{
    const TColor color = MainForm->Layers[4].Color;
    const uint8_t wire = MainForm->Layers[4].Wire;
    // Both ways of closing are run in turn on the same edits: a swatch colour, a wire role and a
    // row drop.
    const std::pair<const char*, std::function<void()>> closings[] = {
        {"Cancel", [this] { QTest::mouseClick(Form->ButtonCancel, Qt::LeftButton); }},
        {"title bar", [this] { Form->close(); }},
    };
    for (const auto& [name, closeDialog] : closings) {
        SCOPED_TRACE(name);
        Form->show();
        SelectRow(Form->ListViewLayer, 4);
        Q_EMIT Form->ImageBrushColor[21]->Released(21);  // blue
        SelectRow(Form->ListViewWireStructure, 4);
        // When the wire already is 9 the click picks 11, and otherwise 9, so the click is a change
        // whatever the wire was.
        Form->ImageShapeClick(wire == 9 ? 11 : 9);
        Q_EMIT Form->ListViewLayer->RowDropped(255, 0);
        ASSERT_EQ(Form->TempLayers()[4].Color, SwatchColor(21));
        closeDialog();
        EXPECT_FALSE(Form->isVisible());
        // Closing resets the working copy to the committed layers and the list to its committed
        // order, with slot 0 on top again.
        EXPECT_EQ(Form->TempLayers()[4].Color, color);
        EXPECT_EQ(Form->TempLayers()[4].Wire, wire);
        EXPECT_EQ(Form->ListViewLayer->RowSlot(Form->ListViewLayer->topLevelItem(0)), 0);

        Form->show();
        // An Apply after reopening must find nothing left of the closed edits to commit.
        Form->ButtonApplyClick();
        EXPECT_EQ(MainForm->Layers[4].Color, color);
        EXPECT_EQ(MainForm->Layers[4].Wire, wire);
        EXPECT_EQ(MainForm->LayersDisplayOrder[0], 0);
        Form->close();
    }

    // A cancelled edit must not reach a file either: SaveSetup writes slot 4 with its committed
    // colour.
    Form->show();
    SelectRow(Form->ListViewLayer, 4);
    Q_EMIT Form->ImageBrushColor[21]->Released(21);
    QTest::mouseClick(Form->ButtonCancel, Qt::LeftButton);
    const QString saved = Dir.filePath(QStringLiteral("saved.tec"));
    Form->ChooseSaveFile = [&](const QString&) { return saved; };
    Form->ButtonSaveSetupClick();
    auto fromFile = std::make_unique<TLayerTable>();
    // The file is read into a fresh table, so the check covers what was written rather than what
    // is in memory.
    LoadTechnologyFile(saved, *fromFile);
    EXPECT_EQ((*fromFile)[4].Color, color);
}

// After SaveSetup the saved file is the one in use: the caption names it, as "Init" reloads it.
TEST_F(LayerSettingFormTest, SaveSetupNamesTheSavedFileInTheCaption)
{
    const QString saved = Dir.filePath(QStringLiteral("saved.tec"));
    Form->ChooseSaveFile = [&](const QString&) { return saved; };
    Form->TempLayers()[2].Name = QStringLiteral("SAVED");
    Form->ButtonSaveSetupClick();
    EXPECT_EQ(MainForm->TecFileName, saved);
    // No layout is open, so the GDS II brackets are empty.
    EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("GDS II: [], Technology: [saved.tec]"));

    MainForm->Layers[2].Name = QStringLiteral("CHANGED");
    // Init reloads the file named in the caption, which undoes the change to the main layer.
    Form->SpeedButtonTechFileInit->click();
    EXPECT_EQ(MainForm->Layers[2].Name, QStringLiteral("SAVED"));
}

// A double-click on a layer's name in the main window's list opens the dialog on that layer.
TEST_F(LayerSettingFormTest, MainListDoubleClickOpensTheDialogOnTheLayer)
{
    MainForm->show();
    QTreeWidgetItem* row = MainForm->ListViewLayer->topLevelItem(3);
    ASSERT_NE(row, nullptr);
    const int slot = TLayerListView::RowSlot(row);
    MainForm->ListViewLayer->setCurrentItem(row);
    const QRect nameCell = MainForm->ListViewLayer->visualItemRect(row);
    const int nameX = MainForm->ListViewLayer->header()->sectionViewportPosition(TLayerListView::NameColumn) + 5;
    // The cursor is put over the name cell before the signal is sent, where a real double-click
    // would have left it.
    QCursor::setPos(MainForm->ListViewLayer->viewport()->mapToGlobal(QPoint(nameX, nameCell.center().y())));
    // itemDoubleClicked is emitted directly for the name column instead of sending mouse events.
    Q_EMIT MainForm->ListViewLayer->itemDoubleClicked(row, TLayerListView::NameColumn);
    EXPECT_TRUE(Form->isVisible());
    // The dialog opens on its first page with the clicked row's slot selected.
    EXPECT_EQ(Form->PageControl1->currentIndex(), 0);
    EXPECT_EQ(Form->ListViewLayer->SelectedSlot(), slot);
    EXPECT_EQ(Form->LabelLayerNumber->text(), QStringLiteral("Layer: %1").arg(slot + 1));
}

}  // namespace
