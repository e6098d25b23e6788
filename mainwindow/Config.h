#pragma once
// The configuration dialog: display settings, line colours and the three fonts (pages "Display
// Setting" and "Font"), and the shortcut keys (page "Shortcut Key"), edited on working copies that
// Apply and OK store after every typed field has been checked.
#include "mainwindow/ConfigValues.h"
#include "mainwindow/LayerSettingCore.h"
#include "mainwindow/ShortcutPage.h"
#include "mainwindow/VirtualKeyState.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TImageButton;
class TMainForm;

class TConfigForm : public QWidget, public TVirtualKeyTarget {
    Q_OBJECT
public:
    explicit TConfigForm(TMainForm& mainForm, QWidget* parent = nullptr);
    ~TConfigForm() override;

    // The working values; valid from one showing to the next.
    TConfigValues Values;

    // Loads every control from the main window (also after "Initialize").
    void FormShow();
    // Checks every field, then stores all of them; false (with a message naming the field and the
    // field focused) when one is bad, and then nothing is stored.
    bool ApplyConfig();
    void ButtonOKClick();
    void ButtonApplyClick();
    void ButtonCancelClick();
    void ButtonResetClick();

    void DrawColorPalette();
    void SelectPaletteColor(int index);
    void ShowLineColor();
    void ShowFontSetting();
    // The text-skip field's live preview; false when its text does not convert.
    bool PreviewTextSkip();

    // How a message is shown (tests record them).
    std::function<void(const QString&)> ShowMessage;

    // Shortcut page: its working copies, the cell being edited, the list and the wheel panel.
    TShortcutTables& ShortcutTables() { return *ShortcutTables_; }
    TShortcutCell ShortcutCell;
    void MakeShortcurKeyList();
    void ListViewShortcutKeyDblClick(int x);
    // Delete released over the list with the mouse at x.
    void ListViewShortcutKeyDelete(int x);
    void ComboBoxShortcutKey1Change(int entry);
    void ComboBoxShortcutKey3Change(int entry);
    void ButtonInitializeClick();
    // TVirtualKeyTarget: where the on-screen keyboard's Enter writes.
    int ShortcutKeyType() const override { return ShortcutCell.ShortcutKeyType; }
    int MenuIndex() const override { return ShortcutCell.MenuIndex; }
    int StringsIndex() const override { return ShortcutCell.StringsIndex; }
    TShortcutKey* WorkingShortcutKey(int type, int index) override;
    void SetSelectedItemCell(int alternative, const QString& text) override;
    // Hides the wheel panel and the on-screen keyboard.
    void HideShortcutEditors();
    QTreeWidget* ListViewShortcutKey = nullptr;
    QPushButton* ButtonInitialize = nullptr;
    QWidget* PanelShortcutKeyEdit = nullptr;
    QComboBox* ComboBoxShortcutKey1 = nullptr;
    QComboBox* ComboBoxShortcutKey3 = nullptr;

    QTabWidget* PageControl1 = nullptr;
    QPushButton* ButtonReset = nullptr;
    QLabel* PanelStatus = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonApply = nullptr;
    QPushButton* ButtonCancel = nullptr;

    QSlider* TrackBarSizeLimit = nullptr;
    std::array<QLineEdit*, ConfigFieldCount> Fields{};  // by TConfigField
    QButtonGroup* RadioGroupCursorStyle = nullptr;
    QButtonGroup* RadioGroupShowAxis = nullptr;
    QButtonGroup* RadioGroupBackgroundColor = nullptr;
    QButtonGroup* RadioGroupInformation = nullptr;
    QButtonGroup* RadioGroupCompareWindow = nullptr;
    QButtonGroup* RadioGroupAutoSkipMode = nullptr;
    QCheckBox* CheckBoxDisplayFixedRuler = nullptr;
    QCheckBox* CheckBoxDrawOuterWithMouseDrag = nullptr;
    QCheckBox* CheckBoxSelectAndBrushSolid = nullptr;
    QPlainTextEdit* MemoDisplaySkipStrings = nullptr;
    QListWidget* ListBoxLineColor = nullptr;
    QWidget* PanelLineColor = nullptr;
    int PanelLineColorTag = -1;
    std::array<TImageButton*, ConfigColorSwatchCount + 1> ImageBrushColor{};  // 1..216

    QLabel* PanelFontSetup = nullptr;
    QListWidget* ListBoxFontKind = nullptr;
    QListWidget* ListBoxFont = nullptr;
    QListWidget* ListBoxFontSize = nullptr;
    QToolButton* SpeedButtonFontBold = nullptr;
    QToolButton* SpeedButtonFontItalic = nullptr;
    QComboBox* ColorBoxFont = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* ShortcutPageFilter = nullptr;  // Delete releases and wheel turns over the dialog
    void BuildDisplayPage(QWidget* page);
    void BuildFontPage(QWidget* page);
    void LoadControls();
    void CollectControls();
    TFontKind ChosenFontKind() const;
    void BackgroundChanged();
    void ColorSwatchReleased(int tag);
    void FontFaceClicked();
    void FontSizeClicked();
    void FontStyleClicked();
    void FontColorChosen(int index);
    void UpdateFontPreview();
    void SetTextSkipFieldEnabled();
    void BuildShortcutPage(QWidget* page);
    void ApplyShortcutPage();
    void SetShortcutCellText(int listRow, int alternative, const QString& text);

    TMainForm& Main;
    std::unique_ptr<TShortcutTables> ShortcutTables_;
    double ShownTextSkipLimit_ = 0.001;  // the limit when the dialog was shown or last applied
    bool TextSkipPreviewed_ = false;     // the preview changed the main window's limit
};
