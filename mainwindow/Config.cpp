/*
 * Implements the Config window: three tabs of controls at fixed pixel positions that edit one copy
 * of the settings, Values. Each non-spontaneous show loads Values from the main form, pushes it
 * into the widgets and clears the modified flags. Font and colour handlers write straight into
 * Values, and Apply or OK first collects the remaining widgets and then hands Values to
 * TryApplyConfig. That call either names a bad field or reports which follow-up work the main form
 * needs. The text-skip ratio is previewed live on the main form. ShownTextSkipLimit_ and
 * TextSkipPreviewed_ let closing without applying put the stored limit back.
 */
#include "mainwindow/Config.h"

#include "common/Fonts.h"
#include "common/NumberParse.h"
#include "common/Numbers.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/OwnedMessageBox.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/ImageButton.h"
#include "mainwindow/LayerSettingCore.h"
#include "mainwindow/Main.h"
#include "mainwindow/SettingRanges.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// With a positive width the label's width is fixed; otherwise it is sized to its text. The label
// is returned so callers can name or restyle it.
QLabel* Caption(const QString& text, QWidget* parent, int left, int top, int width = 0)
{
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    if (width > 0)
        label->setFixedWidth(width);
    else
        label->adjustSize();
    return label;
}

// A section heading strip.
void Heading(const QString& text, QWidget* parent, int left, int top, int width)
{
    QLabel* strip = Caption(text, parent, left, top, width);
    strip->setStyleSheet(QStringLiteral("background: #d8d8d8; padding-left: 4px;"));
}

// Button ids equal item indexes, which is what Check and checkedId use as the stored setting.
// Example: two columns in width 190 give columnWidth (190 - 12) / 2 = 89, so item 1 sits at x 97,
// y 18 and item 2 would start a second row at y 38.
QButtonGroup* RadioGroup(const QString& title, const QStringList& items, QWidget* parent, const QRect& bounds, int columns = 1)
{
    auto* box = new QGroupBox(title, parent);
    box->setGeometry(bounds);
    auto* group = new QButtonGroup(box);
    const int columnWidth = (bounds.width() - 12) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        radio->setGeometry(8 + (i % columns) * columnWidth, 18 + (i / columns) * 20, columnWidth, 20);
        group->addButton(radio, i);
    }
    return group;
}

// An id with no button leaves the group's current check as it is.
void Check(QButtonGroup* group, int id)
{
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

// All bottom buttons share the strip at y 512, 32 pixels high, below the 510-pixel tab area, and
// none is made a default button.
QPushButton* BottomButton(const QString& caption, QWidget* parent, int left, int width)
{
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(left, 512, width, 32);
    return button;
}

QColor ColorOf(TColor color) { return TColorToQColor(color); }

}  // namespace

TConfigForm::TConfigForm(TMainForm& mainForm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      Main(mainForm), ShortcutTables_(std::make_unique<TShortcutTables>())
{
    setWindowTitle(QStringLiteral("Config"));
    setFixedSize(722, 544);
    ShowMessage = [this](const QString& text) { ShowOwnedMessage(this, QMessageBox::Warning, text); };

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 0, 722, 510);
    auto* display = new QWidget;
    auto* font = new QWidget;
    auto* shortcut = new QWidget;
    // Tab order must match TConfigPage, because the current index is cast to it for Initialize,
    // for error focus and for the visibility rule below.
    PageControl1->addTab(display, QStringLiteral("Display Setting"));
    PageControl1->addTab(font, QStringLiteral("Font"));
    PageControl1->addTab(shortcut, QStringLiteral("Shortcut Key"));
    BuildDisplayPage(display);
    BuildFontPage(font);
    BuildShortcutPage(shortcut);

    ButtonReset = BottomButton(QStringLiteral("Initialize"), this, 0, 100);
    PanelStatus = new QLabel(this);
    PanelStatus->setGeometry(104, 512, 314, 32);
    ButtonOK = BottomButton(QStringLiteral("OK"), this, 422, 100);
    ButtonApply = BottomButton(QStringLiteral("Apply"), this, 522, 100);
    ButtonCancel = BottomButton(QStringLiteral("Cancel"), this, 622, 100);
    connect(ButtonReset, &QPushButton::clicked, this, &TConfigForm::ButtonResetClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TConfigForm::ButtonOKClick);
    connect(ButtonApply, &QPushButton::clicked, this, &TConfigForm::ButtonApplyClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TConfigForm::ButtonCancelClick);
    // Initialize is hidden on the shortcut page and shown on the other two.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        ButtonReset->setVisible(page != static_cast<int>(TConfigPage::ShortcutKey));
    });

    PageControl1->setCurrentIndex(0);
    DrawColorPalette();
    // The flags are cleared after all building, so the dialog starts with nothing marked modified.
    Values.FontModified = Values.ColorModified = Values.ShortcutKeyModified = false;
}

// The application-wide filter goes first: the widgets it looks at are torn down after this body,
// and events sent meanwhile must not reach a filter that refers to this form.
TConfigForm::~TConfigForm() { delete ShortcutPageFilter; }

void TConfigForm::BuildDisplayPage(QWidget* page)
{
    // DisplayScale scales only the colour swatches below; everything else is placed at fixed pixel
    // positions.
    const double s = Main.DisplayScale;
    Heading(QStringLiteral("Display Minimum Size"), page, 6, 4, 344);
    TrackBarSizeLimit = new QSlider(Qt::Horizontal, page);
    TrackBarSizeLimit->setGeometry(10, 26, 336, 24);
    // Tenths of the size limit.
    TrackBarSizeLimit->setRange(RoundToInt32(SettingRange::SizeLimit.Min * 10), RoundToInt32(SettingRange::SizeLimit.Max * 10));
    TrackBarSizeLimit->setPageStep(1);
    TrackBarSizeLimit->setTickPosition(QSlider::TicksBelow);
    TrackBarSizeLimit->setValue(6);

    Heading(QStringLiteral("Grid"), page, 6, 56, 344);
    // Registers each line edit in Fields under its TConfigField. LoadControls and CollectControls
    // loop over every index up to ConfigFieldCount, so each field must be created here.
    auto field = [&](TConfigField which, const QString& text, int left, int top, int width) {
        auto* edit = new QLineEdit(text, page);
        edit->setGeometry(left, top, width, 22);
        edit->setObjectName(ConfigFieldName(which));
        Fields[static_cast<size_t>(which)] = edit;
        return edit;
    };
    Caption(QStringLiteral("MinorGrid"), page, 10, 82);
    field(TConfigField::MinorGrid, QStringLiteral("1"), 80, 80, 70);
    Caption(QStringLiteral("um, >"), page, 154, 82);
    field(TConfigField::PixelPerMinorGrid, QStringLiteral("5"), 200, 80, 50)
        ->setToolTip(QStringLiteral("Minimum pixel space, for display MinorGrid"));
    Caption(QStringLiteral("Pixel"), page, 254, 82);
    Caption(QStringLiteral("MajorGrid"), page, 10, 110);
    field(TConfigField::MajorGrid, QStringLiteral("10"), 80, 108, 70);
    Caption(QStringLiteral("* MinorGrid"), page, 154, 110);

    Heading(QStringLiteral("Display Style"), page, 6, 136, 344);
    RadioGroupCursorStyle = RadioGroup(QStringLiteral("Cursor Style"), {QStringLiteral("Cross"), QStringLiteral("Line"), QStringLiteral("XY Ruler")},
                                       page, QRect(6, 158, 110, 84));
    RadioGroupShowAxis = RadioGroup(QStringLiteral("Show Axis"),
                                    {QStringLiteral("None"), QStringLiteral("Structure Orign"), QStringLiteral("Window Center")}, page,
                                    QRect(120, 158, 130, 84));
    RadioGroupBackgroundColor = RadioGroup(QStringLiteral("Background"), {QStringLiteral("White"), QStringLiteral("Black")}, page,
                                           QRect(254, 158, 96, 84));
    RadioGroupInformation = RadioGroup(QStringLiteral("Information"),
                                       {QStringLiteral("Allways Full"), QStringLiteral("Simple at Zooming")}, page, QRect(6, 246, 150, 64));
    RadioGroupCompareWindow = RadioGroup(QStringLiteral("Compare Window"), {QStringLiteral("Vertical"), QStringLiteral("Horizontal")},
                                         page, QRect(160, 246, 190, 44), 2);
    // A background change updates the swatches' selection and the font preview at once, without
    // waiting for Apply.
    connect(RadioGroupBackgroundColor, &QButtonGroup::idClicked, this, [this] { BackgroundChanged(); });

    Heading(QStringLiteral("Other"), page, 6, 316, 344);
    CheckBoxDisplayFixedRuler = new QCheckBox(QStringLiteral("Display Fixed Ruler"), page);
    CheckBoxDisplayFixedRuler->setGeometry(10, 338, 330, 22);
    CheckBoxDrawOuterWithMouseDrag = new QCheckBox(QStringLiteral("Draw Outer with Mouse Drag"), page);
    CheckBoxDrawOuterWithMouseDrag->setGeometry(10, 360, 330, 22);
    CheckBoxSelectAndBrushSolid = new QCheckBox(QStringLiteral("Fill Layer, when Click Snaped Cursor"), page);
    CheckBoxSelectAndBrushSolid->setGeometry(10, 382, 330, 22);
    Caption(QStringLiteral("Snap Ruler"), page, 10, 412);
    field(TConfigField::SnapCoefficientOfRuler, QStringLiteral("16"), 84, 410, 40);
    Caption(QStringLiteral(", Cursor"), page, 128, 412);
    field(TConfigField::SnapCoefficientOfCursor, QStringLiteral("8"), 184, 410, 40);
    Caption(QStringLiteral("Pixcel"), page, 228, 412);

    Heading(QStringLiteral("Display Skip Text"), page, 356, 4, 360);
    RadioGroupAutoSkipMode = RadioGroup(QStringLiteral("Text Auto Skip Mode"),
                                        {QStringLiteral("None"), QStringLiteral("by ZoomRatio"), QStringLiteral("Behind Text"),
                                         QStringLiteral("Overlapping Text")},
                                        page, QRect(356, 26, 170, 100));
    connect(RadioGroupAutoSkipMode, &QButtonGroup::idClicked, this, [this] { SetTextSkipFieldEnabled(); });
    // SetTextSkipFieldEnabled finds these two labels by their object names, so the names must
    // match.
    Caption(QStringLiteral("by Zoom Ratio >"), page, 532, 28)->setObjectName(QStringLiteral("LabelTextSkip1"));
    QLineEdit* skip = field(TConfigField::TextSkipZoomRatio, QStringLiteral("0.001"), 532, 46, 80);
    Caption(QStringLiteral("um / Pixel"), page, 616, 48)->setObjectName(QStringLiteral("LabelTextSkip2"));
    // The filter previews the ratio when the field takes focus and when Return or Enter is
    // released in it.
    skip->installEventFilter(this);
    MemoDisplaySkipStrings = new QPlainTextEdit(page);
    MemoDisplaySkipStrings->setGeometry(532, 72, 184, 54);
    MemoDisplaySkipStrings->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoDisplaySkipStrings->setToolTip(QStringLiteral("- Display Skip StringList (max 100) -"));

    Heading(QStringLiteral("Draw Color Setting"), page, 356, 130, 360);
    ListBoxLineColor = new QListWidget(page);
    ListBoxLineColor->setGeometry(356, 152, 360, 62);
    ListBoxLineColor->setFlow(QListView::LeftToRight);
    ListBoxLineColor->setWrapping(true);
    ListBoxLineColor->setGridSize(QSize(118, 20));
    for (int i = 0; i < LineColorItemCount; ++i)
        ListBoxLineColor->addItem(LineColorItemCaption(i));
    connect(ListBoxLineColor, &QListWidget::itemClicked, this, [this] { ShowLineColor(); });
    PanelLineColor = new QWidget(page);
    // Swatches sit in 18 columns and 12 rows. Example: with scale 1.5 a swatch is 30 pixels and
    // the panel is 540 by 360; swatch 19 is column 0, row 1, at (0, 30).
    const int swatch = RoundToInt32(20 * s);
    PanelLineColor->setGeometry(356, 220, 18 * swatch, 12 * swatch);
    for (int i = 1; i <= ConfigColorSwatchCount; ++i) {
        auto* image = new TImageButton(PanelLineColor, i);
        image->setObjectName(QStringLiteral("ImageBrushColor%1").arg(i));
        image->setGeometry(RoundToInt32(((i - 1) % 18) * 20 * s), RoundToInt32(((i - 1) / 18) * 20 * s), swatch, swatch);
        // Press redraws the whole palette unselected, and release then marks the released swatch
        // and stores its colour.
        connect(image, &TImageButton::Pressed, this, &TConfigForm::DrawColorPalette);
        connect(image, &TImageButton::Released, this, &TConfigForm::ColorSwatchReleased);
        // Swatches are stored by their 1-based number, so slot 0 is never filled by this loop.
        ImageBrushColor[static_cast<size_t>(i)] = image;
    }
}

void TConfigForm::BuildFontPage(QWidget* page)
{
    PanelFontSetup = new QLabel(QStringLiteral("abc ABC 123"), page);
    PanelFontSetup->setGeometry(6, 6, 706, 124);
    PanelFontSetup->setAlignment(Qt::AlignCenter);
    PanelFontSetup->setAutoFillBackground(true);
    PanelFontSetup->setStyleSheet(QStringLiteral("background: black; color: white;"));
    QFont preview(QStringLiteral("Tahoma"));
    preview.setPixelSize(32);
    PanelFontSetup->setFont(preview);

    ListBoxFontKind = new QListWidget(page);
    ListBoxFontKind->setGeometry(6, 136, 150, 290);
    ListBoxFontKind->addItems({QStringLiteral("Display Font"), QStringLiteral("Information Font"), QStringLiteral("Ruler Font")});
    connect(ListBoxFontKind, &QListWidget::itemClicked, this, [this] { ShowFontSetting(); });
    ListBoxFont = new QListWidget(page);
    ListBoxFont->setGeometry(160, 136, 420, 290);
    // Each face is shown in itself.
    for (const QString& family : QFontDatabase::families()) {
        auto* item = new QListWidgetItem(family, ListBoxFont);
        item->setFont(QFont(family));
    }
    connect(ListBoxFont, &QListWidget::itemClicked, this, [this] { FontFaceClicked(); });
    ListBoxFontSize = new QListWidget(page);
    ListBoxFontSize->setGeometry(584, 136, 128, 290);
    // A row number is the stored size index, and FontPointSize gives only the point size shown for
    // it.
    for (int i = 0; i < FontSizeCount; ++i)
        ListBoxFontSize->addItem(QString::number(FontPointSize(i)));
    connect(ListBoxFontSize, &QListWidget::itemClicked, this, [this] { FontSizeClicked(); });

    SpeedButtonFontBold = new QToolButton(page);
    SpeedButtonFontBold->setText(QStringLiteral("B"));
    SpeedButtonFontBold->setCheckable(true);
    SpeedButtonFontBold->setGeometry(6, 432, 32, 32);
    SpeedButtonFontItalic = new QToolButton(page);
    SpeedButtonFontItalic->setText(QStringLiteral("I"));
    SpeedButtonFontItalic->setCheckable(true);
    SpeedButtonFontItalic->setGeometry(42, 432, 32, 32);
    connect(SpeedButtonFontBold, &QToolButton::clicked, this, [this] { FontStyleClicked(); });
    connect(SpeedButtonFontItalic, &QToolButton::clicked, this, [this] { FontStyleClicked(); });

    // Palette colours only, so that what is stored survives the settings file.
    ColorBoxFont = new QComboBox(page);
    ColorBoxFont->setGeometry(80, 436, 200, 24);
    // Combo index is swatch number minus one; FontColorChosen adds the one back.
    for (int i = 1; i <= ConfigColorSwatchCount; ++i) {
        QPixmap sample(16, 16);
        sample.fill(ColorOf(SwatchColor(i)));
        ColorBoxFont->addItem(QIcon(sample), ColorOf(SwatchColor(i)).name());
    }
    // The activated signal comes only from user choices, so setCurrentIndex in ShowFontSetting
    // does not write a colour into Values.
    connect(ColorBoxFont, &QComboBox::activated, this, &TConfigForm::FontColorChosen);
}

void TConfigForm::showEvent(QShowEvent* event)
{
    // Restoring a minimised dialog is a spontaneous show: its edits stay.
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

// Values is loaded first because every later step reads it. The modified flags are cleared last,
// after all the loading steps have run.
void TConfigForm::FormShow()
{
    Values = LoadConfigValues(Main);
    // This snapshot is the limit that closing restores if the field was previewed.
    ShownTextSkipLimit_ = Main.TextSkipLimitOfZoomRatio;
    TextSkipPreviewed_ = false;
    LoadControls();
    DrawColorPalette();
    // Opens the font page on row 0, the display font.
    ListBoxFontKind->setCurrentRow(0);
    ShowFontSetting();
    HideShortcutEditors();
    MakeShortcurKeyList();
    Values.FontModified = Values.ColorModified = Values.ShortcutKeyModified = false;
}

void TConfigForm::LoadControls()
{
    TrackBarSizeLimit->setValue(Values.TrackBarSizeLimit);
    for (int f = 0; f < ConfigFieldCount; ++f)
        Fields[static_cast<size_t>(f)]->setText(Values.Texts[static_cast<size_t>(f)]);
    CheckBoxDrawOuterWithMouseDrag->setChecked(Values.UseOuterImage);
    CheckBoxDisplayFixedRuler->setChecked(Values.DisplayFixRuler);
    CheckBoxSelectAndBrushSolid->setChecked(Values.SelectAndBrushSolid);
    Check(RadioGroupCursorStyle, Values.CursorStyle);
    Check(RadioGroupShowAxis, Values.AxisLineMode);
    Check(RadioGroupBackgroundColor, Values.BackgroundIndex);
    Check(RadioGroupInformation, Values.InformationIndex);
    Check(RadioGroupCompareWindow, Values.CompareWindowIndex);
    Check(RadioGroupAutoSkipMode, Values.AutoSkipMode);
    SetTextSkipFieldEnabled();
    MemoDisplaySkipStrings->setPlainText(Values.SkipStrings.join(QLatin1Char('\n')));
}

// checkedId is -1 when no button is checked; max turns that into choice 0.
void TConfigForm::CollectControls()
{
    Values.TrackBarSizeLimit = TrackBarSizeLimit->value();
    for (int f = 0; f < ConfigFieldCount; ++f)
        Values.Texts[static_cast<size_t>(f)] = Fields[static_cast<size_t>(f)]->text();
    Values.UseOuterImage = CheckBoxDrawOuterWithMouseDrag->isChecked();
    Values.DisplayFixRuler = CheckBoxDisplayFixedRuler->isChecked();
    Values.SelectAndBrushSolid = CheckBoxSelectAndBrushSolid->isChecked();
    Values.CursorStyle = std::max(RadioGroupCursorStyle->checkedId(), 0);
    Values.AxisLineMode = std::max(RadioGroupShowAxis->checkedId(), 0);
    Values.BackgroundIndex = std::max(RadioGroupBackgroundColor->checkedId(), 0);
    Values.InformationIndex = std::max(RadioGroupInformation->checkedId(), 0);
    Values.CompareWindowIndex = std::max(RadioGroupCompareWindow->checkedId(), 0);
    Values.AutoSkipMode = std::max(RadioGroupAutoSkipMode->checkedId(), 0);
    const QString memo = MemoDisplaySkipStrings->toPlainText();
    // An empty memo gives an empty list, since splitting empty text would give one empty string.
    Values.SkipStrings = memo.isEmpty() ? QStringList() : memo.split(QLatin1Char('\n'));
}

// On a field error it switches to the display tab, shows the reason, then focuses and selects the
// bad field, and returns false so OK leaves the window open. On success it carries out the
// follow-up work that TryApplyConfig asked for.
bool TConfigForm::ApplyConfig()
{
    CollectControls();
    const auto result = TryApplyConfig(Main, Values);
    if (const auto* error = std::get_if<TConfigFieldError>(&result)) {
        QLineEdit* field = Fields[static_cast<size_t>(error->Field)];
        PageControl1->setCurrentIndex(static_cast<int>(TConfigPage::DisplaySetting));
        ShowMessage(ConfigFieldLabel(error->Field) + QStringLiteral(": ") + error->Reason);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        return false;
    }
    const TConfigApplied& applied = std::get<TConfigApplied>(result);
    if (applied.TextSkipFieldRaised)
        Fields[static_cast<size_t>(TConfigField::TextSkipZoomRatio)]->setText(QStringLiteral("0.001"));
    if (applied.DisplayFontChanged) {
        // Remeasuring texts in the new display font can take a while, hence the wait cursor around
        // it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Main.MeasureTextsInDisplayFont();
        QApplication::restoreOverrideCursor();
    }
    if (applied.NeedSetBkColor)
        Main.SetBkColor();
    ApplyShortcutPage();
    // The applied limit becomes the one to restore, so a later close does not undo it.
    ShownTextSkipLimit_ = Main.TextSkipLimitOfZoomRatio;
    TextSkipPreviewed_ = false;
    PanelStatus->clear();
    Main.PanelMainCilentResize();  // the compare-window choice lays the two windows out again
    Main.CADImages[0]->ShowFixRulerPanels(Main.DisplayFixRuler);
    Main.CADImages[1]->ShowFixRulerPanels(Main.DisplayFixRuler);
    // Only windows that show a structure are redrawn.
    for (TCADImageForm* window : Main.CADImages) {
        if (window != nullptr && window->StructureIndex >= 0)
            window->TimerCADImageDraw->start();
    }
    return true;
}

void TConfigForm::ButtonOKClick()
{
    if (ApplyConfig())
        close();
}

void TConfigForm::ButtonApplyClick() { ApplyConfig(); }

void TConfigForm::ButtonCancelClick() { close(); }

void TConfigForm::closeEvent(QCloseEvent* event)
{
    // Closing discards the edits; a previewed text-skip limit goes back to the stored one.
    if (TextSkipPreviewed_) {
        Main.TextSkipLimitOfZoomRatio = ShownTextSkipLimit_;
        TextSkipPreviewed_ = false;
        Main.RedrawLayoutWindows();
    }
    HideShortcutEditors();
    QWidget::closeEvent(event);
}

// Resets defaults for the current page only, then FormShow reloads every control from the main
// form. Unapplied edits on the other pages are lost too.
void TConfigForm::ButtonResetClick()
{
    const TConfigPage page = static_cast<TConfigPage>(PageControl1->currentIndex());
    // A true result means the display font changed, so texts are measured again.
    if (InitializeConfigDefaults(Main, page))
        Main.MeasureTextsInDisplayFont();
    Main.ShowSnapGrid();
    Main.ComboBoxDirection->setCurrentIndex(Main.Direction);
    FormShow();
}

// Every swatch is drawn unselected over the main form's current background colour, not the one
// picked in this window.
void TConfigForm::DrawColorPalette()
{
    for (int i = 1; i <= ConfigColorSwatchCount; ++i) {
        TImageButton* image = ImageBrushColor[static_cast<size_t>(i)];
        image->setPixmap(QPixmap::fromImage(ColorSwatchImage(SwatchColor(i), Main.BackGroundColor, image->width(), image->height(), false)));
    }
}

// An index outside 1..ConfigColorSwatchCount leaves both the palette and PanelLineColorTag
// unchanged.
void TConfigForm::SelectPaletteColor(int index)
{
    if (index < 1 || index > ConfigColorSwatchCount)
        return;
    TImageButton* image = ImageBrushColor[static_cast<size_t>(index)];
    image->setPixmap(QPixmap::fromImage(ColorSwatchImage(SwatchColor(index), Main.BackGroundColor, image->width(), image->height(), true)));
    PanelLineColorTag = index;
}

// The colour is stored only when a colour item is selected, yet ColorModified is set either way.
void TConfigForm::ColorSwatchReleased(int tag)
{
    SelectPaletteColor(tag);
    const int item = ListBoxLineColor->currentRow();
    if (item >= 0 && item < LineColorItemCount)
        Values.Color(LineColorItem(item)) = SwatchColor(tag);
    Values.ColorModified = true;
}

// With no item selected the colour is 0. The colour is first rounded to the palette, so the
// closest swatch is marked.
void TConfigForm::ShowLineColor()
{
    const int item = ListBoxLineColor->currentRow();
    const TColor color = item >= 0 && item < LineColorItemCount ? Values.Color(LineColorItem(item)) : 0;
    DrawColorPalette();
    SelectPaletteColor(ColorSwatchOfColor(RoundColorToPalette(color), ConfigColorSwatchCount));
}

void TConfigForm::BackgroundChanged()
{
    Values.BackgroundIndex = std::max(RadioGroupBackgroundColor->checkedId(), 0);
    ShowLineColor();
    ShowFontSetting();
}

// No selected row (-1) is clamped to the first font kind.
TFontKind TConfigForm::ChosenFontKind() const { return static_cast<TFontKind>(std::clamp(ListBoxFontKind->currentRow(), 0, FontKindCount - 1)); }

void TConfigForm::UpdateFontPreview()
{
    const TConfigFont& font = Values.Fonts[static_cast<size_t>(ChosenFontKind())];
    QFont preview(font.Name);
    SetFontPointSize(preview, FontPointSize(font.Size));
    preview.setBold(font.Bold);
    preview.setItalic(font.Italic);
    PanelFontSetup->setFont(preview);
    // The preview background follows the picked background index (1 is black), not the main form's
    // current colour.
    const bool black = Values.BackgroundIndex == 1;
    PanelFontSetup->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                                      .arg(black ? QStringLiteral("black") : QStringLiteral("white"),
                                           ColorOf(Values.FontColor(ChosenFontKind())).name()));
}

void TConfigForm::ShowFontSetting()
{
    TConfigFont& font = Values.Fonts[static_cast<size_t>(ChosenFontKind())];
    // A size index past the list shows (and keeps) its last entry; a negative one its first.
    font.Size = std::clamp(font.Size, 0, FontSizeCount - 1);
    // MatchFixedString matches the whole name without regard to case; a face that is not installed
    // leaves no row selected.
    const QList<QListWidgetItem*> faces = ListBoxFont->findItems(font.Name, Qt::MatchFixedString);
    ListBoxFont->setCurrentItem(faces.isEmpty() ? nullptr : faces.front());
    if (faces.isEmpty())
        ListBoxFont->clearSelection();
    ListBoxFontSize->setCurrentRow(font.Size);
    // Swatch numbers start at 1 and combo rows at 0, hence the minus one.
    ColorBoxFont->setCurrentIndex(ColorSwatchOfColor(RoundColorToPalette(Values.FontColor(ChosenFontKind())), ConfigColorSwatchCount) - 1);
    SpeedButtonFontBold->setChecked(font.Bold);
    SpeedButtonFontItalic->setChecked(font.Italic);
    UpdateFontPreview();
}

void TConfigForm::FontFaceClicked()
{
    if (ListBoxFont->currentItem() == nullptr)
        return;
    Values.Fonts[static_cast<size_t>(ChosenFontKind())].Name = ListBoxFont->currentItem()->text();
    Values.FontModified = true;
    UpdateFontPreview();
}

void TConfigForm::FontSizeClicked()
{
    if (ListBoxFontSize->currentRow() < 0)
        return;
    Values.Fonts[static_cast<size_t>(ChosenFontKind())].Size = ListBoxFontSize->currentRow();
    Values.FontModified = true;
    UpdateFontPreview();
}

void TConfigForm::FontStyleClicked()
{
    TConfigFont& font = Values.Fonts[static_cast<size_t>(ChosenFontKind())];
    font.Bold = SpeedButtonFontBold->isChecked();
    font.Italic = SpeedButtonFontItalic->isChecked();
    Values.FontModified = true;
    UpdateFontPreview();
}

// Index -1 means nothing is chosen, and it is ignored.
void TConfigForm::FontColorChosen(int index)
{
    if (index < 0)
        return;
    Values.FontColor(ChosenFontKind()) = SwatchColor(index + 1);
    Values.FontModified = true;
    UpdateFontPreview();
}

void TConfigForm::SetTextSkipFieldEnabled()
{
    // Id 1 is the by-zoom-ratio mode, the only mode that uses the field and its two labels.
    const bool byZoomRatio = RadioGroupAutoSkipMode->checkedId() == 1;
    Fields[static_cast<size_t>(TConfigField::TextSkipZoomRatio)]->setEnabled(byZoomRatio);
    for (const char* name : {"LabelTextSkip1", "LabelTextSkip2"}) {
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            label->setEnabled(byZoomRatio);
    }
}

// Parses the trimmed text and shows a message and returns false if it is not a number. Values
// below 0.001 make the field show 0.001, and the main form's limit is set from
// TextSkipLimitOfValue of the parsed value. The layout windows redraw at once, and the preview is
// marked so that closing restores the snapshot.
bool TConfigForm::PreviewTextSkip()
{
    QLineEdit* field = Fields[static_cast<size_t>(TConfigField::TextSkipZoomRatio)];
    const std::optional<double> value = ParseDecimalText(field->text().trimmed());
    if (!value) {
        ShowMessage(ConfigFieldLabel(TConfigField::TextSkipZoomRatio) + QStringLiteral(": must be a number (\".\" as decimal point)"));
        return false;
    }
    if (*value < 0.001)
        field->setText(QStringLiteral("0.001"));
    Main.TextSkipLimitOfZoomRatio = TextSkipLimitOfValue(*value);
    TextSkipPreviewed_ = true;
    Main.RedrawLayoutWindows();
    return true;
}

bool TConfigForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Fields[static_cast<size_t>(TConfigField::TextSkipZoomRatio)]) {
        // Focus coming back from the message box is no new entry, or the box would return.
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
            && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            PreviewTextSkip();
        // Acting on release and skipping auto-repeat makes a held key preview only once.
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat())
                PreviewTextSkip();
        }
    }
    // The base filter's result is returned, so the field still gets the event after any preview.
    return QWidget::eventFilter(watched, event);
}
