// Reads the real layouts of QUILLANE_TESTDATA and checks what another reader finds in them.
#include "layoutdb/GDSReader.h"

#include <QDir>
#include <QFileInfo>

#include "tests/support/TestData.h"

#include <gtest/gtest.h>


TEST(TestDataFiles, CountsMatchTheTable)
{
    SKIP_WITHOUT_TEST_DATA();
    const QString dir = TestDataDir();
    struct Expected {
        const char* File;
        int Structures;
        long Shapes;
        long References;
        long Texts;
    };
    // basic_instances.gds holds a twelfth structure of tool context data, with 10 references of
    // its own, which the other reader hides; here it is a structure like any other.
    const Expected table[] = {
        {"arefs.gds", 2, 1, 64, 0},
        {"arefs_skew.gds", 2, 1, 8, 0},
        {"basic_instances.gds", 12, 10, 20, 2},
        {"ringo.gds", 9, 94, 20, 16},
        {"sg13g2_pr.gds", 56, 19795, 16, 142},
        {"sg13g2_stdcell.gds", 84, 7837, 0, 455},
        {"sram_2p_1024x32.gds", 175, 6540, 2412, 1469},
        {"t10.gds", 3, 30, 14, 6},
    };
    for (const Expected& e : table) {
        const QString path = QDir(dir).filePath(QString::fromLatin1(e.File));
        if (!QFileInfo::exists(path)) {
            ADD_FAILURE() << "missing " << e.File;
            continue;
        }
        TGDS2Stream s;
        const TGDSReadResult r = ReadGDSFile(path, s);
        EXPECT_EQ(r.Status, TGDSReadStatus::Ok) << e.File << ": " << qPrintable(r.Message);
        EXPECT_EQ(s.StructureCount, e.Structures) << e.File;
        long shapes = 0, refs = 0, texts = 0;
        for (const TSTRUCTURE& st : s.Structures) {
            shapes += st.ShapesCount;
            refs += st.SrefCount;
            texts += st.TextCount;
        }
        EXPECT_EQ(shapes, e.Shapes) << e.File;
        EXPECT_EQ(refs, e.References) << e.File;
        EXPECT_EQ(texts, e.Texts) << e.File;
        EXPECT_EQ(r.UnresolvedReferences, 0) << e.File;
    }
}
