// Texts of the main window are never cut: the welcome text at the default window size, the layer
// names after the layer setup dialog applies them, and the About box's lines and caption.
#include "layoutwindow/CADImageForm.h"
#include "mainwindow/About.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/LayerSetting.h"
#include "mainwindow/Main.h"
#include "tests/support/GdsBuilder.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test builds the application's windows through Start, and TearDown destroys them. Dir is a
// temporary folder that holds the executable path given to InitApplication and any layout file the
// test writes.
class TextsFitTest : public ::testing::Test {
protected:
    // Builds the windows and replaces process launching and the screen lookup with lambdas. It
    // then initialises the application with the executable alone, or with a one-structure layout
    // as a second argument.
    void Start(bool withLayout)
    {
        CreateApplicationWindows();
        // A detached process launch reports success without starting anything.
        MainForm->StartDetachedProcess = [](const QString&, const QStringList&) { return true; };
        // One screen whose work area is 1280 x 1024 at the origin, so window sizes don't depend on
        // the machine's display.
        MainForm->ScreenWorkAreas = [] { return std::vector<QRect>{{0, 0, 1280, 1024}}; };
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        QStringList arguments{executable};
        if (withLayout) {
            GdsBuilder b;
            // A single structure TOP with one closed square boundary of side 100, its first point
            // repeated at the end.
            b.Begin().Structure("TOP").BoundaryElement(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}).EndStr().EndLib();
            // A failed save returns only from Start; the test body still runs, and its own checks
            // then fail.
            ASSERT_TRUE(b.Save(Dir.filePath(QStringLiteral("chip.gds"))));
            arguments << Dir.filePath(QStringLiteral("chip.gds"));
        }
        // The argument list starts with the executable itself, as a command line does, followed by
        // the optional layout path.
        MainForm->InitApplication(executable, arguments);
        // Events are processed twice so that events posted while the first round runs are handled
        // too before the test reads window state.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void TearDown() override { DestroyApplicationWindows(); }

    QTemporaryDir Dir;
};

// Takes the colour near the top middle of the first layout window's image as the background. It
// then counts, in the leftmost and rightmost pixel columns, any pixel that differs from it; a
// welcome text reaching either edge would be cut there.
TEST_F(TextsFitTest, TheWelcomeTextIsWrittenWholeAtTheDefaultSize)
{
    Start(false);
    // The check only means something at the default 1024 x 800 size, so the test stops if the main
    // window opened at another size.
    ASSERT_EQ(MainForm->size(), QSize(1024, 800));
    const QImage& picture = MainForm->CADImages[0]->CADImage.Image();
    const QRgb background = picture.pixel(picture.width() / 2, 2);
    for (int x : {0, picture.width() - 1}) {
        int touched = 0;
        for (int y = 0; y < picture.height(); ++y)
            touched += picture.pixel(x, y) != background;
        EXPECT_EQ(touched, 0) << "no line of the welcome text reaches column " << x;
    }
}

// Renames the first layer through the layer setup dialog, then checks that the name column is wide
// enough for the whole new name.
TEST_F(TextsFitTest, LayerNamesAreWholeAfterTheLayerSetupAppliesThem)
{
    Start(true);
    TLayerListView& list = *MainForm->ListViewLayer;
    QTreeWidgetItem* row = list.topLevelItem(0);
    ASSERT_NE(row, nullptr);
    // RowSlot turns the visible row into the slot the dialog is opened on.
    const int slot = TLayerListView::RowSlot(row);
    const QString name = QStringLiteral("Metal 1 (routing)");
    LayerSettingForm->OpenOnLayer(slot, QPoint(10, 10));
    LayerSettingForm->EditLayerName->setText(name);
    // Return is emitted in the name field before Apply, as the user would press it, so whatever
    // the field does on Return runs first.
    Q_EMIT LayerSettingForm->EditLayerName->returnPressed();
    LayerSettingForm->ButtonApplyClick();

    // The row is read again after Apply, so the check sees the list as Apply left it.
    row = list.topLevelItem(0);
    ASSERT_EQ(row->text(TLayerListView::NameColumn), name);
    // The list shortens a text wider than its cell less the item's margins on both sides.
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    // With a focus-frame margin of 2, margin is 3, and the name may take at most the column width
    // less 6 pixels.
    EXPECT_LE(QFontMetrics(list.font()).horizontalAdvance(name), list.columnWidth(TLayerListView::NameColumn) - 2 * margin);
}

TEST_F(TextsFitTest, TheAboutBoxShowsItsCopyrightAndHasRoomForItsCaption)
{
    Start(false);
    MainForm->Action_AboutExecute();
    QCoreApplication::processEvents();
    ASSERT_TRUE(AboutForm->isVisible());
    EXPECT_TRUE(AboutForm->LabelCopyright->isVisible());
    EXPECT_TRUE(AboutForm->LabelCopyright->text().startsWith(QStringLiteral("Copyright"))) << AboutForm->LabelCopyright->text().toStdString();
    // The About box takes the main window's caption, so the width check below measures that same
    // text.
    EXPECT_EQ(AboutForm->windowTitle(), MainForm->windowTitle());
    // The title bar holds the caption beside the window's icon and close button.
    QFont titleFont = QApplication::font();
    // The caption is measured in a bold copy of the application font, and AboutCaptionAllowance is
    // added for the rest of the title bar.
    titleFont.setBold(true);
    EXPECT_GE(AboutForm->width(), QFontMetrics(titleFont).horizontalAdvance(AboutForm->windowTitle()) + AboutCaptionAllowance);
}

}  // namespace
