// The two programs share their sets: a set made and saved by the editor is
// read by the construction program's model library and grades the sample
// skirt; a set exported by the construction program opens in the editor.

#include "ladderon/setproperties.h"
#include "ladderon/tests/ladderontestkit.h"

#include "model/interpreterbuildhost.h"
#include "model/modelbuilder.h"
#include "model/tests/ladderonsample.h"
#include "model/tests/skirtscene.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace ladderontest;

// Gives each test an empty temporary folder that serves both sides: the editor's files are written
// there and the model library looks there for sets.
class CrossProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Messages().Clear();
        // The lambda holds this fixture's address, so TearDown has to take it back before the
        // fixture is gone.
        CICModelLadderon::SetFolderSource([this] { return m_dir.path(); });
    }
    void TearDown() override { CICModelLadderon::SetFolderSource(nullptr); }

    QTemporaryDir m_dir;
    Host m_host;
};

// Follows numbers from the editor's grid through the saved file into graded pieces. Expected
// lengths are in 0.1 mm, while the grid takes centimetres, so 0.5 typed there shows up as 50.
TEST_F(CrossProgramTest, SetSavedByTheEditorGradesTheSkirtInTheConstructionProgram)
{
    // The technologist's work: a new set, its parameters in the properties,
    // the three size signs and their numbers typed into the grid, the
    // table's ranges chosen in the lists.
    {
        // The document lives only in this block; what the second half sees of the set has come
        // through the file.
        CLadderonDoc doc(&m_host);
        View view(doc);
        ASSERT_TRUE(doc.OnNewDocument());
        CLadderonSetProperties props;
        // Loading first keeps the names and the unit of the new set, so Apply has no unit change
        // to ask about.
        props.LoadFrom(doc.GetSet());
        props.values[0] = QStringLiteral("44\n46\n48\n50\n");
        props.bases[0] = QStringLiteral("46");
        props.values[1] = QStringLiteral("158\n164\n170\n");
        props.bases[1] = QStringLiteral("164");
        props.values[2] = QStringLiteral("1\n2\n");
        props.bases[2] = QStringLiteral("1");
        ASSERT_TRUE(props.Apply(doc));
        doc.UpdateAllViews();
        CICSizeSign& signs = doc.GetSet().GetSizeSigns();
        signs.SetTexts(0, QStringLiteral("Обхват бедер"), QStringLiteral("Сб"));
        signs.SetTexts(1, QStringLiteral("Обхват талии"), QStringLiteral("Ст"));
        signs.SetTexts(2, QStringLiteral("Длина юбки"), QStringLiteral("Дю"));
        // After the base value come the increments per size, height and fullness step: the hips
        // grow by 4 with the size and not at all with the height.
        signs.SetNumbers(0, 96.0, 4.0, 0.0, 4.0);
        signs.SetNumbers(1, 74.0, 4.0, 0.0, 3.0);
        signs.SetNumbers(2, 60.0, 0.5, 2.0, 0.0);
        // Each row is lowest, highest and base index into the lists above: sizes 44 to 50 around
        // 46, heights 158 to 170 around 164, fullnesses 1 to 2 around 1.
        const int ranges[3][3] = {{0, 3, 1}, {0, 2, 1}, {0, 1, 0}};
        for (int p = 0; p < 3; ++p) {
            view.min[p] = ranges[p][0];
            view.max[p] = ranges[p][1];
            view.base[p] = ranges[p][2];
        }
        ASSERT_TRUE(doc.DoSave(m_dir.filePath(QStringLiteral("Юбка.grd")), true));
    }

    // The construction program: the model's set is a reference to that file.
    kv::test::SkirtScene scene(QDir::cleanPath(QStringLiteral(KV_TEST_DATA_DIR "/../../../operators/tests/data/skirt.txt")));
    ASSERT_TRUE(scene.registered);
    CICModelLadderon& ref = scene.model.GetMainLadderon();
    ref.m_bOwnCopy = 0;
    // The name goes without the extension; the folder comes from the source installed in SetUp.
    ref.m_strName = QStringLiteral("Юбка");
    ASSERT_EQ(ref.LoadFromFile(1), 1);
    EXPECT_EQ(ref.GetLadderon().GetSizes(), (QStringList{"44", "46", "48", "50"}));
    EXPECT_EQ(ref.GetLadderon().GetAuthor(), QStringLiteral("Иванова"));

    SetModelPieces(nullptr);
    // Cleared so that the loop after the build reports only messages of the build itself.
    Messages().Clear();
    CICInterpreterBuildHost host(scene.interp);
    CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
    for (const QString& text : Shown())
        ADD_FAILURE() << text.toStdString();
    const CICModel& model = scene.model;
    // One trio per combination: 4 sizes * 3 heights * 2 fullnesses.
    ASSERT_EQ(model.GetTrioCount(), 24);
    const CICModelTrio* base = model.FindTrio(model.GetBaseTrio());
    ASSERT_NE(base, nullptr);
    // Hips 2 × 250 mm and length 600 mm at the base trio (0.1 mm).
    EXPECT_DOUBLE_EQ(base->GetValue(0, 0), 5000.0);
    EXPECT_DOUBLE_EQ(base->GetValue(1, 0), 6000.0);
    auto trio = [&](const char* s, const char* h) {
        return model.FindTrio(CICModelTrioDef(QString::fromUtf8(s), QString::fromUtf8(h), QStringLiteral("1")));
    };
    // These trios are dereferenced below, so a missing one has to stop the test here.
    for (const char* size : {"46", "48"})
        ASSERT_NE(trio(size, "164"), nullptr) << size;
    ASSERT_NE(trio("46", "170"), nullptr);
    const auto b = kv::test::PieceSides(*trio("46", "164"), QStringLiteral("Перед"));
    const auto s = kv::test::PieceSides(*trio("48", "164"), QStringLiteral("Перед"));
    const auto h = kv::test::PieceSides(*trio("46", "170"), QStringLiteral("Перед"));
    // One size up lengthens the front by the 0.5 cm length increment, 50 units, and widens it by
    // 100, a quarter of the 4 cm hip increment. One height up adds the 2 cm length increment, 200
    // units.
    EXPECT_NEAR(s.first - b.first, 50.0, 1e-6);
    EXPECT_NEAR(s.second - b.second, 100.0, 1e-6);
    EXPECT_NEAR(h.first - b.first, 200.0, 1e-6);
}

// The opposite direction: the file is written by CICLadderon directly, without an editor document,
// and then opened as a user would open it.
TEST_F(CrossProgramTest, SetExportedByTheConstructionProgramOpensInTheEditor)
{
    CICLadderon exported;
    exported.Reset();
    FillSampleSet(exported);
    const QString path = m_dir.filePath(QStringLiteral("Женский.grd"));
    exported.SaveToFile(path);

    CLadderonDoc doc(&m_host);
    View view(doc);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    const CICLadderon& set = doc.GetSet();
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("Женский"));
    EXPECT_EQ(set.GetSizes(), exported.GetSizes());
    EXPECT_EQ(set.GetHeights(), exported.GetHeights());
    EXPECT_EQ(set.GetTableCount(), 2);
    // The second table is compared because opening makes the first one current; this one has to
    // come from the stored tables.
    EXPECT_EQ(set.GetTable(1)->GetEntry(0), exported.GetTable(1)->GetEntry(0));
    EXPECT_EQ(set.GetSizeSigns().GetName(1), QStringLiteral("Обхват талии"));
    EXPECT_EQ(view.base[0], 1);
    EXPECT_EQ(view.name, QStringLiteral("Т1"));
    // The line numbers tables from 1 and shows the ranges as value texts, not as indexes.
    EXPECT_EQ(CLadderonDoc::TableListLine(set, 0), QStringLiteral("01. Т1.   Размер 88-96. Рост 164-170. Полнота 1-1."));
    EXPECT_TRUE(Shown().isEmpty());
}

} // namespace
