#include "mainwindow/CompareProgressPanel.h"

#include "layoutwindow/CADImageForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

TCompareProgressPanel::TCompareProgressPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    LabelProgressLayerNo = new QLabel(QStringLiteral("Layer No. "), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 255);
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setRange(0, 90);
    SpeedButtonInterrupt = new QToolButton(this);
    SpeedButtonInterrupt->setText(QStringLiteral("Interrupt"));
    SpeedButtonInterrupt->setCheckable(true);
    // Over a narrow picture (two windows side by side) the label and the bars give way; the
    // Interrupt button keeps its whole size.
    LabelProgressLayerNo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2}) {
        bar->setTextVisible(false);
        bar->setMinimumWidth(8);
    }
    SpeedButtonInterrupt->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(LabelProgressLayerNo, 1);
    row->addWidget(ProgressBar1, 2);
    row->addWidget(ProgressBar2, 1);
    row->addWidget(SpeedButtonInterrupt);
    hide();
}

void TCompareProgressPanel::ShowOver(TCADImageForm* window)
{
    if (window != nullptr) {
        setParent(window);
        const QRect picture = window->PanelMainCilent->geometry();
        setGeometry(picture.x(), picture.y(), picture.width(), sizeHint().height());
    }
    SpeedButtonInterrupt->setChecked(false);
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    show();
    raise();
}

void TCompareProgressPanel::SetLayerLabel(const QString& text) { LabelProgressLayerNo->setText(text); }

void TCompareProgressPanel::SetLayerBar(int position) { ProgressBar1->setValue(position); }

void TCompareProgressPanel::SetStageBar(int position) { ProgressBar2->setValue(position); }

void TCompareProgressPanel::ProcessMessages() { QApplication::processEvents(); }

bool TCompareProgressPanel::Interrupted() { return SpeedButtonInterrupt->isChecked(); }
