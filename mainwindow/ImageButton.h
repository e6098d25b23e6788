#pragma once
// A picture that reports presses and releases of the left mouse button: the swatches of the
// settings dialogs and the images and labels of the wire schematic.
#include <QLabel>

class TImageButton : public QLabel {
    Q_OBJECT
public:
    explicit TImageButton(QWidget* parent = nullptr, int tag = 0) : QLabel(parent), Tag(tag) {}

    int Tag;

Q_SIGNALS:
    void Pressed(int tag);
    void Released(int tag);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
