#pragma once
// The "Crosssection" window: shows the process cross-section of the last cut with a legend, a
// vertical scale chosen on its right panel and a snapped cross-hair, and copies the picture or
// the raw intervals to the clipboard.
#include "analysis/CrossSectionView.h"
#include "layoutdb/MainFormData.h"

#include <QWidget>

#include <array>

class QMenu;
class QToolButton;

class TCrossSectionForm : public QWidget {
    Q_OBJECT
public:
    explicit TCrossSectionForm(TMainFormData& data, QWidget* parent = nullptr);  // FormCreate

    // Takes the model of a new cut (its phases already run) and draws it.
    void SetCrossSection(const TCrossSectionModel& model);

    void DrawCrossSection();
    void CanvasClear();
    void DrawCrossCursor(QPoint p);
    // Vertical scale buttons: factors 1, 2, 3, 5, 10.
    void SetDisplayYScale(int factor);

    void SpeedButton6Click();  // "C": the picture to the clipboard
    void N1Click();            // "Copy Bitmap to Clipboard"
    void N2Click();            // "Copy Crosspoint parameter"
    void CrossSectionImageMouseMove(QPoint pixel);

    // The picture drawn in the copy colours (white background, black text) and the clipboard text.
    QImage CopyPicture() const;
    QString CopyText() const;

    TCrossSectionMargins Margins;  // DisplayMarginTop/Left/Bottom/Right; the top one set by each draw
    double DisplayZoomRatio = 0.0;
    int DisplayYScale = 2;
    TCrossSectionFit Fit;
    TCrossSectionModel Model;  // CrossSectionElement, ElementCount, Xmin, Xmax, CrossElementList
    QImage CrossSectionBitmap;  // the last picture without the cross-hair
    QImage Shown;               // what the image shows
    bool Drawn = false;         // a picture of the model is shown; the mouse is ignored until then

    QWidget* PanelMain = nullptr;
    QWidget* CrossSectionImage = nullptr;
    QWidget* PaneRight = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    std::array<QToolButton*, 5> SpeedButtons{};  // SpeedButton1 .. SpeedButton5
    QMenu* PopupMenu1 = nullptr;

private:
    TCrossSectionStyle Style(const TCrossSectionColors& colors) const;
    TCrossSectionColors CurrentColors() const;

    TMainFormData& Data;
};
