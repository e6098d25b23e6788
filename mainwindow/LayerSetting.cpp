/*
 * Runs the Layer Setup window, which edits a working copy of the layer table (TempLayers_,
 * TempLayersDisplayOrder, LayerRows) on three tabs: colour and pattern, wire role, and
 * cross-section values. LoadFromMainWindow copies the main window's layers in and refills the
 * three TLayerSettingList views. Each selection handler fills the controls while Loading_ is true,
 * and edits write back to the copy only when Loading_ is false. Apply, OK and SaveSetup push the
 * copy to the main window through AllApplyColorAndStyle. Closing reloads from the main window,
 * which drops anything not pushed.
 */
#include "mainwindow/LayerSetting.h"

#include "common/Numbers.h"
#include "common/NumberParse.h"
#include "layoutdb/TechnologyFile.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/OwnedMessageBox.h"
#include "layoutwindow/ScreenPlacement.h"
#include "mainwindow/ImageButton.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/Main.h"
#include "mainwindow/RecentFiles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Columns shared by the three lists. LayerCaption holds slot + 1, which RowSlot reads back.
enum LayerColumn { LayerCaption, LayerName, LayerSwatch, LayerVisible };
// Cross-section cells from CrossSectionCells fill the columns from here on, after the caption,
// name and swatch.
constexpr int CrossSectionFirstCell = 3;  // column "O"

// The schematic images: role, bounds, label.
struct TShapeImage {
    // The wire role code. It becomes the button tag that ImageShapeClick receives, and 0 is the
    // button that clears a role.
    int Role;
    // Position and size on the wire page, in page pixels.
    QRect Bounds;
    // Null for extra pieces of a role that already has a caption.
    const char* Label;
    char LabelSide = 'R';  // beside the image: R right, L left, B below
};
// Several entries share a role, three pieces for 1 and two for 2. Each piece is its own button,
// and all of them show the same holder layer.
const TShapeImage ShapeImages[] = {
    {13, {256, 8, 128, 28}, "Metal5"},   {12, {286, 36, 48, 30}, "Via4"},     {11, {256, 66, 148, 28}, "Metal4"},
    {10, {322, 94, 48, 30}, "Via3"},     {9, {287, 124, 148, 28}, "Metal3"},  {8, {364, 152, 48, 30}, "Via2"},
    {7, {344, 182, 148, 28}, "Metal2"},  {6, {412, 210, 48, 30}, "Via1"},     {5, {250, 240, 340, 28}, "Metal1"},
    {1, {264, 268, 33, 106}, "Contact", 'B'}, {1, {326, 268, 33, 68}, nullptr},    {1, {440, 268, 33, 28}, nullptr},
    {3, {418, 296, 72, 28}, "Poly2", 'L'},    {2, {313, 336, 166, 28}, "Poly1"},   {4, {518, 322, 116, 54}, "High-resi", 'B'},
    {2, {538, 336, 76, 28}, nullptr},    {0, {554, 11, 80, 60}, "None", 'B'},
};

QString ListFontFamily() { return QStringLiteral("ＭＳ Ｐゴシック"); }

// Swatches and boxes of the three lists, drawn from the working copy.
class TLayerSettingDelegate : public QStyledItemDelegate {
public:
    // Holds references to the form's working table and to the main data, so it must not outlive
    // them. VisibleBox is set only for the colour page, whose column 3 is the V box; on the other
    // two pages column 3 is text.
    TLayerSettingDelegate(const TLayerTable& layers, const TMainFormData& data, bool visibleBox, QObject* parent)
        : QStyledItemDelegate(parent), Layers(layers), Data(data), VisibleBox(visibleBox)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int slot = index.siblingAtColumn(LayerCaption).data().toInt() - 1;
        // Only the swatch column, and the V column when VisibleBox is set, are custom-drawn. Every
        // other cell, and any row without a valid caption, is drawn by the base class.
        if (slot < 0 || slot >= LayerSlotCount || (index.column() != LayerSwatch && !(VisibleBox && index.column() == LayerVisible))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const TLAYER& layer = Layers[static_cast<size_t>(slot)];
        if (index.column() == LayerSwatch)
            painter->drawImage(option.rect.topLeft(), LayerSwatchImage(layer, Data.BackGroundColor, option.rect.width(), option.rect.height()));
        else
            DrawLayerCheckBox(painter, option.rect, layer.Visible, Data.DisplayScale);
    }

private:
    const TLayerTable& Layers;
    const TMainFormData& Data;
    bool VisibleBox;
};

// These buttons never become the default button, so Enter in a line edit reaches only that edit's
// returnPressed handler. Every bottom button is 30 pixels high.
QPushButton* BottomButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFixedHeight(30);
    return button;
}

}  // namespace

TLayerSettingList::TLayerSettingList(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column widths are set by the owner and must stay fixed, because ListViewLayerMouseUp and
    // ListViewLayerDblClick compute cell positions from them.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    QFont listFont(ListFontFamily());
    listFont.setPixelSize(13);
    setFont(listFont);
}

int TLayerSettingList::RowSlot(const QTreeWidgetItem* row) const
{
    if (row == nullptr)
        return -1;
    bool ok = false;
    // Reads the caption column; it matches TLayerListView::RowSlot, so a caption outside
    // 1..LayerSlotCount gives -1.
    const int caption = row->text(0).toInt(&ok);
    return ok && caption >= 1 && caption <= LayerSlotCount ? caption - 1 : -1;
}

int TLayerSettingList::SelectedSlot() const
{
    const QList<QTreeWidgetItem*> rows = selectedItems();
    return rows.isEmpty() ? -1 : RowSlot(rows.front());
}

// A linear search over the rows. It returns nullptr when the slot has no row, for example an
// unused layer in the wire list.
QTreeWidgetItem* TLayerSettingList::RowOfSlot(int slot) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (RowSlot(topLevelItem(i)) == slot)
            return topLevelItem(i);
    }
    return nullptr;
}

void TLayerSettingList::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    Q_EMIT MouseReleased(event->button(), event->position().toPoint().x());
}

void TLayerSettingList::enterEvent(QEnterEvent* event)
{
    // Focus follows the mouse into the list, so keys act on it without a click first.
    setFocus();
    QTreeWidget::enterEvent(event);
}

void TLayerSettingList::dragMoveEvent(QDragMoveEvent* event)
{
    // A drop lands only on a row itself, never between rows or below the last one.
    if (event->source() == this && itemAt(event->position().toPoint()) != nullptr)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TLayerSettingList::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // The current item is taken as the dragged row.
    QTreeWidgetItem* dragged = currentItem();
    if (event->source() != this || target == nullptr || dragged == nullptr) {
        event->ignore();
        return;
    }
    // The list itself moves nothing: the owner reorders and refills it.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    Q_EMIT RowDropped(indexOfTopLevelItem(dragged), indexOfTopLevelItem(target));
}

TLayerSettingForm::TLayerSettingForm(TMainForm& mainForm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      Main(mainForm), TempLayers_(std::make_unique<TLayerTable>())
{
    setWindowTitle(QStringLiteral("Layer Setup"));
    setFixedSize(666, 520);
    // File choices and messages go through these stored callables. Each returns an empty string
    // when cancelled.
    ChooseLoadFile = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QString(), folder, QStringLiteral("technology file (*.tec)"));
    };
    ChooseSaveFile = [this](const QString& folder) {
        QFileDialog dialog(this, QString(), folder, QStringLiteral("technology file (*.tec)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets ".tec" added.
        dialog.setDefaultSuffix(QStringLiteral("tec"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front() : QString();
    };
    ShowMessage = [this](const QString& text) { ShowOwnedMessage(this, QMessageBox::Information, text); };

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 0, 666, 484);
    auto* colorPage = new QWidget;
    auto* wirePage = new QWidget;
    auto* crossPage = new QWidget;
    PageControl1->addTab(colorPage, QStringLiteral("Color Pattern"));
    PageControl1->addTab(wirePage, QStringLiteral("Wire Structure"));
    PageControl1->addTab(crossPage, QStringLiteral("CrossSection"));
    BuildColorPage(colorPage);
    BuildWirePage(wirePage);
    BuildCrossSectionPage(crossPage);
    // Switching tabs focuses that tab's list. The wire tab also redraws its shapes, because colour
    // edits made on the first tab change what they show.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        TLayerSettingList* lists[] = {ListViewLayer, ListViewWireStructure, ListViewCrossSection};
        if (page >= 0 && page < 3)
            lists[page]->setFocus();
        if (page == 1)
            SetAllShapeColorAndPattern();
    });

    ButtonLoadSetup = BottomButton(QStringLiteral("LoadSetup"), this);
    ButtonSaveSetup = BottomButton(QStringLiteral("SaveSetup"), this);
    ButtonOK = BottomButton(QStringLiteral("OK"), this);
    ButtonApply = BottomButton(QStringLiteral("Apply"), this);
    ButtonCancel = BottomButton(QStringLiteral("Cancel"), this);
    ButtonLoadSetup->setGeometry(4, 486, 90, 30);
    ButtonSaveSetup->setGeometry(98, 486, 90, 30);
    ButtonOK->setGeometry(390, 486, 88, 30);
    ButtonApply->setGeometry(482, 486, 88, 30);
    ButtonCancel->setGeometry(574, 486, 88, 30);
    connect(ButtonLoadSetup, &QPushButton::clicked, this, &TLayerSettingForm::ButtonLoadSetupClick);
    connect(ButtonSaveSetup, &QPushButton::clicked, this, &TLayerSettingForm::ButtonSaveSetupClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TLayerSettingForm::ButtonOKClick);
    connect(ButtonApply, &QPushButton::clicked, this, &TLayerSettingForm::ButtonApplyClick);
    // Cancel only closes the window; closeEvent then throws away what was not applied.
    connect(ButtonCancel, &QPushButton::clicked, this, &QWidget::close);

    // Creation: nothing selected, page 1.
    SelectedLayerIndex = -1;
    // Until a load, every working layer has 8x8 black pattern bitmaps for both backgrounds.
    for (TLAYER& layer : *TempLayers_) {
        layer.PatternBitmapBkBlack = QImage(8, 8, QImage::Format_RGB32);
        layer.PatternBitmapBkBlack.fill(Qt::black);
        layer.PatternBitmapBkWhite = layer.PatternBitmapBkBlack;
    }
    // LayerRows is the colour page's row order. It starts equal to the display order and differs
    // from it only after drag moves.
    TempLayersDisplayOrder = TMainFormData::IdentityLayerOrder();
    LayerRows = TempLayersDisplayOrder;
    // -1 means no colour or pattern swatch is picked.
    GroupBoxColorTag = -1;
    GroupBoxBrushStyleTag = -1;
    PageControl1->setCurrentIndex(0);
}

TLayerSettingForm::~TLayerSettingForm() = default;

TColor TLayerSettingForm::Background() const { return Main.BackGroundColor; }

void TLayerSettingForm::BuildColorPage(QWidget* page)
{
    const double s = Main.DisplayScale;
    ListViewLayer = new TLayerSettingList(page);
    ListViewLayer->setGeometry(4, 4, 196, 414);
    ListViewLayer->setColumnCount(4);
    ListViewLayer->setHeaderLabels({QStringLiteral("Layer"), QStringLiteral("Name"), QString(), QStringLiteral("V")});
    for (const auto& [column, width] : {std::pair{0, 44}, std::pair{1, 84}, std::pair{2, 30}, std::pair{3, 20}})
        ListViewLayer->setColumnWidth(column, width);
    ListViewLayer->setDragEnabled(true);
    ListViewLayer->setAcceptDrops(true);
    ListViewLayer->setDragDropMode(QAbstractItemView::DragDrop);
    ListViewLayer->setDefaultDropAction(Qt::MoveAction);
    ListViewLayer->setItemDelegate(new TLayerSettingDelegate(*TempLayers_, Main, true, ListViewLayer));
    connect(ListViewLayer, &QTreeWidget::itemSelectionChanged, this, &TLayerSettingForm::ListViewLayerSelectItem);
    connect(ListViewLayer, &TLayerSettingList::MouseReleased, this, &TLayerSettingForm::ListViewLayerMouseUp);
    connect(ListViewLayer, &QTreeWidget::itemDoubleClicked, this, &TLayerSettingForm::ListViewLayerDblClick);
    connect(ListViewLayer, &TLayerSettingList::RowDropped, this, &TLayerSettingForm::LayerRowDropped);

    // An in-place name editor over the list's viewport. Enter copies its text into EditLayerName
    // and applies it, so both editors write the name the same way.
    EditLayerName2 = new QLineEdit(ListViewLayer->viewport());
    EditLayerName2->hide();
    connect(EditLayerName2, &QLineEdit::returnPressed, this, [this] {
        EditLayerName->setText(EditLayerName2->text());
        ApplyColorAndStyle();
        EditLayerName2->hide();
    });

    auto speedButton = [page](const QString& caption, const QString& hint, int left) {
        auto* button = new QToolButton(page);
        button->setText(caption);
        button->setToolTip(hint);
        button->setGeometry(left, 422, 60, 24);
        return button;
    };
    SpeedButtonAllLayerVisible = speedButton(QStringLiteral("All V"), QStringLiteral("All Layer Visible"), 4);
    SpeedButtonAllLayerNotVisible = speedButton(QStringLiteral("All NV"), QStringLiteral("All Layer Not Visible"), 68);
    SpeedButtonTechFileInit = speedButton(QStringLiteral("Init"), QStringLiteral("Initialize Layer Setting"), 132);
    connect(SpeedButtonAllLayerVisible, &QToolButton::clicked, &Main, &TMainForm::Action_AllLayerVisibleExecute);
    connect(SpeedButtonAllLayerNotVisible, &QToolButton::clicked, &Main, &TMainForm::Action_AllLayerNotVisibleExecute);
    connect(SpeedButtonTechFileInit, &QToolButton::clicked, &Main, &TMainForm::Action_InitializeLayerSettingExecute);

    LabelLayerNumber = new QLabel(QStringLiteral("Layer: "), page);
    LabelLayerNumber->setGeometry(206, 6, 80, 20);
    EditLayerName = new QLineEdit(page);
    EditLayerName->setGeometry(290, 4, 200, 22);
    connect(EditLayerName, &QLineEdit::returnPressed, this, &TLayerSettingForm::ApplyColorAndStyle);
    CheckBoxVisible = new QCheckBox(QStringLiteral("Visible"), page);
    CheckBoxVisible->setGeometry(500, 4, 80, 22);
    connect(CheckBoxVisible, &QCheckBox::clicked, this, &TLayerSettingForm::CheckBoxVisibleClick);

    const int swatch = RoundToInt32(24 * s);
    // Position p goes to column p % 18 and row p / 18 on a 24-unit grid, scaled by s. At s = 1,
    // position 19 lands at x = 30, y = 40.
    auto placeSwatch = [&](TImageButton* image, int position) {
        image->setGeometry(RoundToInt32(((position % 18) * 24 + 6) * s), RoundToInt32(((position / 18) * 24 + 16) * s), swatch, swatch);
    };
    GroupBoxColor = new QGroupBox(QStringLiteral("Color"), page);
    // The colour box has room for 18 x 12 swatches and the pattern box below it for 18 x 4.
    GroupBoxColor->setGeometry(204, 30, RoundToInt32(18 * 24 * s) + 12, RoundToInt32(12 * 24 * s) + 22);
    // Colour swatches use 1..LayerColorSwatchCount, and entry 0 of ImageBrushColor stays unset. A
    // press clears the highlights only while a layer is selected, and the release selects and
    // applies.
    for (int i = 1; i <= LayerColorSwatchCount; ++i) {
        auto* image = new TImageButton(GroupBoxColor, i);
        image->setObjectName(QStringLiteral("ImageBrushColor%1").arg(i));
        placeSwatch(image, i - 1);
        connect(image, &TImageButton::Pressed, this, [this] {
            if (ListViewLayer->SelectedSlot() >= 0)
                ClearColorAllSelection();
        });
        connect(image, &TImageButton::Released, this, &TLayerSettingForm::ColorSwatchReleased);
        ImageBrushColor[static_cast<size_t>(i)] = image;
    }
    GroupBoxBrushStyle = new QGroupBox(QStringLiteral("BrushStyle"), page);
    GroupBoxBrushStyle->setGeometry(204, GroupBoxColor->geometry().bottom() + 4, GroupBoxColor->width(), RoundToInt32(4 * 24 * s) + 22);
    // Pattern swatches use 0..PatternSwatchCount-1. A press clears the highlights whether or not a
    // layer is selected.
    for (int i = 0; i < PatternSwatchCount; ++i) {
        auto* image = new TImageButton(GroupBoxBrushStyle, i);
        image->setObjectName(QStringLiteral("ImageBrushStyle%1").arg(i));
        placeSwatch(image, i);
        connect(image, &TImageButton::Pressed, this, &TLayerSettingForm::ClearStyleAllSelection);
        connect(image, &TImageButton::Released, this, &TLayerSettingForm::StyleSwatchReleased);
        ImageBrushStyle[static_cast<size_t>(i)] = image;
    }
}

void TLayerSettingForm::BuildWirePage(QWidget* page)
{
    ListViewWireStructure = new TLayerSettingList(page);
    ListViewWireStructure->setGeometry(4, 4, 240, 440);
    ListViewWireStructure->setColumnCount(4);
    ListViewWireStructure->setHeaderLabels({QStringLiteral("Layer"), QStringLiteral("Name"), QString(), QStringLiteral("Wire")});
    for (const auto& [column, width] : {std::pair{0, 44}, std::pair{1, 84}, std::pair{2, 30}, std::pair{3, 50}})
        ListViewWireStructure->setColumnWidth(column, width);
    ListViewWireStructure->setItemDelegate(new TLayerSettingDelegate(*TempLayers_, Main, false, ListViewWireStructure));
    connect(ListViewWireStructure, &QTreeWidget::itemSelectionChanged, this, &TLayerSettingForm::ListViewWireStructureSelectItem);
    // Each piece is a button tagged with its role.
    for (const TShapeImage& shape : ShapeImages) {
        auto* image = new TImageButton(page, shape.Role);
        image->setGeometry(shape.Bounds);
        if (shape.Role == 0)
            image->setToolTip(QStringLiteral("レイヤー設定の取り消し用"));
        connect(image, &TImageButton::Released, this, &TLayerSettingForm::ImageShapeClick);
        ImageShapes.push_back(image);
        if (shape.Label == nullptr)
            continue;
        // The caption is a second button with the same role tag, so clicking the text acts like
        // clicking the shape.
        auto* label = new TImageButton(page, shape.Role);
        label->setText(QString::fromLatin1(shape.Label));
        // Only role 4's caption is left without the white background.
        label->setAutoFillBackground(shape.Role != 4);
        label->setStyleSheet(shape.Role != 4 ? QStringLiteral("background: white; color: black;") : QString());
        label->adjustSize();
        // B puts the caption under the shape, left-aligned, and L puts it 4 pixels to the left.
        // Otherwise it goes 4 pixels to the right: for Metal5, bounds (256, 8, 128, 28) have
        // right() = 383, so the caption goes to (387, 12).
        if (shape.LabelSide == 'B')
            label->move(shape.Bounds.left(), shape.Bounds.bottom() + 4);
        else if (shape.LabelSide == 'L')
            label->move(shape.Bounds.left() - label->width() - 4, shape.Bounds.top() + 4);
        else
            label->move(shape.Bounds.right() + 4, shape.Bounds.top() + 4);
        connect(label, &TImageButton::Released, this, &TLayerSettingForm::ImageShapeClick);
    }
    auto* notWire = new QLabel(QStringLiteral("(Poly1 -> not wire)"), page);
    notWire->adjustSize();
    notWire->move(518, 302);
}

void TLayerSettingForm::BuildCrossSectionPage(QWidget* page)
{
    ListViewCrossSection = new TLayerSettingList(page);
    ListViewCrossSection->setGeometry(4, 4, 426, 440);
    ListViewCrossSection->setColumnCount(11);
    ListViewCrossSection->setHeaderLabels({QStringLiteral("Layer"), QStringLiteral("Name"), QString(), QStringLiteral("O"),
                                           QStringLiteral("R"), QStringLiteral("T"), QStringLiteral("Y"), QStringLiteral("D"),
                                           QStringLiteral("S"), QStringLiteral("H"), QStringLiteral("B")});
    // Widths for the caption, name, swatch and the eight cross-section columns O..B.
    const int widths[] = {44, 84, 26, 36, 24, 24, 40, 40, 40, 40, 24};
    for (int c = 0; c < 11; ++c) {
        ListViewCrossSection->setColumnWidth(c, widths[c]);
        if (c >= CrossSectionFirstCell)
            ListViewCrossSection->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    ListViewCrossSection->setItemDelegate(new TLayerSettingDelegate(*TempLayers_, Main, false, ListViewCrossSection));
    connect(ListViewCrossSection, &QTreeWidget::itemSelectionChanged, this, &TLayerSettingForm::ListViewCrossSectionSelectItem);

    auto* group = new QGroupBox(QStringLiteral("LayerType"), page);
    group->setGeometry(436, 4, 220, 132);
    auto* buttons = new QButtonGroup(this);
    const char* kinds[] = {"Another", "Diffution", "Active, LOCOS", "Contact, Via", "Wire"};
    for (int k = 0; k < 5; ++k) {
        auto* radio = new QRadioButton(QString::fromLatin1(kinds[k]), group);
        radio->setGeometry(10, 18 + k * 22, 200, 20);
        buttons->addButton(radio, k);
        RadioGroupLayerKind[static_cast<size_t>(k)] = radio;
        // A kind click first applies the current edits. The enabled states follow the new kind
        // only when those values parse.
        connect(radio, &QRadioButton::clicked, this, [this, k] {
            if (ApplyCrossSectionParameter())
                SetLayerKindStates(k);
        });
    }
    CheckBoxReverceData = new QCheckBox(QStringLiteral("ReverceData"), page);
    CheckBoxReverceData->setGeometry(440, 140, 200, 22);
    connect(CheckBoxReverceData, &QCheckBox::clicked, this, [this] { ApplyCrossSectionParameter(); });
    // Each caption also becomes the edit's object name, which CrossSectionFieldEnter puts into its
    // error message.
    const std::pair<const char*, QLineEdit**> edits[] = {
        {"Process Order", &EditLayerProcessOrder}, {"Origin Y", &EditLayerOriginY},
        {"Depth", &EditLayerDepth},                {"Side Diffusion", &EditLayerSideDiffution},
        {"Deposit Height", &EditLayerDepthHeight}, {"Taper", &EditLayerTaper},
    };
    int top = 168;
    for (const auto& [caption, field] : edits) {
        auto* label = new QLabel(QString::fromLatin1(caption), page);
        label->setGeometry(440, top, 110, 22);
        auto* edit = new QLineEdit(page);
        edit->setGeometry(552, top, 100, 22);
        edit->setObjectName(QString::fromLatin1(caption));
        // The buddy link is how SetLayerKindStates finds the label of each edit.
        label->setBuddy(edit);
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] { CrossSectionFieldEnter(edit); });
        *field = edit;
        top += 28;
    }
    CheckBoxFlatBottom = new QCheckBox(QStringLiteral("LayerBottom Flat"), page);
    CheckBoxFlatBottom->setGeometry(440, top + 4, 200, 22);
    connect(CheckBoxFlatBottom, &QCheckBox::clicked, this, [this] { ApplyCrossSectionParameter(); });
    // Kind 0 disables everything except Process Order until a layer is picked.
    SetLayerKindStates(0);
}

// A programmatic show, such as the one in OpenOnLayer, clears all swatch highlights. OpenOnLayer
// then highlights the picked layer's swatches again.
void TLayerSettingForm::showEvent(QShowEvent* event)
{
    // Restoring a minimised dialog is a spontaneous show: its edits stay as they are.
    if (!event->spontaneous())
        SetColorAndStyleInit();
    QWidget::showEvent(event);
}

void TLayerSettingForm::closeEvent(QCloseEvent* event)
{
    // Cancel and the title bar drop what Apply, OK or SaveSetup did not commit; after OK this
    // reloads what was just committed.
    LoadFromMainWindow();
    QWidget::closeEvent(event);
}

// Only the pictures are redrawn. The two tags keep their values, and callers reset or set them.
void TLayerSettingForm::SetColorAndStyleInit()
{
    ClearColorAllSelection();
    ClearStyleAllSelection();
}

void TLayerSettingForm::ClearColorAllSelection()
{
    for (int i = 1; i <= LayerColorSwatchCount; ++i) {
        TImageButton* image = ImageBrushColor[static_cast<size_t>(i)];
        // Each swatch is redrawn at its button's size without a highlight, against the main
        // window's background.
        image->setPixmap(QPixmap::fromImage(ColorSwatchImage(SwatchColor(i), Background(), image->width(), image->height(), false)));
    }
}

void TLayerSettingForm::ClearStyleAllSelection()
{
    for (int i = 0; i < PatternSwatchCount; ++i) {
        TImageButton* image = ImageBrushStyle[static_cast<size_t>(i)];
        image->setPixmap(
            QPixmap::fromImage(PatternSwatchImage(i, Background(), Main.TextColor, image->width(), image->height(), false)));
    }
}

void TLayerSettingForm::SetColorSelect(int colorIndex)
{
    // An index outside 1..LayerColorSwatchCount changes nothing, the tag included, which is why
    // ListViewLayerSelectItem sets the tag to -1 first.
    if (colorIndex < 1 || colorIndex > LayerColorSwatchCount)
        return;
    TImageButton* image = ImageBrushColor[static_cast<size_t>(colorIndex)];
    image->setPixmap(QPixmap::fromImage(ColorSwatchImage(SwatchColor(colorIndex), Background(), image->width(), image->height(), true)));
    GroupBoxColorTag = colorIndex;
}

void TLayerSettingForm::SetStyleSelect(int styleIndex)
{
    // An index outside 0..PatternSwatchCount-1 changes nothing, the tag included.
    if (styleIndex < 0 || styleIndex >= PatternSwatchCount)
        return;
    TImageButton* image = ImageBrushStyle[static_cast<size_t>(styleIndex)];
    image->setPixmap(
        QPixmap::fromImage(PatternSwatchImage(styleIndex, Background(), Main.TextColor, image->width(), image->height(), true)));
    GroupBoxBrushStyleTag = styleIndex;
}

void TLayerSettingForm::ColorSwatchReleased(int tag)
{
    // With no layer selected, a colour click is ignored completely.
    if (ListViewLayer->SelectedSlot() < 0)
        return;
    SetColorSelect(tag);
    ApplyColorAndStyle();
}

void TLayerSettingForm::StyleSwatchReleased(int tag)
{
    // No selection check is made here. Without a selected layer the swatch and tag still change,
    // and ApplyColorAndStyle writes nothing.
    SetStyleSelect(tag);
    ApplyColorAndStyle();
}

// The delegates draw from TempLayers, so a viewport update is enough to show changed swatches and
// boxes.
void TLayerSettingForm::RepaintLists()
{
    for (TLayerSettingList* list : {ListViewLayer, ListViewWireStructure, ListViewCrossSection})
        list->viewport()->update();
}

void TLayerSettingForm::FillLayerList()
{
    ListViewLayer->clear();
    QList<QTreeWidgetItem*> rows;
    // One row for every entry of LayerRows, used or not. Each entry must be a slot in 0..255,
    // since it indexes the working table.
    for (const int16_t slot : LayerRows)
        rows.append(new QTreeWidgetItem({QString::number(slot + 1), TempLayers()[static_cast<size_t>(slot)].Name, QString(), QString()}));
    ListViewLayer->addTopLevelItems(rows);
}

void TLayerSettingForm::FillWireList(bool slotOrder)
{
    ListViewWireStructure->clear();
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < LayerSlotCount; ++i) {
        // slotOrder lists ascending slots, as after a role change; otherwise the rows follow
        // display order. Only layers in use get a row.
        const int slot = slotOrder ? i : TempLayersDisplayOrder[static_cast<size_t>(i)];
        const TLAYER& layer = TempLayers()[static_cast<size_t>(slot)];
        if (layer.DataUsing)
            rows.append(new QTreeWidgetItem({QString::number(slot + 1), layer.Name, QString(), WireRoleName(layer.Wire)}));
    }
    ListViewWireStructure->addTopLevelItems(rows);
}

void TLayerSettingForm::SetCrossSectionRow(QTreeWidgetItem* row, int slot)
{
    // The cells start at column 3, each one centred.
    const QStringList cells = CrossSectionCells(TempLayers()[static_cast<size_t>(slot)]);
    for (int c = 0; c < cells.size(); ++c) {
        row->setText(CrossSectionFirstCell + c, cells[c]);
        row->setTextAlignment(CrossSectionFirstCell + c, Qt::AlignCenter);
    }
}

void TLayerSettingForm::FillCrossSectionList()
{
    ListViewCrossSection->clear();
    QList<QTreeWidgetItem*> rows;
    // One row for each entry of the display order, all slots included.
    for (const int16_t slot : TempLayersDisplayOrder) {
        auto* row = new QTreeWidgetItem({QString::number(slot + 1), TempLayers()[static_cast<size_t>(slot)].Name, QString()});
        SetCrossSectionRow(row, slot);
        rows.append(row);
    }
    ListViewCrossSection->addTopLevelItems(rows);
}

void TLayerSettingForm::LoadFromMainWindow()
{
    // Loading_ stays true for the whole reload, so selection signals fired while the lists are
    // cleared and refilled write nothing back.
    Loading_ = true;
    // No row stays selected, so no layer is named.
    ShowNoLayerSelected();
    LoadWorkingLayers(Main, TempLayers(), TempLayersDisplayOrder);
    // The drag order starts over from the main window's display order.
    LayerRows = TempLayersDisplayOrder;
    FillLayerList();
    FillWireList(false);
    ShowNoCrossSectionLayerSelected();
    FillCrossSectionList();
    // The shapes are redrawn last, after the working table has been reloaded.
    SetAllShapeColorAndPattern();
    Loading_ = false;
}

void TLayerSettingForm::ShowNoLayerSelected()
{
    // Resets the selection index and both tags, hides the name editor and empties the visible
    // controls, so nothing looks editable.
    SelectedLayerIndex = -1;
    EditLayerName2->hide();
    SetColorAndStyleInit();
    GroupBoxColorTag = -1;
    GroupBoxBrushStyleTag = -1;
    LabelLayerNumber->setText(QStringLiteral("Layer: "));
    EditLayerName->clear();
    CheckBoxVisible->setChecked(false);
}

void TLayerSettingForm::ShowNoCrossSectionLayerSelected()
{
    // The layer label and name are shared with the first page: they go back to its selection.
    const int slot = ListViewLayer->SelectedSlot();
    LabelLayerNumber->setText(slot >= 0 ? QStringLiteral("Layer: %1").arg(slot + 1) : QStringLiteral("Layer: "));
    EditLayerName->setText(slot >= 0 ? TempLayers()[static_cast<size_t>(slot)].Name : QString());
    // Kind 0 disables every cross-section field except Process Order, and the checkboxes are
    // cleared without applying anything.
    SetLayerKindStates(0);
    RadioGroupLayerKind[0]->setChecked(true);
    CheckBoxReverceData->setChecked(false);
    CheckBoxFlatBottom->setChecked(false);
    for (QLineEdit* edit : {EditLayerProcessOrder, EditLayerOriginY, EditLayerDepth, EditLayerSideDiffution, EditLayerDepthHeight, EditLayerTaper})
        edit->clear();
}

void TLayerSettingForm::SelectLayerRow(int slot)
{
    // A slot with no row leaves the selection as it is. Otherwise the selection change fires
    // itemSelectionChanged, which runs ListViewLayerSelectItem.
    QTreeWidgetItem* row = ListViewLayer->RowOfSlot(slot);
    if (row == nullptr)
        return;
    ListViewLayer->setCurrentItem(row);
    row->setSelected(true);
    ListViewLayer->scrollToItem(row);
}

void TLayerSettingForm::ListViewLayerSelectItem()
{
    const int slot = ListViewLayer->SelectedSlot();
    if (slot < 0) {
        // Ctrl+click took the selection away: no layer may look editable.
        ShowNoLayerSelected();
        return;
    }
    // Loading_ guards the apply handlers while the controls are filled from the layer.
    Loading_ = true;
    EditLayerName2->hide();
    SelectedLayerIndex = static_cast<int16_t>(slot);
    const TLAYER& layer = TempLayers()[static_cast<size_t>(slot)];
    LabelLayerNumber->setText(QStringLiteral("Layer: %1").arg(slot + 1));
    EditLayerName->setText(layer.Name);
    EditLayerName2->setText(layer.Name);
    SetColorAndStyleInit();
    // A colour without a swatch (white, black) selects none and leaves the tag at -1.
    GroupBoxColorTag = -1;
    SetColorSelect(ColorSwatchOfColor(layer.Color, LayerColorSwatchCount));
    // The pattern index is highlighted when it lies in 0..PatternSwatchCount-1; otherwise the
    // style tag keeps its earlier value.
    SetStyleSelect(layer.PatternIndex);
    CheckBoxVisible->setChecked(layer.Visible);
    Loading_ = false;
}

void TLayerSettingForm::ApplyColorAndStyle()
{
    const int slot = ListViewLayer->SelectedSlot();
    // Nothing is written with no selected layer, or while controls are being filled.
    if (slot < 0 || Loading_)
        return;
    TLAYER& layer = TempLayers()[static_cast<size_t>(slot)];
    ::ApplyColorAndStyle(layer, EditLayerName->text(), CheckBoxVisible->isChecked(), GroupBoxColorTag, GroupBoxBrushStyleTag);
    layer.Changed = true;
    // The name is updated in every list that shows the slot; the wire list has no row for an
    // unused layer.
    for (TLayerSettingList* list : {ListViewLayer, ListViewWireStructure, ListViewCrossSection}) {
        if (QTreeWidgetItem* row = list->RowOfSlot(slot))
            row->setText(LayerName, layer.Name);
    }
    RepaintLists();
}

void TLayerSettingForm::CheckBoxVisibleClick()
{
    const int slot = ListViewLayer->SelectedSlot();
    if (slot < 0 || Loading_)
        return;
    // Only the Visible flag changes here; the name, colour and pattern are left as they are.
    TempLayers()[static_cast<size_t>(slot)].Visible = CheckBoxVisible->isChecked();
    RepaintLists();
}

void TLayerSettingForm::ListViewLayerMouseUp(Qt::MouseButton button, int x)
{
    // This handler runs after the base class, so the clicked row is already selected.
    if (button != Qt::LeftButton || ListViewLayer->SelectedSlot() < 0)
        return;
    // The V column's left edge in viewport pixels is the sum of the first three column widths
    // minus the horizontal scroll. At 44 + 84 + 30 with no scroll, x in 158..177 toggles.
    const int left = ListViewLayer->columnWidth(0) + ListViewLayer->columnWidth(1) + ListViewLayer->columnWidth(2)
                     - ListViewLayer->horizontalScrollBar()->value();
    if (x >= left && x < left + ListViewLayer->columnWidth(LayerVisible)) {
        CheckBoxVisible->setChecked(!CheckBoxVisible->isChecked());
        CheckBoxVisibleClick();
    }
}

void TLayerSettingForm::ListViewLayerDblClick(QTreeWidgetItem* item, int column)
{
    // Only a double-click on the name cell of a selected row opens the editor.
    if (column != LayerName || item == nullptr || !item->isSelected())
        return;
    const QRect cell = ListViewLayer->visualItemRect(item);
    // The editor is a child of the viewport, so the row rectangle and the scrolled column offset
    // place it over the name cell, inset by 2.
    EditLayerName2->setGeometry(ListViewLayer->columnWidth(0) - ListViewLayer->horizontalScrollBar()->value() + 2, cell.top() + 2,
                                ListViewLayer->columnWidth(LayerName), cell.height());
    EditLayerName2->show();
    EditLayerName2->setFocus();
    EditLayerName2->selectAll();
}

void TLayerSettingForm::LayerRowDropped(int from, int to)
{
    // Moves require a selected row. from is a row position, and the slot is read before the move
    // changes LayerRows.
    if (ListViewLayer->SelectedSlot() < 0 || from < 0 || from >= LayerSlotCount)
        return;
    const int slot = LayerRows[static_cast<size_t>(from)];
    // Only LayerRows changes. TempLayersDisplayOrder stays as it is until AllApplyColorAndStyle
    // receives LayerRows.
    if (!MoveLayerRowBefore(LayerRows, from, to))
        return;
    FillLayerList();
    // The refill drops the selection, so the moved layer is selected again.
    SelectLayerRow(slot);
}

void TLayerSettingForm::ImageShapeClick(int role)
{
    const int slot = ListViewWireStructure->SelectedSlot();
    // A role is set on the layer selected in the wire list; with none, a hint is shown.
    if (slot < 0) {
        ShowMessage(QStringLiteral("配線構造を設定するためには、\r\nレイヤーを選択してから、配線層を選択して下さい。"));
        return;
    }
    // When SetLayerWireRole reports no change, nothing is refilled.
    if (!SetLayerWireRole(TempLayers(), slot, role))
        return;
    // The list is refilled in slot order, which drops its selection.
    FillWireList(true);
    SetAllShapeColorAndPattern();
}

void TLayerSettingForm::SetAllShapeColorAndPattern()
{
    const int selected = ListViewWireStructure->SelectedSlot();
    // The role of the layer selected in the wire list, or -1 when none is selected.
    const int selectedRole = selected >= 0 ? TempLayers()[static_cast<size_t>(selected)].Wire : -1;
    for (TImageButton* image : ImageShapes) {
        // The highest slot holding the image's role shows on it.
        const TLAYER* holder = nullptr;
        // The last match wins, so the highest slot holding the role is the one shown. The role-0
        // button never gets a holder.
        for (const TLAYER& layer : TempLayers()) {
            if (image->Tag != 0 && layer.Wire == image->Tag)
                holder = &layer;
        }
        // A button is highlighted when the selected layer's role is above 0 and equals the
        // button's tag.
        const bool isSelected = selectedRole > 0 && image->Tag == selectedRole;
        image->setPixmap(QPixmap::fromImage(SchematicShapeImage(holder, Background(), image->width(), image->height(), isSelected)));
    }
}

void TLayerSettingForm::ListViewWireStructureSelectItem() { SetAllShapeColorAndPattern(); }

int TLayerSettingForm::LayerKindIndex() const
{
    // The first checked radio button. With none checked the result is kind 0.
    for (int k = 0; k < 5; ++k) {
        if (RadioGroupLayerKind[static_cast<size_t>(k)]->isChecked())
            return k;
    }
    return 0;
}

void TLayerSettingForm::SetLayerKindStates(int kind)
{
    // Origin Y, Depth, Side Diffusion, Deposit Height, ReverceData, LayerBottom Flat by kind.
    static constexpr bool on[5][6] = {
        {false, false, false, false, false, false}, {true, true, true, true, true, false},
        {true, true, false, false, true, false},    {true, true, false, false, true, false},
        {true, false, false, true, true, true},
    };
    // Any value outside 0..4 is clamped, so a LayerKind of 7 gets the states of kind 4.
    const int k = std::clamp(kind, 0, 4);
    EditLayerOriginY->setEnabled(on[k][0]);
    EditLayerDepth->setEnabled(on[k][1]);
    EditLayerSideDiffution->setEnabled(on[k][2]);
    EditLayerDepthHeight->setEnabled(on[k][3]);
    CheckBoxReverceData->setEnabled(on[k][4]);
    CheckBoxFlatBottom->setEnabled(on[k][5]);
    // Taper is always disabled and Process Order always enabled, whatever the kind.
    EditLayerTaper->setEnabled(false);
    EditLayerProcessOrder->setEnabled(true);
    // The labels follow their edits; Side Diffusion's label stays on for the wire kind.
    for (QLineEdit* edit : {EditLayerProcessOrder, EditLayerOriginY, EditLayerDepth, EditLayerSideDiffution, EditLayerDepthHeight, EditLayerTaper}) {
        // Labels are found through their buddy edits among the page's direct children.
        for (QLabel* label : edit->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == edit)
                label->setEnabled(edit->isEnabled() || (edit == EditLayerSideDiffution && k == 4));
        }
    }
}

void TLayerSettingForm::ListViewCrossSectionSelectItem()
{
    const int slot = ListViewCrossSection->SelectedSlot();
    if (slot < 0) {
        ShowNoCrossSectionLayerSelected();
        return;
    }
    // Loading_ guards ApplyCrossSectionParameter while the radios, edits and checkboxes are
    // filled.
    Loading_ = true;
    const TLAYER& layer = TempLayers()[static_cast<size_t>(slot)];
    LabelLayerNumber->setText(QStringLiteral("Layer: %1").arg(slot + 1));
    EditLayerName->setText(layer.Name);
    SetLayerKindStates(layer.LayerKind);
    // Any kind above 4 checks the last radio button, just as SetLayerKindStates clamps it.
    RadioGroupLayerKind[std::min<size_t>(layer.LayerKind, 4)]->setChecked(true);
    const TCrossSectionTexts texts = CrossSectionTextsOf(layer);
    EditLayerProcessOrder->setText(texts.ProcessOrder);
    EditLayerOriginY->setText(texts.OriginY);
    EditLayerDepth->setText(texts.Depth);
    EditLayerSideDiffution->setText(texts.SideDiffution);
    EditLayerDepthHeight->setText(texts.DepositHeight);
    EditLayerTaper->setText(texts.Taper);
    CheckBoxReverceData->setChecked(layer.ReverceData);
    CheckBoxFlatBottom->setChecked(layer.FlatBottom);
    Loading_ = false;
}

void TLayerSettingForm::CrossSectionFieldEnter(QLineEdit* edit)
{
    // This check covers only the edit where Enter was pressed. Its value goes into DummyCurrency,
    // and the layer gets all six edits parsed again in ApplyCrossSectionParameter.
    const std::optional<double> value = ParseDecimalText(edit->text().trimmed());
    if (!value) {
        ShowMessage(QStringLiteral("Not Currency.\n") + edit->objectName() + QStringLiteral(": \"") + edit->text()
                    + QStringLiteral("\" is not a number (\".\" as decimal point)"));
        return;
    }
    DummyCurrency = *value;
    ApplyCrossSectionParameter();
}

bool TLayerSettingForm::ApplyCrossSectionParameter()
{
    const int slot = ListViewCrossSection->SelectedSlot();
    // Returns true when there is nothing to apply, so a kind click can still switch the enabled
    // states.
    if (slot < 0 || Loading_)
        return true;
    const TCrossSectionTexts texts{EditLayerProcessOrder->text(), EditLayerOriginY->text(),       EditLayerDepth->text(),
                                   EditLayerSideDiffution->text(), EditLayerDepthHeight->text(), EditLayerTaper->text()};
    // All six texts are parsed together; the first error is shown and nothing is written.
    const auto parsed = ParseCrossSectionTexts(texts);
    if (const QString* error = std::get_if<QString>(&parsed)) {
        ShowMessage(QStringLiteral("Not Currency.\n") + *error);
        return false;
    }
    TLAYER& layer = TempLayers()[static_cast<size_t>(slot)];
    ::ApplyCrossSectionParameter(layer, LayerKindIndex(), CheckBoxReverceData->isChecked(), CheckBoxFlatBottom->isChecked(),
                                 std::get<TCrossSectionValues>(parsed));
    // Only this list's row is refreshed; the other lists show no cross-section values.
    if (QTreeWidgetItem* row = ListViewCrossSection->RowOfSlot(slot))
        SetCrossSectionRow(row, slot);
    return true;
}

void TLayerSettingForm::AllApplyColorAndStyle()
{
    // The colour page's selection is remembered before the main window's list is rewritten.
    const int remembered = ListViewLayer->SelectedSlot();
    Main.ListViewLayer->clearSelection();
    ::AllApplyColorAndStyle(Main, TempLayers(), TempLayersDisplayOrder, LayerRows);
    // Refilled with the layers' current compare counts, not zeros.
    Main.ListViewLayer->FillRows(false);
    Main.ListViewLayer->FitNameColumn();
    Main.ListViewLayer->viewport()->update();
    if (remembered >= 0)
        SelectLayerRow(remembered);
}

void TLayerSettingForm::ButtonApplyClick()
{
    AllApplyColorAndStyle();
    // Only the first layout window is redrawn: its structure when it shows one, otherwise a
    // cleared canvas.
    TCADImageForm* window = Main.CADImages[0];
    if (window == nullptr)
        return;
    if (window->StructureIndex >= 0)
        window->DrawStructure(window->StructureIndex);
    else
        window->CanvasClear();
}

void TLayerSettingForm::ButtonOKClick()
{
    AllApplyColorAndStyle();
    // closeEvent then reloads from the main window, picking up what was just applied.
    close();
}

void TLayerSettingForm::ButtonLoadSetupClick()
{
    const QString file = ChooseLoadFile(TecFileDir);
    if (file.isEmpty())
        return;
    // Nothing changes unless the whole file reads: the error names the file and line.
    Main.LoadTechnologyFile(file);
    // The file is recorded as recent and its folder becomes the start of the next LoadSetup or
    // SaveSetup.
    RecordRecentTecFile(Main);
    TecFileDir = QFileInfo(file).absolutePath();
    Main.AfterTechnologyFileLoad();
    RepaintLists();
}

void TLayerSettingForm::ButtonSaveSetupClick()
{
    // Applying first makes the saved file hold the form's edits, since Main.Layers is what gets
    // written.
    AllApplyColorAndStyle();
    const QString file = ChooseSaveFile(TecFileDir);
    if (file.isEmpty())
        return;
    // Written whole or not at all; a failure leaves the old file and TecFileName as they were.
    SaveTechnologyFile(file, Main.Layers);
    // The file's presence afterwards is taken as success.
    if (QFileInfo(file).isFile()) {
        // The saved file is the one in use ("Init" reloads it): the caption and the technology
        // combo name it, and the next LoadSetup or SaveSetup starts in its folder.
        Main.TecFileName = file;
        TecFileDir = QFileInfo(file).absolutePath();
        Main.ShowTechnologyFileInUse();
    }
}

void TLayerSettingForm::OpenOnLayer(int slot, QPoint cursor)
{
    // Left edge at the mouse, top 10 pixels below it; moved up when it would pass the bottom.
    PlaceInWorkArea(this, cursor + QPoint(0, 10));
    // Opens on the colour tab.
    SelectedLayerIndex = static_cast<int16_t>(slot);
    PageControl1->setCurrentIndex(0);
    show();
    raise();
    activateWindow();
    // ListViewLayerSelectItem is called directly as well, because selecting a row that is already
    // selected fires no selection signal. When the slot has no row, it shows no layer selected.
    SelectLayerRow(slot);
    ListViewLayerSelectItem();
}
