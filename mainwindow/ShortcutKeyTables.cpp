#include "mainwindow/ShortcutKeyTables.h"

#include <initializer_list>

namespace {

struct TDefaultRow {
    const char* MenuString;
    const char* Keys[3];
};

template <size_t N>
void LoadRows(std::array<TShortcutKey, N>& table, std::initializer_list<TDefaultRow> rows)
{
    size_t i = 0;
    for (const TDefaultRow& row : rows) {
        TShortcutKey key;
        key.MenuString = QString::fromUtf8(row.MenuString);
        for (int n = 0; n < 3; ++n)
            key.ShortcutKeyString[n] = row.Keys[n] ? QString::fromUtf8(row.Keys[n]) : QString();
        table.at(i++) = key;  // a row too many is a programming error
    }
}

}  // namespace

void InitializeShortcurKey(TMainFormData& data)
{
    LoadRows(data.ShortcutKeys, {
        {"FileOpen...", {"Ctrl+O", nullptr, nullptr}},
        {"SapShot", {"Ctrl+C", nullptr, nullptr}},
        {"Load Technology File...", {}},
        {"Layer Setup...", {}},
        {"Initialize Layer Setting", {}},
        {"All Layer Visible", {}},
        {"All Layer Not Visible", {}},
        {"Initialize LayerList Width", {}},
        {"All Layer Compare", {}},
        {"All Layer Not Compare", {}},
        {"Hide LayerList", {}},
        {"Copy StructureName", {}},
        {"Copy All StructureName", {}},
        {"StructureList Sort by Name", {}},
        {"StructureList Sort by Hierarchy", {}},
        {"StructureList Sort by ElementCount", {}},
        {"Initialize StructureList Width", {}},
        {"Hide StructureList", {}},
        {"Bird's-eye View Window", {"Shift+V", nullptr, nullptr}},
        {"Compare Window", {}},
        {"Config...", {}},
        {"Display Font Size Up", {"Ctrl+Num+", "Ctrl+;", nullptr}},
        {"Display Font Size Down", {"Ctrl+Num-", "Ctrl+-", nullptr}},
        {"Information Font Size Up", {"Shift+Ctrl+Num+", "Shift+Ctrl+;", nullptr}},
        {"Information Font Size Down", {"Shift+Ctrl+Num-", "Shift+Ctrl+-", nullptr}},
        {"Ruler Font Size Up", {"Shift+Num+", "Shift+;", nullptr}},
        {"Ruler Font Size Down", {"Shift+Num-", "Shift+-", nullptr}},
        {"Window Alignment - TopLeft", {}},
        {"Window Alignment - TopRight", {}},
        {"Window Alignment - BottomLeft", {}},
        {"Window Alignment - BottomRight", {}},
        {"Window Alignment - LeftHalf", {}},
        {"Window Alignment - RigthHalf", {}},
        {"Window Alignment - TopHalft", {}},
        {"Window Alignment - BottomHalf", {}},
    });

    LoadRows(data.CADShortcutKeys, {
        {"Fit to Screen", {"F", nullptr, nullptr}},
        {"Zoom In", {"Ctrl+Z", "Num+", ";"}},
        {"Zoom Out", {"Shift+Z", "Num-", "-"}},
        {"Rotate", {}},
        {"Mirror to X-Axis", {}},
        {"Mirror to Y-Axis", {}},
        {"Draw Information", {}},
        {"Draw SREF Inside", {"Shift+F", nullptr, nullptr}},
        {"Hide SREF Inside", {"Ctrl+F", nullptr, nullptr}},
        {"Draw Text Data", {}},
        {"Draw Grid", {}},
        {"Draw Hatch Btush", {}},
        {"Draw Aref Inside", {}},
        {"Ascend Hierarchy", {"Shift+B", nullptr, nullptr}},
        {"Redraw", {"Ctrl+R", nullptr, nullptr}},
        {"Ruler", {"K", nullptr, nullptr}},
        {"Clear All Ruler", {"Shift+K", nullptr, nullptr}},
        {"AutoRuler", {"H", nullptr, nullptr}},
        {"Simple Compare", {}},
        {"Compare and Boolean [< 1000 diff]", {}},
        {"Compare and Boolean [no Limit]", {}},
        {"Wire Trace", {}},
        {"Get Polygon Data", {}},
        {"Memo", {}},
        {"Crosssection View", {}},
        {"Move To", {}},
    });
    for (int d = 0; d <= 9; ++d) {
        TShortcutKey& key = data.CADShortcutKeys[26 + d];
        key = TShortcutKey{};
        key.MenuString = QStringLiteral("Display Hierarchy %1").arg(d);
        key.ShortcutKeyString[0] = QStringLiteral("Num%1").arg(d);
        key.ShortcutKeyString[1] = QString::number(d);
    }

    LoadRows(data.CADMoveShortcutKeys, {
        {"Move - Up", {"(Arrow)Up", nullptr, nullptr}},
        {"Move - Down", {"(Arrow)Down", nullptr, nullptr}},
        {"Move - Left", {"(Arrow)Left", nullptr, nullptr}},
        {"Move - Right", {"(Arrow)Right", nullptr, nullptr}},
    });

    LoadRows(data.CADWheelShortcutKeys, {
        {"(MouseWheel)Zoom In", {"Ctrl+MouseWheelUp", nullptr, nullptr}},
        {"(MouseWheel)Zoom Out", {"Ctrl+MouseWheelDown", nullptr, nullptr}},
        {"(MouseWheel)Move - Up", {"MouseWheelDown", nullptr, nullptr}},
        {"(MouseWheel)Move - Down", {"MouseWheelUp", nullptr, nullptr}},
        {"(MouseWheel)Move - Left", {"Shift+MouseWheelUp", nullptr, nullptr}},
        {"(MouseWheel)Move - Right", {"Shift+MouseWheelDown", nullptr, nullptr}},
    });
}
