/*
 * Builds the borderless loading window and reads layout and technology files into the main
 * window's shared data. The constructor lays out an icon, three labels and a 0..100 progress bar,
 * then puts the shortened file version into the third label. LoadGDSDataFromFile reads into a
 * local stream while reporting progress to the bar and letting the event loop run; only a file
 * recognised as GDSII then replaces the active data set, marks its layers as used and reports its
 * warnings. LoadTechnologyFile reports failure by exception, never by its return value.
 */
#include "mainwindow/LoadFile.h"

#include "common/BusyGuard.h"
#include "layoutdb/GDSReader.h"
#include "layoutdb/MainFormData.h"
#include "layoutdb/TechnologyFile.h"
#include "mainwindow/FileErrorMessage.h"
#include "mainwindow/LayerSettingCore.h"
#include "mainwindow/SettingsFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>

#include <stdexcept>

QString LoadingWindowVersionText(const QString& fileVersion)
{
    return QStringLiteral("ver") + fileVersion.trimmed().chopped(std::min<qsizetype>(2, fileVersion.trimmed().size()));
}

TLoadFileForm::TLoadFileForm(TMainFormData& data, TFileErrorMessageForm& errorForm, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), Data(data), ErrorForm(errorForm)
{
    Label1 = new QLabel(QStringLiteral("File Loading..."), this);
    Label2 = new QLabel(QStringLiteral("Read Parameter"), this);
    Label3 = new QLabel(this);
    Image1 = new QLabel(this);
    Image1->setFixedSize(32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32));
    ProgressBarFileLoad1 = new QProgressBar(this);
    ProgressBarFileLoad1->setRange(0, 100);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Image1, 0, 0, 2, 1);
    layout->addWidget(Label1, 0, 1);
    layout->addWidget(Label3, 0, 2, Qt::AlignRight);
    layout->addWidget(Label2, 1, 1, 1, 2);
    layout->addWidget(ProgressBarFileLoad1, 2, 0, 1, 3);
    resize(360, 110);
    FormCreate();
}

void TLoadFileForm::FormCreate()
{
    QString version;
    GetVersionInfo(3, version);
    Label3->setText(LoadingWindowVersionText(version));
}

bool TLoadFileForm::LoadGDSDataFromFile(const QString& GDSFileName, QString* whyRefused)
{
    // Commands that would replace or select data wait while the message loop runs mid-read.
    BusyGuard busy;
    TGDSReadCallbacks callbacks;
    // The reader reports a percentage that goes straight to the bar, and pumps messages so the
    // window repaints during a long read.
    callbacks.Progress = [this](int percent) { ProgressBarFileLoad1->setValue(percent); };
    callbacks.PumpMessages = [] { QApplication::processEvents(); };

    // The file is read into a local stream, so a file that cannot be opened or is not GDSII
    // returns before the active data set is touched.
    TGDS2Stream stream;
    const TGDSReadResult result = ReadGDSFile(GDSFileName, stream, callbacks);
    if (result.Status == TGDSReadStatus::CannotOpen)
        throw std::runtime_error(result.Message.toStdString());
    if (result.Status == TGDSReadStatus::NotGDS) {
        // The size tells an empty file from one of another kind at a glance.
        if (whyRefused != nullptr)
            *whyRefused = QStringLiteral("%1 (%2 bytes) is not opened.\n%3.")
                              .arg(GDSFileName)
                              .arg(QFileInfo(GDSFileName).size())
                              .arg(result.Message);
        return false;
    }

    Data.GDS2Stream[static_cast<size_t>(Data.ActiveDataIndex)] = std::move(stream);
    // The first file read clears every layer's DataUsing flag once. Later files only set flags, so
    // the marks of both data sets add up.
    if (!Data.LayerUseFromFiles) {
        for (TLAYER& layer : Data.Layers)
            layer.DataUsing = false;
        Data.LayerUseFromFiles = true;
    }
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        if (result.LayersUsed.test(static_cast<size_t>(slot)))
            Data.Layers[static_cast<size_t>(slot)].DataUsing = true;
    }

    // Collects the damage report, the note about default units, what was left out and the
    // unresolved references; the error window opens only when there is at least one line.
    QStringList lines;
    if (result.Status == TGDSReadStatus::Damaged)
        lines << result.Message << QStringLiteral("The structures read before the damage are shown.");
    if (result.UnitsDefaulted)
        lines << QStringLiteral("The file gives no usable UNITS: 0.001 user units and 1e-9 m per database unit are used.");
    lines << result.LeftOut;
    lines << UnresolvedReferenceLines(Data.GDS2Stream[static_cast<size_t>(Data.ActiveDataIndex)]);
    if (!lines.isEmpty())
        ErrorForm.ShowMessages(lines);
    QApplication::processEvents();
    return true;
}

bool TLoadFileForm::LoadTechnologyFile(const QString& TecFileName)
{
    // Always true: a failed read leaves by the exception that LoadTechnologyFileGuarded throws.
    LoadTechnologyFileGuarded(Data, TecFileName);
    return true;
}
