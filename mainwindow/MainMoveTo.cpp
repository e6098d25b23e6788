// The move-to fields, the snap-grid field and the panel of 20 preset points of the main window.
#include "mainwindow/Main.h"

#include "common/NumberText.h"
#include "common/Numbers.h"
#include "common/TextFile.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/OwnedMessageBox.h"
#include "mainwindow/MoveToPoint.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <exception>

namespace {

// A label that reports double-clicks.
class TDoubleClickLabel : public QLabel {
public:
    TDoubleClickLabel(const QString& text, QWidget* parent, std::function<void()> onDoubleClick)
        : QLabel(text, parent), OnDoubleClick_(std::move(onDoubleClick))
    {
    }

protected:
    // The event itself is not used; every double click calls the stored function.
    void mouseDoubleClickEvent(QMouseEvent*) override { OnDoubleClick_(); }

private:
    std::function<void()> OnDoubleClick_;
};

QLineEdit* NumberEdit(const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

bool IsEnterRelease(QEvent* event)
{
    // Only a key release counts, and auto-repeats are skipped, so holding Enter acts once.
    if (event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return !key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

}  // namespace

void TMainForm::BuildMoveToControls()
{
    // The snap grid and the typed move-to in the right-hand panel.
    Label_SnapGrid = new QLabel(QStringLiteral("Snap Grid(um)"), PanelMainRightTop);
    // The snap-grid label goes first in the top panel, whose layout this cast takes to be a box
    // layout.
    static_cast<QBoxLayout*>(PanelMainRightTop->layout())->insertWidget(0, Label_SnapGrid);
    EditSnapgrid->setEnabled(true);
    EditSnapgrid->setAlignment(Qt::AlignRight);
    // The event filter routes the field's Enter and focus-out to WatchMoveToAndPanels.
    EditSnapgrid->installEventFilter(this);
    auto* moveRow = new QWidget(PanelMainRightClient);
    auto* moveLayout = new QHBoxLayout(moveRow);
    moveLayout->setContentsMargins(0, 0, 0, 0);
    moveLayout->setSpacing(2);
    Label_MoveX = new TDoubleClickLabel(QStringLiteral("X(um):"), moveRow, [this] { Label_MoveXDblClick(); });
    Label_MoveY = new TDoubleClickLabel(QStringLiteral("Y(um):"), moveRow, [this] { Label_MoveYDblClick(); });
    EditMoveToX = NumberEdit(QStringLiteral("0"), moveRow);
    EditMoveToY = NumberEdit(QStringLiteral("0"), moveRow);
    ButtonMove = new QPushButton(QStringLiteral("Move"), moveRow);
    for (QLineEdit* edit : {EditMoveToX, EditMoveToY}) {
        edit->setMinimumWidth(40);
        edit->installEventFilter(this);
    }
    moveLayout->addWidget(Label_MoveX);
    moveLayout->addWidget(EditMoveToX, 1);
    moveLayout->addWidget(Label_MoveY);
    moveLayout->addWidget(EditMoveToY, 1);
    moveLayout->addWidget(ButtonMove);
    // The move row is inserted second in the right client panel, after its first widget.
    static_cast<QBoxLayout*>(PanelMainRightClient->layout())->insertWidget(1, moveRow);
    connect(ButtonMove, &QPushButton::clicked, this, &TMainForm::ButtonMoveClick);

    // The preset panel floats over the layout windows; rows are placed by hand at their sizes.
    PanelPresetMoveTo = new QFrame(PanelMainCilent);
    PanelPresetMoveTo->setFrameShape(QFrame::Panel);
    PanelPresetMoveTo->setFrameShadow(QFrame::Sunken);
    PanelPresetMoveTo->setAutoFillBackground(true);
    PanelPresetMoveTo->hide();
    // A DisplayScale of zero or less falls back to 1; s(v) rounds v times the scale, e.g. at 1.5
    // s(26) is 39.
    const double scale = DisplayScale > 0.0f ? DisplayScale : 1.0;
    const auto s = [scale](int v) { return RoundToInt32(v * scale); };
    QFont rowFont = font();
    rowFont.setPointSize(10);
    LabelMoveToX = new QLabel(QStringLiteral("X(um):"), PanelPresetMoveTo);
    LabelMoveToY = new QLabel(QStringLiteral("Y(um):"), PanelPresetMoveTo);
    LabelMoveToX->move(s(128), s(4));
    LabelMoveToY->move(s(190), s(4));
    ButtonClosePresetMoveTo = new QPushButton(QStringLiteral("X"), PanelPresetMoveTo);
    // At scale 1 the close button spans x 270 to 292, 4 px inside the 296 px wide panel.
    ButtonClosePresetMoveTo->setGeometry(s(296) - s(24) - 2, 2, s(22), s(20));
    QWidget* previous = nullptr;
    // chain puts each widget after the previous one in tab order: label, X, Y and Move of each
    // row, then Load and Save.
    const auto chain = [&previous](QWidget* w) {
        if (previous != nullptr)
            QWidget::setTabOrder(previous, w);
        previous = w;
    };
    const TPresetPoints defaults = DefaultPresetPoints();
    for (int i = 0; i < PresetPointCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        auto* label = new QLineEdit(defaults[k].Name, PanelPresetMoveTo);
        label->setFrame(false);
        label->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
        // Row i's edits start at s(26*i+26), e.g. row 2 at 78 px at scale 1; the label sits 4 px
        // lower and its 120 px width is not scaled.
        label->setGeometry(s(4), s(26 * i + 30), 120, s(24));
        auto* x = NumberEdit(defaults[k].X, PanelPresetMoveTo);
        x->setGeometry(s(128), s(26 * i + 26), s(60), s(24));
        auto* y = NumberEdit(defaults[k].Y, PanelPresetMoveTo);
        y->setGeometry(s(190), s(26 * i + 26), s(60), s(24));
        auto* move = new QPushButton(QStringLiteral("Move"), PanelPresetMoveTo);
        move->setToolTip(QStringLiteral("Preset%1").arg(i + 1));
        move->setGeometry(s(252), s(26 * i + 24), s(40), s(27));
        for (QWidget* w : std::initializer_list<QWidget*>{label, x, y, move}) {
            w->setFont(rowFont);
            chain(w);
        }
        // The lambda captures i, so each Move button moves to its own row's point.
        connect(move, &QPushButton::clicked, this, [this, i] { ButtonPresetMoveClick(i); });
        EditPresetLabel[k] = label;
        EditPresetMoveToX[k] = x;
        EditPresetMoveToY[k] = y;
        ButtonPresetMove[k] = move;
    }
    const int width = s(296);
    // At scale 1 the last row's edits end at 544 and the Load and Save buttons start at 550,
    // inside the 582 px height.
    const int height = s(582);
    PanelPresetMoveTo->resize(width, height);
    ButtonLoadPointFile = new QPushButton(QStringLiteral("Load File..."), PanelPresetMoveTo);
    ButtonSavePointFile = new QPushButton(QStringLiteral("Save File..."), PanelPresetMoveTo);
    // Two buttons share the width with 4 px margins and gap, e.g. 296 gives 142 each, at x 4 and
    // 150.
    const int buttonWidth = (width - 12) / 2;
    ButtonLoadPointFile->setGeometry(4, height - s(32), buttonWidth, s(27));
    ButtonSavePointFile->setGeometry(buttonWidth + 8, height - s(32), buttonWidth, s(27));
    chain(ButtonLoadPointFile);
    chain(ButtonSavePointFile);
    connect(ButtonLoadPointFile, &QPushButton::clicked, this, &TMainForm::ButtonLoadPointFileClick);
    connect(ButtonSavePointFile, &QPushButton::clicked, this, &TMainForm::ButtonSavePointFileClick);
    connect(ButtonClosePresetMoveTo, &QPushButton::clicked, this, &TMainForm::ButtonClosePresetMoveToClick);
}

void TMainForm::ButtonMoveClick()
{
    const TCADImageForm* window = CADImages[0];
    if (window == nullptr || window->StructureIndex < 0)
        return;
    // Only layout window 0 moves, in stream 0's units; a pair that does not convert gives no point
    // and nothing happens.
    if (const std::optional<TPoint> p = TypedPointToDatabaseUnits(EditMoveToX->text(), EditMoveToY->text(),
                                                                  GDS2Stream[0].GDSHeader.UnitSecond))
        MoveToStructurePoint(*p);
}

void TMainForm::EditMoveToKeyUp() { ButtonMoveClick(); }

void TMainForm::ButtonPresetMoveClick(int tag)
{
    const TCADImageForm* window = CADImages[0];
    // The tag is the row number from the button's lambda, checked against PresetPointCount before
    // indexing.
    if (tag < 0 || tag >= PresetPointCount || window == nullptr || window->StructureIndex < 0)
        return;
    const size_t k = static_cast<size_t>(tag);
    if (const std::optional<TPoint> p = TypedPointToDatabaseUnits(EditPresetMoveToX[k]->text(), EditPresetMoveToY[k]->text(),
                                                                  GDS2Stream[0].GDSHeader.UnitSecond))
        MoveToStructurePoint(*p);
}

void TMainForm::EditSnapgridKeyUp()
{
    const std::optional<TSnapGridEntry> entry = ApplySnapGridText(EditSnapgrid->text());
    // A refused text puts back the grid in use, so the field always shows the grid that snapping
    // uses.
    if (!entry) {
        // A refused text would read as a grid that is not the one snapping uses.
        ShowSnapGrid();
        return;
    }
    SnapGrid = entry->SnapGrid;
    // An accepted text is rewritten only when ApplySnapGridText returns a field text for it.
    if (entry->FieldText)
        EditSnapgrid->setText(*entry->FieldText);
}

void TMainForm::ShowSnapGrid() { EditSnapgrid->setText(GeneralNumberText(SnapGrid)); }

TPresetPoints TMainForm::PresetPoints() const
{
    // Reads every row's current field texts, as typed, without checking them.
    TPresetPoints rows;
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k] = {EditPresetLabel[k]->text(), EditPresetMoveToX[k]->text(), EditPresetMoveToY[k]->text()};
    return rows;
}

void TMainForm::SetPresetPoints(const TPresetPoints& rows)
{
    for (size_t k = 0; k < rows.size(); ++k) {
        EditPresetLabel[k]->setText(rows[k].Name);
        EditPresetMoveToX[k]->setText(rows[k].X);
        EditPresetMoveToY[k]->setText(rows[k].Y);
    }
}

void TMainForm::ButtonSavePointFileClick()
{
    // The rows stay as typed; a file that would read them back otherwise is not written.
    if (const QString why = PresetPointsNotStorable(PresetPoints()); !why.isEmpty()) {
        ShowOwnedMessage(this, QMessageBox::Warning, why);
        return;
    }
    // The file is chosen only after the rows pass the check, so no dialog opens for rows that
    // cannot be stored.
    const QString file = ChooseCsvFile(this, TFileChoice::Save);
    if (file.isEmpty())
        return;
    try {
        WriteTextFileLines(file, FormatPresetPointFile(PresetPoints()));
    } catch (const std::exception& error) {
        // A write error is shown as a warning; the rows stay as they are.
        ShowOwnedMessage(this, QMessageBox::Warning, QString::fromStdString(error.what()));
    }
}

void TMainForm::ButtonLoadPointFileClick()
{
    const QString file = ChooseCsvFile(this, TFileChoice::Open);
    if (file.isEmpty())
        return;
    TPresetPointFileContent content;
    // A read or parse error leaves every row unchanged.
    try {
        content = ParsePresetPointFile(ReadSmallTextFileLines(file));
    } catch (const std::exception& error) {
        ShowOwnedMessage(this, QMessageBox::Warning, QString::fromStdString(error.what()));
        return;
    }
    if (!content.HeaderMatches) {
        ShowOwnedMessage(this, QMessageBox::Warning, QStringLiteral("File Format Error!"));
        return;
    }
    TPresetPoints rows = PresetPoints();
    // Only the rows the file holds are replaced, e.g. a file of 5 rows changes rows 1 to 5 and
    // leaves 6 to 20 as they were; file rows beyond the panel's count are dropped.
    for (size_t k = 0; k < content.Rows.size() && k < rows.size(); ++k)
        rows[k] = content.Rows[k];
    SetPresetPoints(rows);
}

void TMainForm::Action_MoveToExecute()
{
    // The flag, the tool button and the panel change together on each toggle.
    MoveToVisible = !MoveToVisible;
    if (ToolButtonMoveTo != nullptr)
        ToolButtonMoveTo->setChecked(MoveToVisible);
    PlacePresetPanel();
}

void TMainForm::Label_MoveXDblClick()
{
    // The tool button follows the panel, so that it never stays down with the panel hidden.
    Action_MoveToExecute();
}

void TMainForm::Label_MoveYDblClick() { Action_MoveToExecute(); }

void TMainForm::ButtonClosePresetMoveToClick()
{
    // Unlike the toggle, this always ends with the panel hidden.
    MoveToVisible = false;
    if (ToolButtonMoveTo != nullptr)
        ToolButtonMoveTo->setChecked(false);
    PlacePresetPanel();
}

void TMainForm::PlacePresetPanel()
{
    if (!MoveToVisible) {
        PanelPresetMoveTo->hide();
        return;
    }
    // Against the inner right edge of window 0's picture, at its top.
    const QWidget* picture = Window0Picture();
    // The corner is mapped into PanelMainCilent, the panel's parent, so the panel's right edge
    // meets the picture's.
    const QPoint topRight = picture->mapTo(PanelMainCilent, QPoint(picture->width(), 0));
    PanelPresetMoveTo->move(topRight.x() - PanelPresetMoveTo->width(), topRight.y());
    PanelPresetMoveTo->show();
    PanelPresetMoveTo->raise();
}

void TMainForm::WatchMoveToAndPanels(QObject* watched, QEvent* event)
{
    // The move-to edits act only on an Enter release and return before the resize handling below.
    if (watched == EditMoveToX || watched == EditMoveToY) {
        if (IsEnterRelease(event))
            EditMoveToKeyUp();
        return;
    }
    if (watched == EditSnapgrid) {
        if (IsEnterRelease(event))
            EditSnapgridKeyUp();
        // Left without Enter, the typed text is not the grid; its own context menu keeps it.
        else if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            ShowSnapGrid();
        return;
    }
    // Past this point only resize events of the watched panels count.
    if (event->type() != QEvent::Resize)
        return;
    if (watched == PanelLeft)
        PanelLeftResize();
    else if (watched == PanelMainRight)
        PanelMainRightResize();
    else if (watched == PanelMainCilent)
        PanelMainCilentResize();
    for (int i = 0; i < 2; ++i) {
        const TCADImageForm* window = CADImages[static_cast<size_t>(i)];
        if (window != nullptr && watched == window->PanelMainCilent && window->StructureIndex >= 0)
            TimerResizeRedraw->start();
    }
    if (CADImages[0] != nullptr && watched == CADImages[0]->PanelMainCilent) {
        PanelCADImage0Resize();
        // The picture is made anew after this event; the welcome text follows once it is.
        if (!WelcomePending_) {
            WelcomePending_ = true;
            QMetaObject::invokeMethod(this, [this] { WriteWelcomeText(); }, Qt::QueuedConnection);
        }
        // A shown preset panel follows the picture's new right edge.
        if (MoveToVisible)
            PlacePresetPanel();
    }
}
