#pragma once
// The About box: the program icon, its version and copyright, and an OK button.
#include <QWidget>

class QLabel;
class QPushButton;

class TAboutForm : public QWidget {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // Shows the box centred on the given window.
    void ShowCentredOn(const QWidget* window);

    QLabel* ImageICON;
    QLabel* LabelVersion;
    QLabel* LabelCopyright;
    QPushButton* ButtonOK;

    void ButtonOKClick();
};
