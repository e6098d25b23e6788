/*
 * Creates the program's windows once, as globals, and destroys them in reverse order. Each
 * creation goes through Created, which sets the owner and records a destroyer.
 * DestroyApplicationWindows then runs the destroyers from last to first. The creation order
 * matters: MainForm comes first because later constructors take it. The error window comes before
 * the loading window that holds a reference to it.
 */
#include "mainwindow/ApplicationWindows.h"

#include "analysis/CompareItemSearch.h"
#include "analysis/CrossSectionForm.h"
#include "layoutwindow/OwnedMessageBox.h"
#include "layoutwindow/ScreenPlacement.h"
#include "mainwindow/About.h"
#include "mainwindow/Config.h"
#include "mainwindow/FileErrorMessage.h"
#include "mainwindow/GDSMemo.h"
#include "mainwindow/GDSMemoEdit.h"
#include "mainwindow/LayerSetting.h"
#include "mainwindow/LoadFile.h"
#include "mainwindow/Main.h"
#include "mainwindow/SelectWindow.h"
#include "mainwindow/VirtualKey.h"

#include <QApplication>

#include <functional>
#include <vector>

// Each global stays null until CreateApplicationWindows assigns it, and is null again after its
// destroyer runs.
TMainForm* MainForm = nullptr;
TLayerSettingForm* LayerSettingForm = nullptr;
TGDSMemoForm* GDSMemoForm = nullptr;
TGDSMemoEditForm* GDSMemoEditForm = nullptr;
QWidget* SnapshotSettingForm = nullptr;
TCrossSectionForm* CrossSectionForm = nullptr;
TCompareItemSearchForm* CompareItemSearchForm = nullptr;
TLoadFileForm* LoadFileForm = nullptr;
TSelectWindowForm* SelectWindowForm = nullptr;
TAboutForm* AboutForm = nullptr;
TFileErrorMessageForm* FileErrorMessageForm = nullptr;
TVirtualKeyForm* VirtualKeyForm = nullptr;
TConfigForm* ConfigForm = nullptr;

namespace {

// One entry per window in creation order, so that destruction runs backwards.
std::vector<std::function<void()>> Destroyers;

// Every window but the main window, made first, belongs to the main window.
template <typename T>
void Created(T*& global, T* window)
{
    // MainForm is still null only while the main window itself is being registered, so that window
    // alone gets no owner.
    if (MainForm != nullptr)
        SetWindowOwner(window, MainForm);
    global = window;
    // The lambda holds a reference to the global pointer itself. Destruction therefore deletes
    // whatever the global holds at that time and clears it, so code running later sees null rather
    // than a deleted window.
    Destroyers.push_back([&global] {
        delete global;
        global = nullptr;
    });
}

QWidget* EmptyWindow(const QString& caption)
{
    // The window has no parent and is not shown. Ownership by the main window comes afterwards
    // from Created.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(caption);
    return window;
}

}  // namespace

void CreateApplicationWindows()
{
    Created(MainForm, new TMainForm);
    Created(LayerSettingForm, new TLayerSettingForm(*MainForm));
    Created(GDSMemoForm, new TGDSMemoForm(*MainForm));
    Created(GDSMemoEditForm, new TGDSMemoEditForm);
    Created(SnapshotSettingForm, EmptyWindow(QStringLiteral("Snapshot")));
    Created(CrossSectionForm, new TCrossSectionForm(*MainForm));
    Created(CompareItemSearchForm, new TCompareItemSearchForm(MainForm->CompareSearchHost()));
    Created(FileErrorMessageForm, new TFileErrorMessageForm);
    // This needs FileErrorMessageForm, which was created on the line above.
    Created(LoadFileForm, new TLoadFileForm(*MainForm, *FileErrorMessageForm));
    Created(ConfirmMessageForm, new TConfirmMessageForm);
    Created(SelectWindowForm, new TSelectWindowForm);
    Created(AboutForm, new TAboutForm);
    Created(VirtualKeyForm, new TVirtualKeyForm(MainForm->DisplayScale));
    Created(ConfigForm, new TConfigForm(*MainForm));
}

void ShowUnhandledError(const std::exception& error)
{
    // A window that the failed step closed (the loading window) is no place for the message.
    QWidget* owner = QApplication::activeWindow();
    // A hidden active window, such as a loading window the failed step closed, is passed over for
    // the main window.
    if (owner == nullptr || !owner->isVisible())
        owner = MainForm;
    ShowOwnedMessage(owner, QMessageBox::Critical, QString::fromUtf8(error.what()));
}

void DestroyApplicationWindows()
{
    while (!Destroyers.empty()) {
        // The destroyer is moved out and popped before it is called, so the vector is consistent
        // while the destroyer runs, and the loop always shrinks it.
        const std::function<void()> destroy = std::move(Destroyers.back());
        Destroyers.pop_back();
        destroy();
    }
}
