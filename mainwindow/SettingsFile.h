#pragma once
// The settings file: read once at start-up, written once at exit. The data fields go to
// TMainFormData; the few values that belong to widgets (window state, tool-bar placement, the
// layer list's name column) travel in TWindowSettings, which the main window applies and fills.
#include "layoutdb/MainFormData.h"

#include <QString>
#include <Qt>

#include <array>
#include <cstdint>
#include <optional>

enum class TToolbarPanel { File, Compare, Tool, View, OnOff, Window };
constexpr int ToolbarPanelCount = 6;

struct TToolbarPlacement {
    bool Visible = true;
    int32_t Left = 0;
    int32_t Top = 2;
};

struct TWindowSettings {
    int32_t State = 0;  // 0 normal, 1 minimised, 2 maximised; other values leave the window as it is
    std::array<TToolbarPlacement, ToolbarPanelCount> Toolbars{};  // indexed by TToolbarPanel
    int32_t LayerListNameColumnWidth = 42;
};

// ApplicationDir + "/" + IniFileName for the executable at applicationFilePath.
QString IniFileNameOf(const QString& applicationFilePath);
QString ApplicationDirOf(const QString& applicationFilePath);

// Reads the file at path (a missing file reads as empty); every missing or unreadable key, and
// every value outside its range (SettingRanges.h), takes its default. The default shortcut tables
// must be loaded before: they are the keys' defaults. largeToolButtons picks the default left
// edges of the tool-bar panels.
void LoadIniFile(TMainFormData& data, TWindowSettings& window, const QString& path, bool largeToolButtons);

// Writes every key into the file at path, keeping the keys and sections it does not know. The
// recent lists are merged with those the file holds by now (MergedRecentFiles); every other key
// takes this program's value. Throws std::runtime_error when the file cannot be written.
void SaveIniFile(const TMainFormData& data, const TWindowSettings& window, const QString& path);

// The window state stored under "State" and back.
int32_t WindowStateToSetting(Qt::WindowStates state);
std::optional<Qt::WindowState> WindowStateFromSetting(int32_t state);

// One string of the program's version information: 3 file version, 9 product name,
// 10 product version. Kinds without a value leave s untouched.
void GetVersionInfo(uint8_t Kind, QString& S);
