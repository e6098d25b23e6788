#pragma once
// The view-in-place chain of a layout window: the structures the user stepped down from by
// double-clicking a placed structure, the outermost first.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

constexpr int ViewInPlaceLimit = 1024;
constexpr int AscendStructureMenuCount = 40;  // breadcrumb entries shown

struct TViewInPlaceChain {
    std::array<int32_t, ViewInPlaceLimit> ViewInPlace{};
    int16_t ViewInPlaceHierarchy = 0;  // depth, 0 at the top
};

// Shows a structure by name: finds its list row and shows it; false when there is no such row.
using TShowStructureByName = std::function<bool(const QString& name)>;
// The name of a structure index.
using TStructureName = std::function<QString(int32_t structureIndex)>;

// Steps into `name` from the shown structure: below the depth limit, the shown structure is
// pushed once the row is found and shown. False when nothing happened.
bool DescendViewInPlace(TViewInPlaceChain& chain, int32_t shownStructure, const QString& name, const TShowStructureByName& show);
// Climbs to level h (0 <= h < depth) from any depth: the depth becomes h when level h's
// structure is found and shown.
bool AscendViewInPlace(TViewInPlaceChain& chain, int h, const TStructureName& nameOf, const TShowStructureByName& show);

// Breadcrumb texts of the first 40 levels: " name" for level 0, "  - name" below it.
QStringList BreadcrumbTexts(const TViewInPlaceChain& chain, const TStructureName& nameOf);
