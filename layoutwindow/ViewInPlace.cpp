/*
 * Keeps the view-in-place chain in step with what the window shows. Stepping down pushes the shown
 * structure and stepping up cuts the chain back to a lower level, before the given show callback
 * runs. When the callback finds no row, the depth goes back to its old value. The breadcrumb texts
 * are read from the chain's first levels.
 */
#include "layoutwindow/ViewInPlace.h"

#include <QStringList>

#include <algorithm>

bool DescendViewInPlace(TViewInPlaceChain& chain, int32_t shownStructure, const QString& name, const TShowStructureByName& show)
{
    // A depth already at ViewInPlaceLimit means the array is full, so there is no slot left to
    // push into.
    if (shownStructure < 0 || chain.ViewInPlaceHierarchy < 0 || chain.ViewInPlaceHierarchy >= ViewInPlaceLimit)
        return false;
    const int16_t depth = chain.ViewInPlaceHierarchy;
    // The level is pushed before the structure is shown (the composition draws the breadcrumb)
    // and taken back when there is no row to show.
    chain.ViewInPlace[static_cast<size_t>(depth)] = shownStructure;
    chain.ViewInPlaceHierarchy = static_cast<int16_t>(depth + 1);
    if (show(name))
        return true;
    // Only the depth is restored; the written slot now lies beyond the depth and is ignored.
    chain.ViewInPlaceHierarchy = depth;
    return false;
}

bool AscendViewInPlace(TViewInPlaceChain& chain, int h, const TStructureName& nameOf, const TShowStructureByName& show)
{
    const int depth = chain.ViewInPlaceHierarchy;
    if (depth < 1 || depth > ViewInPlaceLimit || h < 0 || h >= depth)
        return false;
    // The depth is lowered before showing so that the show callback already sees level h as the
    // current depth. For example, depth 3 and h 1 show ViewInPlace[1] and leave depth 1.
    chain.ViewInPlaceHierarchy = static_cast<int16_t>(h);
    if (show(nameOf(chain.ViewInPlace[static_cast<size_t>(h)])))
        return true;
    chain.ViewInPlaceHierarchy = static_cast<int16_t>(depth);
    return false;
}

QStringList BreadcrumbTexts(const TViewInPlaceChain& chain, const TStructureName& nameOf)
{
    QStringList texts;
    // Only the first AscendStructureMenuCount levels get a text, even when the chain is deeper.
    const int n = std::min<int>(chain.ViewInPlaceHierarchy, AscendStructureMenuCount);
    for (int k = 0; k < n; ++k)
        texts << (k == 0 ? QStringLiteral(" ") : QStringLiteral("  - ")) + nameOf(chain.ViewInPlace[static_cast<size_t>(k)]);
    return texts;
}
