#pragma once
// The layer setup dialog: name, visibility, colour and pattern of each layer and the drawing order
// (page "Color Pattern"), wire roles (page "Wire Structure") and cross-section parameters (page
// "CrossSection"), edited on a working copy that Apply, OK and SaveSetup commit.
#include "mainwindow/LayerSettingCore.h"

#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TImageButton;
class TMainForm;

// A list of the dialog: reports releases with their x, gives itself the focus when the mouse
// enters, and, for the layer list, drops a dragged row onto another row only.
class TLayerSettingList : public QTreeWidget {
    Q_OBJECT
public:
    explicit TLayerSettingList(QWidget* parent = nullptr);
    int RowSlot(const QTreeWidgetItem* row) const;
    int SelectedSlot() const;
    // The row with caption slot + 1, nullptr for none.
    QTreeWidgetItem* RowOfSlot(int slot) const;

Q_SIGNALS:
    void MouseReleased(Qt::MouseButton button, int x);
    void RowDropped(int from, int to);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TLayerSettingForm : public QWidget {
    Q_OBJECT
public:
    explicit TLayerSettingForm(TMainForm& mainForm, QWidget* parent = nullptr);
    ~TLayerSettingForm() override;

    // The working copy and the order of the layer list's rows.
    TLayerTable& TempLayers() { return *TempLayers_; }
    TLayerRowOrder TempLayersDisplayOrder{};
    TLayerRowOrder LayerRows{};
    QString TecFileDir;
    int16_t SelectedLayerIndex = -1;
    double DummyCurrency = 0.0;

    // Used by the main window.
    void SetColorAndStyleInit();
    void ClearColorAllSelection();
    void ClearStyleAllSelection();
    // SetLayers' part: the working copy and the three lists reloaded from the main window.
    void LoadFromMainWindow();
    // The double-click on a layer of the main window's list: the dialog opens on that layer.
    void OpenOnLayer(int slot, QPoint cursor);
    // Repaints the three lists (visibility or colours changed elsewhere).
    void RepaintLists();

    void AllApplyColorAndStyle();
    void ApplyColorAndStyle();
    // False when a field does not convert: a message names it and nothing is stored.
    bool ApplyCrossSectionParameter();
    void SetColorSelect(int colorIndex);
    void SetStyleSelect(int styleIndex);
    void SetAllShapeColorAndPattern();

    // Handlers.
    void ListViewLayerSelectItem();
    void ListViewCrossSectionSelectItem();
    void ListViewWireStructureSelectItem();
    void ImageShapeClick(int role);
    void ButtonApplyClick();
    void ButtonOKClick();
    void ButtonLoadSetupClick();
    void ButtonSaveSetupClick();

    // How files are chosen (tests replace these): the start folder in, the file or empty out.
    std::function<QString(const QString&)> ChooseLoadFile;
    std::function<QString(const QString&)> ChooseSaveFile;
    // How a message is shown (tests record them).
    std::function<void(const QString&)> ShowMessage;

    QTabWidget* PageControl1 = nullptr;
    TLayerSettingList* ListViewLayer = nullptr;
    TLayerSettingList* ListViewWireStructure = nullptr;
    TLayerSettingList* ListViewCrossSection = nullptr;
    QLabel* LabelLayerNumber = nullptr;
    QLineEdit* EditLayerName = nullptr;
    QLineEdit* EditLayerName2 = nullptr;
    QCheckBox* CheckBoxVisible = nullptr;
    QGroupBox* GroupBoxColor = nullptr;
    QGroupBox* GroupBoxBrushStyle = nullptr;
    int GroupBoxColorTag = -1;       // the selected colour swatch 1..214
    int GroupBoxBrushStyleTag = -1;  // the selected pattern 0..54
    std::array<TImageButton*, LayerColorSwatchCount + 1> ImageBrushColor{};  // 1..214
    std::array<TImageButton*, PatternSwatchCount> ImageBrushStyle{};
    QToolButton* SpeedButtonAllLayerVisible = nullptr;
    QToolButton* SpeedButtonAllLayerNotVisible = nullptr;
    QToolButton* SpeedButtonTechFileInit = nullptr;
    std::vector<TImageButton*> ImageShapes;  // the schematic; Tag = role
    std::array<QRadioButton*, 5> RadioGroupLayerKind{};
    QCheckBox* CheckBoxReverceData = nullptr;
    QCheckBox* CheckBoxFlatBottom = nullptr;
    QLineEdit* EditLayerProcessOrder = nullptr;
    QLineEdit* EditLayerOriginY = nullptr;
    QLineEdit* EditLayerDepth = nullptr;
    QLineEdit* EditLayerSideDiffution = nullptr;
    QLineEdit* EditLayerDepthHeight = nullptr;
    QLineEdit* EditLayerTaper = nullptr;
    QPushButton* ButtonLoadSetup = nullptr;
    QPushButton* ButtonSaveSetup = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonApply = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildColorPage(QWidget* page);
    void BuildWirePage(QWidget* page);
    void BuildCrossSectionPage(QWidget* page);
    void FillLayerList();
    void FillWireList(bool slotOrder);
    void FillCrossSectionList();
    void SetCrossSectionRow(QTreeWidgetItem* row, int slot);
    void SetLayerKindStates(int kind);
    int LayerKindIndex() const;
    void ColorSwatchReleased(int tag);
    void StyleSwatchReleased(int tag);
    void CheckBoxVisibleClick();
    void ListViewLayerMouseUp(Qt::MouseButton button, int x);
    void ListViewLayerDblClick(QTreeWidgetItem* item, int column);
    void CrossSectionFieldEnter(QLineEdit* edit);
    void LayerRowDropped(int from, int to);
    void SelectLayerRow(int slot);
    // The controls of the first and the third page as they stand while their list has no
    // selected row: no layer named, no swatch marked, no value shown.
    void ShowNoLayerSelected();
    void ShowNoCrossSectionLayerSelected();
    TColor Background() const;

    TMainForm& Main;
    std::unique_ptr<TLayerTable> TempLayers_;
    bool Loading_ = false;  // controls are being loaded: no apply runs
};
