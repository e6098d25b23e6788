#pragma once
// The memo window: the memos of the structure in layout window 0 with their ticks, and the
// buttons that add, delete, load and save memos. Non-modal; takes dropped files.
#include <QWidget>

class QMenu;
class QToolButton;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMainForm;

class TGDSMemoForm : public QWidget {
    Q_OBJECT
public:
    explicit TGDSMemoForm(TMainForm& main, QWidget* parent = nullptr);

    // Replaces all memos by those of a memo file; a file found bad changes nothing and says why.
    void LoadMemoFromCsv(const QString& CSVFileName);
    // Lists the memos of the structure shown in layout window 0, keeping the selected memo
    // selected.
    void FillList();
    // Selects the row of memo slot `memoIndex`; false when it is not listed.
    bool SelectMemoRow(int memoIndex);
    // The memo slot of the selected row, or -1.
    int SelectedMemoIndex() const;

    QTreeWidget* ListView1 = nullptr;
    QToolButton* ButtonAddMemo = nullptr;
    QToolButton* ButtonDeleteMemo = nullptr;
    QToolButton* ButtonOpenMemo = nullptr;
    QToolButton* ButtonSaveMemo = nullptr;
    QPushButton* ButtonClose = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* MoveToMarker = nullptr;

    void ButtonAddMemoClick();
    void ButtonDeleteMemoClick();
    void ButtonOpenMemoClick();
    void ButtonSaveMemoClick();
    void ButtonCloseClick();
    void ListView1Change();
    void ListView1Click();
    void ListView1ColumnClick(int column);
    void ListView1DblClick();
    void MoveToMarkerClick();

protected:
    void closeEvent(QCloseEvent* event) override;  // FormClose
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;  // WMDropFiles

private:
    static int MemoIndexOf(const QTreeWidgetItem* row);
    QTreeWidgetItem* RowOfMemo(int memoIndex) const;

    TMainForm& Main_;
};
