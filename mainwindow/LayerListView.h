#pragma once
// The layer list: one row per layer in use, in drawing order, with a colour and pattern swatch, a
// visibility box, a compare box and, with two windows, the difference counts of the last compare.
#include "layoutdb/MainFormData.h"

#include <QImage>
#include <QTreeWidget>

class QPainter;

class TLayerListView : public QTreeWidget {
    Q_OBJECT
public:
    enum Column { NumberColumn, NameColumn, SwatchColumn, VisibleColumn, CompareColumn, Compare0Column, Compare1Column, ColumnCount };

    explicit TLayerListView(TMainFormData& data, QWidget* parent = nullptr);

    // Rows of the layers in use in display order; with two windows the compare counts, as the
    // layers hold them or all "0".
    void FillRows(bool zeroCompareCounts);
    // The compare counts of the rows there are, as the layers hold them now (while a compare runs,
    // after each layer).
    void ShowCompareCounts();
    // The name column as wide as the widest name of a layer in use + 16, when any name has a
    // width, so that no name is shortened.
    void FitNameColumn();
    // The layer slot of a row (its caption - 1), -1 for none.
    static int RowSlot(const QTreeWidgetItem* row);
    int SelectedSlot() const;

Q_SIGNALS:
    void MouseReleased(Qt::MouseButton button, int x);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TMainFormData& Data;
};

// The swatch of a layer in a cell of the given size: the background, and inside it a rectangle
// outlined in the layer colour (OR-ed on a black background, AND-ed on a white one) and filled
// with the layer's brush: none, solid, or its pattern for the background.
QImage LayerSwatchImage(const TLAYER& layer, TColor background, int width, int height);

// The visibility or compare box of a layer row: a black frame and, when checked, a red tick.
void DrawLayerCheckBox(QPainter* painter, const QRect& cell, bool checked, double displayScale);
