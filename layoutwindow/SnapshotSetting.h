#pragma once
// The small options dialog of a snapshot, where it is placed (its OK button centred on the
// mouse, then kept inside the screen), and what the clipboard receives.
#include "common/Color.h"

#include <QDialog>
#include <QImage>
#include <QRect>

class QCheckBox;
class QMimeData;
class QPushButton;

// Top-left corner of a dialog of dialogSize whose OK button (centre buttonCentre, relative to the
// dialog) lies on the cursor, moved inside the available screen area.
QPoint PlaceSnapshotDialog(QPoint cursor, QSize dialogSize, QPoint buttonCentre, const QRect& screen);

// The snapshot of a picture drawn on the background colour: with transparent, the pixels of that
// colour are see-through (alpha 0) and every other pixel opaque; without, the picture as drawn.
QImage SnapshotPicture(const QImage& picture, TColor background, bool transparent);
// The clipboard's contents for a snapshot: the image, also as PNG (which keeps the alpha).
QMimeData* SnapshotMimeData(const QImage& snapshot);

class TSnapshotSettingForm : public QDialog {
    Q_OBJECT
public:
    explicit TSnapshotSettingForm(QWidget* parent = nullptr);

    QCheckBox* CheckBox1 = nullptr;  // "Axis(Origin)" / "Axis(Center)"
    QCheckBox* CheckBox2 = nullptr;  // "Grid"
    QCheckBox* CheckBox3 = nullptr;  // "Information"
    QCheckBox* CheckBox4 = nullptr;  // "Transparent"
    QCheckBox* CheckBox6 = nullptr;  // "BK White" / "BK Black"
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // CANCEL
};
