#pragma once
// The small options dialog of a snapshot, and where it is placed: its OK button centred on the
// mouse, then kept inside the screen.
#include <QDialog>
#include <QRect>

class QCheckBox;
class QPushButton;

// Top-left corner of a dialog of dialogSize whose OK button (centre buttonCentre, relative to the
// dialog) lies on the cursor, moved inside the available screen area.
QPoint PlaceSnapshotDialog(QPoint cursor, QSize dialogSize, QPoint buttonCentre, const QRect& screen);

class TSnapshotSettingForm : public QDialog {
    Q_OBJECT
public:
    explicit TSnapshotSettingForm(QWidget* parent = nullptr);

    QCheckBox* CheckBox1 = nullptr;  // "Axis(Origin)" / "Axis(Center)"
    QCheckBox* CheckBox2 = nullptr;  // "Grid"
    QCheckBox* CheckBox3 = nullptr;  // "Information"
    QCheckBox* CheckBox4 = nullptr;  // "Transparent" (always on, disabled)
    QCheckBox* CheckBox6 = nullptr;  // "BK White" / "BK Black"
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // CANCEL
};
