#pragma once
// The progress panel of a running compare, shown over layout window 0: the layer label, the
// layer and stage bars and the interrupt button.
#include "analysis/CompareProgress.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QToolButton;
class TCADImageForm;

class TCompareProgressPanel : public QFrame, public TCompareProgress {
    Q_OBJECT
public:
    explicit TCompareProgressPanel(QWidget* parent = nullptr);

    // Placed over the layout window's picture, at its top-left corner ((20, 20) with the fixed
    // rulers, else (0, 0)) and as wide as it; the interrupt button up.
    void ShowOver(TCADImageForm* window);

    void SetLayerLabel(const QString& text) override;
    void SetLayerBar(int position) override;
    void SetStageBar(int position) override;
    void ProcessMessages() override;
    bool Interrupted() override;

    QLabel* LabelProgressLayerNo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;  // 0..255: the layer
    QProgressBar* ProgressBar2 = nullptr;  // 0..90: the stage within a layer
    QToolButton* SpeedButtonInterrupt = nullptr;

Q_SIGNALS:
    // Layer slot `slot` has been compared and holds its counts.
    void LayerDone(int slot);
};
