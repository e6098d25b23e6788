#pragma once
// The windows the program creates at start-up, each once, as global instances. Windows whose
// features are not built yet are empty hidden windows with their captions.
#include "layoutwindow/ConfirmMessage.h"

#include <QWidget>

#include <exception>

class TMainForm;
class TGDSMemoForm;
class TGDSMemoEditForm;
class TLoadFileForm;
class TSelectWindowForm;
class TAboutForm;
class TFileErrorMessageForm;
class TLayerSettingForm;
class TConfigForm;
class TCompareItemSearchForm;
class TCrossSectionForm;
class TVirtualKeyForm;

extern TMainForm* MainForm;
extern TLayerSettingForm* LayerSettingForm;
extern TGDSMemoForm* GDSMemoForm;
extern TGDSMemoEditForm* GDSMemoEditForm;
extern QWidget* SnapshotSettingForm;
extern TCrossSectionForm* CrossSectionForm;
extern TCompareItemSearchForm* CompareItemSearchForm;
extern TLoadFileForm* LoadFileForm;
extern TSelectWindowForm* SelectWindowForm;
extern TAboutForm* AboutForm;
extern TFileErrorMessageForm* FileErrorMessageForm;
extern TVirtualKeyForm* VirtualKeyForm;
extern TConfigForm* ConfigForm;

// Creates the fourteen windows, all hidden, MainForm first; every other window belongs to the main
// window and stays in front of it. The reference-error window is made just before the loading
// window, which holds it.
void CreateApplicationWindows();
// Reports an error that no handler took (the program goes on): a message box on the window the
// user works in, else on the main window.
void ShowUnhandledError(const std::exception& error);
// Destroys them in reverse order, MainForm last (which writes the settings file).
void DestroyApplicationWindows();
