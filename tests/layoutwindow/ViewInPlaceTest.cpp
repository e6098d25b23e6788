// Stepping into placed structures and back: the chain, its limits and the breadcrumb texts.
#include "layoutwindow/ViewInPlace.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Breadcrumb and ascend names come from this, so structure index k appears as "Sk" in the
// expectations below.
QString NameOf(int32_t s) { return QStringLiteral("S%1").arg(s); }

}  // namespace

TEST(ViewInPlace, DescendPushesOnlyWhenTheRowIsFound)
{
    TViewInPlaceChain chain;
    QStringList shown;
    int16_t depthWhileShowing = -1;
    // Stands in for the composition step: it refuses "MISSING" as a structure without a row, and
    // it records the depth it sees, which shows the level is pushed before the call.
    auto show = [&](const QString& name) {
        if (name == "MISSING")
            return false;
        depthWhileShowing = chain.ViewInPlaceHierarchy;
        shown << name;
        return true;
    };
    EXPECT_TRUE(DescendViewInPlace(chain, 7, QStringLiteral("A"), show));
    EXPECT_EQ(chain.ViewInPlaceHierarchy, 1);
    EXPECT_EQ(depthWhileShowing, 1) << "the composition sees the new level";
    EXPECT_EQ(chain.ViewInPlace[0], 7);
    EXPECT_FALSE(DescendViewInPlace(chain, 8, QStringLiteral("MISSING"), show));
    EXPECT_EQ(chain.ViewInPlaceHierarchy, 1);
    // A structure index of -1 is refused, and the two-entry breadcrumb below shows it leaves no
    // level behind.
    EXPECT_FALSE(DescendViewInPlace(chain, -1, QStringLiteral("A"), show)) << "an empty window";
    EXPECT_TRUE(DescendViewInPlace(chain, 8, QStringLiteral("B"), show));
    // Level 0 gets one leading space; level 1 gets two spaces and "- " before the name.
    EXPECT_EQ(BreadcrumbTexts(chain, NameOf), (QStringList{" S7", "  - S8"}));
    // One level up, then to level 0.
    EXPECT_TRUE(AscendViewInPlace(chain, chain.ViewInPlaceHierarchy - 1, NameOf, show));
    // Ascending to level L shows the structure stored at index L and sets the depth to L: level 1
    // holds 8, so S8 is shown.
    EXPECT_EQ(shown.last(), "S8");
    EXPECT_EQ(chain.ViewInPlaceHierarchy, 1);
    EXPECT_TRUE(AscendViewInPlace(chain, 0, NameOf, show));
    EXPECT_EQ(shown.last(), "S7");
    EXPECT_EQ(chain.ViewInPlaceHierarchy, 0);
    EXPECT_FALSE(AscendViewInPlace(chain, -1, NameOf, show)) << "nothing above the top";
}

TEST(ViewInPlace, DepthLimitAndAscendFromTheDeepest)
{
    TViewInPlaceChain chain;
    auto show = [](const QString&) { return true; };
    // Structure k goes to level k, so the chain fills exactly to ViewInPlaceLimit.
    for (int k = 0; k < ViewInPlaceLimit; ++k)
        ASSERT_TRUE(DescendViewInPlace(chain, k, QStringLiteral("X"), show)) << k;
    EXPECT_EQ(chain.ViewInPlaceHierarchy, ViewInPlaceLimit);
    EXPECT_FALSE(DescendViewInPlace(chain, 5000, QStringLiteral("X"), show));
    EXPECT_EQ(chain.ViewInPlaceHierarchy, ViewInPlaceLimit);
    EXPECT_EQ(BreadcrumbTexts(chain, NameOf).size(), AscendStructureMenuCount);
    // Ascending works from the deepest level too.
    QString shown;
    // Level ViewInPlaceLimit - 1 holds the structure pushed last, named S1023 here.
    EXPECT_TRUE(AscendViewInPlace(chain, ViewInPlaceLimit - 1, NameOf, [&](const QString& n) { shown = n; return true; }));
    EXPECT_EQ(shown, "S1023");
    EXPECT_EQ(chain.ViewInPlaceHierarchy, ViewInPlaceLimit - 1);
    // A level whose structure has no row keeps the depth.
    EXPECT_FALSE(AscendViewInPlace(chain, 3, NameOf, [](const QString&) { return false; }));
    EXPECT_EQ(chain.ViewInPlaceHierarchy, ViewInPlaceLimit - 1);
}
