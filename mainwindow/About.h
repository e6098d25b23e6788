#pragma once
// The About box: the program icon, its version and copyright, and an OK button.
#include <QWidget>

class QLabel;
class QPushButton;

// Room beside the caption in the About box's title bar: the window's icon and close button.
constexpr int AboutCaptionAllowance = 96;

class TAboutForm : public QWidget {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // Shows the box centred on the given window, sized to its lines and its caption.
    void ShowCentredOn(const QWidget* window);

    QLabel* ImageICON;
    QLabel* LabelVersion;
    QLabel* LabelCopyright;
    QPushButton* ButtonOK;

    void ButtonOKClick();
};
