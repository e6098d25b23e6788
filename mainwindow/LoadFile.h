#pragma once
// The loading window: a borderless progress window shown while a layout file is read. It owns
// the readers of layout and technology files, which fill the main window's data.
#include <QWidget>

struct TMainFormData;
class TFileErrorMessageForm;
class QLabel;
class QProgressBar;

class TLoadFileForm : public QWidget {
    Q_OBJECT
public:
    TLoadFileForm(TMainFormData& data, TFileErrorMessageForm& errorForm, QWidget* parent = nullptr);

    // Reads a GDSII file into the data set ActiveDataIndex. False when the file is not GDSII
    // (nothing read): whyRefused then names the file, its size and the reason. A file that cannot
    // be opened throws. A damaged file keeps what was read before the damage and says where in
    // the reference-error window.
    bool LoadGDSDataFromFile(const QString& GDSFileName, QString* whyRefused = nullptr);
    // Reads a technology file into the layer table and names it TecFileName, clearing the
    // process-order table. Throws when the file cannot be read or holds a number that does not
    // convert; then the layers and TecFileName stay as they were.
    bool LoadTechnologyFile(const QString& TecFileName);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Image1;
    QProgressBar* ProgressBarFileLoad1;

private:
    void FormCreate();

    TMainFormData& Data;
    TFileErrorMessageForm& ErrorForm;
};

// "ver" and the file version without its last two characters (1.0.1.0 gives ver1.0.1).
QString LoadingWindowVersionText(const QString& fileVersion);
