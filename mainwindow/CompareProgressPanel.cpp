#include "mainwindow/CompareProgressPanel.h"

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
    row->addWidget(LabelProgressLayerNo);
    row->addWidget(ProgressBar1, 2);
    row->addWidget(ProgressBar2, 1);
    row->addWidget(SpeedButtonInterrupt);
    hide();
}

void TCompareProgressPanel::ShowOver(QWidget* window, bool displayFixRuler)
{
    if (window != nullptr) {
        setParent(window);
        const int at = displayFixRuler ? 20 : 0;
        setGeometry(at, at, window->width(), sizeHint().height());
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
