#pragma once
// The "Select Window" dialog: asked when both data sets are in use, it opens the waiting file in
// a new instance of the program or in place of data set 0 or 1. Shown without waiting, with the
// keyboard focus; Escape or the close button closes it and opens nothing.
#include <QDialog>

class QPushButton;

class TSelectWindowForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectWindowForm(QWidget* parent = nullptr);

    QString FileName;  // the file waiting to be opened
    QPushButton* Button1;  // "New Window"
    QPushButton* Button2;  // "Replace 0"
    QPushButton* Button3;  // "Replace 1"

    void Button1Click();
    void Button2Click();
    void Button3Click();

    // Shows the dialog with its top-left corner at `at`, takes the keyboard focus.
    void ShowAt(QPoint at);
};
