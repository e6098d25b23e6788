/*
 * Builds the compare progress panel as a framed two-row grid and implements the progress callbacks
 * that a running compare calls. The panel starts hidden. ShowOver moves it onto a layout window,
 * resets both bars and the Interrupt button, and brings it to the front. While the compare runs,
 * it reads Interrupted, which is just the checked state of the Interrupt button. It calls
 * ProcessMessages so that clicks and repaints get through during the long run. SetLayerBar both
 * moves the layer bar and emits LayerDone with the same position.
 */
#include "mainwindow/CompareProgressPanel.h"

#include "layoutwindow/CADImageForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>

TCompareProgressPanel::TCompareProgressPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);
    // Two rows, so that the panel fits over a narrow picture (two windows side by side): the
    // layer label and the layer bar above the stage bar, the Interrupt button beside both.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    LabelProgressLayerNo = new QLabel(QStringLiteral("Layer No. "), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 255);
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setRange(0, 90);
    SpeedButtonInterrupt = new QToolButton(this);
    SpeedButtonInterrupt->setText(QStringLiteral("Interrupt"));
    SpeedButtonInterrupt->setCheckable(true);
    // The label keeps room for the last layer's number; the bars take what is left.
    LabelProgressLayerNo->setMinimumWidth(LabelProgressLayerNo->fontMetrics().horizontalAdvance(QStringLiteral("Layer No. 256")));
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2}) {
        bar->setTextVisible(false);
        bar->setMinimumWidth(8);
        // Each bar is two pixels shorter than the label, but never under 8 pixels, so both rows
        // stay compact.
        bar->setFixedHeight(std::max(8, LabelProgressLayerNo->sizeHint().height() - 2));
    }
    SpeedButtonInterrupt->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(LabelProgressLayerNo, 0, 0);
    grid->addWidget(ProgressBar1, 0, 1);
    // The stage bar spans columns 0 and 1 under the label and the layer bar, and the Interrupt
    // button spans both rows in column 2.
    grid->addWidget(ProgressBar2, 1, 0, 1, 2);
    grid->addWidget(SpeedButtonInterrupt, 0, 2, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    hide();
}

void TCompareProgressPanel::ShowOver(TCADImageForm* window)
{
    if (window != nullptr) {
        // With a window the panel becomes its child, so PanelMainCilent's geometry is used
        // directly as its position and width; with null it keeps its current parent and place.
        setParent(window);
        const QRect picture = window->PanelMainCilent->geometry();
        setGeometry(picture.x(), picture.y(), picture.width(), sizeHint().height());
    }
    // Unchecking clears an interrupt left from an earlier run, since Interrupted reads only this
    // state.
    SpeedButtonInterrupt->setChecked(false);
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    show();
    raise();
}

void TCompareProgressPanel::SetLayerLabel(const QString& text) { LabelProgressLayerNo->setText(text); }

void TCompareProgressPanel::SetLayerBar(int position)
{
    ProgressBar1->setValue(position);
    // The signal carries the bar position itself, which listeners take as the slot just finished.
    Q_EMIT LayerDone(position);
}

void TCompareProgressPanel::SetStageBar(int position) { ProgressBar2->setValue(position); }

void TCompareProgressPanel::ProcessMessages() { QApplication::processEvents(); }

bool TCompareProgressPanel::Interrupted() { return SpeedButtonInterrupt->isChecked(); }
