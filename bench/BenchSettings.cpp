// quillane_bench config and tec: the settings file through the configuration dialog's checks,
// and a technology file loaded and saved as the layer setup dialog does.
#include "bench/BenchCommands.h"

#include "layoutdb/TechnologyFile.h"
#include "mainwindow/ConfigValues.h"
#include "mainwindow/LayerSettingCore.h"
#include "mainwindow/SettingsFile.h"
#include "mainwindow/ShortcutKeyTables.h"

#include "common/NumberText.h"

#include <cstdio>
#include <memory>

namespace {

// Prints the usage and the names accepted, and returns 2.
int ConfigUsage()
{
    std::fprintf(stderr, "usage: quillane_bench config INI [NAME=TEXT ...]\n"
                         "  NAME: MinorGrid, MajorGrid, PixelPerMinorGrid, SnapCoefficientOfRuler, SnapCoefficientOfCursor, "
                         "TextSkipZoomRatio\n");
    return 2;
}

}  // namespace

int BenchConfig(const QStringList& args)
{
    if (args.isEmpty())
        return ConfigUsage();
    const QString ini = args.front();
    auto data = std::make_unique<TMainFormData>();
    TWindowSettings window;
    // The shortcut keys are initialised before the settings file is read into the data.
    InitializeShortcurKey(*data);
    LoadIniFile(*data, window, ini, false);

    // The texts start from the loaded settings, so fields not named on the command line keep their
    // values.
    TConfigValues values = LoadConfigValues(*data);
    for (const QString& assignment : args.mid(1)) {
        // `equals > 0` rejects a missing '=' and an empty name alike, and either one ends with the
        // usage line. The text after the first '=' becomes the field's value, as in
        // `MajorGrid=10`.
        const qsizetype equals = assignment.indexOf(u'=');
        bool known = false;
        for (int f = 0; f < ConfigFieldCount && equals > 0; ++f) {
            if (assignment.left(equals) == ConfigFieldName(static_cast<TConfigField>(f))) {
                values.Texts[static_cast<size_t>(f)] = assignment.mid(equals + 1);
                known = true;
            }
        }
        if (!known)
            return ConfigUsage();
    }
    // When a field fails its check, the reason is printed, nothing is saved and the result is 1.
    const auto result = TryApplyConfig(*data, values);
    if (const auto* error = std::get_if<TConfigFieldError>(&result)) {
        std::fprintf(stderr, "error: %s: %s\n", qPrintable(ConfigFieldName(error->Field)), qPrintable(error->Reason));
        return 1;
    }
    // The file is written only after every field passes.
    SaveIniFile(*data, window, ini);
    std::printf("MinorGrid=%s MajorGrid=%d PixelPerMinorGrid=%d SnapCoefficientOfRuler=%d SnapCoefficientOfCursor=%d "
                "TextSkipLimitOfZoomRatio=%s\n",
                qPrintable(GeneralNumberText(data->MinorGrid)), data->MajorGrid, data->PixelPerMinorGrid,
                data->SnapCoefficientOfRuler, data->SnapCoefficientOfCursor,
                qPrintable(GeneralNumberText(data->TextSkipLimitOfZoomRatio)));
    return 0;
}

int BenchTec(const QStringList& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: quillane_bench tec IN.tec OUT.tec\n");
        return 2;
    }
    auto data = std::make_unique<TMainFormData>();
    // The layers start from their startup values, and the file loaded next is applied over them.
    SetStartupLayerValues(data->Layers);
    LoadTechnologyFileGuarded(*data, args[0]);
    SaveTechnologyFile(args[1], data->Layers);
    int visible = 0;
    int hatched = 0;
    int named = 0;
    for (const TLAYER& layer : data->Layers) {
        visible += layer.Visible;
        // A layer counts as hatched when its PatternIndex is 2 or more.
        hatched += layer.PatternIndex >= 2;
        named += !layer.Name.isEmpty();
    }
    std::printf("visible=%d hatched=%d named=%d\n", visible, hatched, named);
    return 0;
}
