// The norms export: the size list of the head, rule numbers by the name's
// position, value lines of displacements from the base size aligned at the
// fixed points, and the two refusals of a missing base.

#include "output/normsexport.h"

#include "output/tests/reportmodel.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

namespace {

using namespace kvtest;

class NormsExportTest : public ::testing::Test
{
protected:
    // Sizes 44 to 54 in the formula table's set, base 46; every size has
    // the pieces A, B, C and D; D's second point moves 25 dmm per size.
    void SetUp() override
    {
        kv::CurrentRecordingService()->Clear();
        const QStringList sizes = {QStringLiteral("44"), QStringLiteral("46"), QStringLiteral("48"),
                                   QStringLiteral("50"), QStringLiteral("52"), QStringLiteral("54")};
        // The formula table's ladder and the model's own ladder get the same sizes. The export is
        // handed both objects, and the tests change the limits and the base on m_sizes.
        FillSet(m_sizes.GetLadderon(), sizes);
        // Both are indexes into the six sizes: 5 is the last, 54, and 1 is the base, 46.
        m_sizes.SetIndex(CICModelLadderon::maxSize, 5);
        m_sizes.SetIndex(CICModelLadderon::baseSize, 1);
        FillSet(m_model.GetMainLadderon().GetLadderon(), sizes);
        for (int i = 0; i < 6; ++i) {
            CICModelTrio* trio = AddTrio(m_model, sizes[i]);
            for (const char* name : {"A", "B", "C"})
                trio->AddDetal(PointPiece(QString::fromLatin1(name), 10));
            // Size 48 lies elsewhere: its fixed point takes it back.
            const double shift = i == 2 ? 7 : 0;
            // Size 46 gets 125 and size 48 gets 150, a difference of 25 dmm, or 0.250 in
            // centimetres. The shift of 7 and 3.5 for size 48 must vanish when the pieces are
            // aligned, or rule 3001 would not be all zeros.
            trio->AddDetal(PointPiece(QStringLiteral("D"), 100 + 25 * i, shift, shift / 2));
        }
        // The output file is looked for under the base name of this path, "Юбка".
        m_algorithm.path = QStringLiteral("/models/Юбка.cnstr");
        m_settings.units = 2;   // cm
        // The head holds the count, the size list, the base size and a parameter between bars, so
        // one comparison of the first line checks all four.
        m_folder.Part(QStringLiteral(".head"), QStringLiteral("$NUMSIZES$|$STRSIZES$|$STRBASESIZE$|$basparm1$\n"));
        m_folder.Part(QStringLiteral(".tail"), QStringLiteral("END\n"));
    }
    // The vector has one flag per piece name, in the order A, B, C, D.
    bool Export(const std::vector<int>& chosen)
    {
        return WriteNormsExport(m_model, m_sizes, chosen, m_algorithm, m_folder.Folder(), m_folder.Type(),
                                m_settings, false);
    }
    QString Output() const { return m_folder.Output(QStringLiteral("Юбка")); }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }

    CICModel m_model;
    CICModelLadderon m_sizes;
    CICReportAlgorithm m_algorithm;
    CICNormsSettings m_settings;
    TemplateFolder m_folder {QStringLiteral("Нормы")};
};

TEST_F(NormsExportTest, SixSizesGiveFourPairsABreakAndTwoPairs)
{
    // Only D is chosen. Its position in the list, 3 from zero, gives the thousands of the rule
    // number and the point gives the rest: 3 * 1000 + 1 = 3001, then 3002.
    ASSERT_TRUE(Export({0, 0, 0, 1}));
    // Value lines begin with nine blanks, and the line after a break begins with them too.
    const QString blanks(9, u' ');
    const QString expected =
        QStringLiteral("6| 44-170 46-170 48-170 50-170 52-170 54-170|46-170|44\n"
                       "\n"
                       // D is fourth in the name list: its rules are 3001 on.
                       "RULE: DELTA 3001\n")
        + blanks + QStringLiteral("  0.000,   0.000    0.000,   0.000    0.000,   0.000    0.000,   0.000  \n") + blanks
        + QStringLiteral("  0.000,   0.000    0.000,   0.000  \n"
                         "RULE: DELTA 3002\n")
        + blanks + QStringLiteral(" -0.250,   0.000    0.000,   0.000    0.250,   0.000    0.500,   0.000  \n") + blanks
        + QStringLiteral("  0.750,   0.000    1.000,   0.000  \n"
                         "END\n"
                         "\n");
    // The second point runs from -0.250 at size 44 through zero at the base to 1.000 at size 54,
    // the fifth and sixth pairs standing on the second line.
    EXPECT_EQ(Output(), expected);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(NormsExportTest, DisabledTriosAreLeftOutAndAPieceInNoTrioWritesNoRules)
{
    // Trios 0 and 5 are sizes 44 and 54, the two ends. The base, 46, stays enabled, because the
    // export can't go on without it.
    m_model.GetTrio(0)->m_bEnabled = 0;
    m_model.GetTrio(5)->m_bEnabled = 0;
    ASSERT_TRUE(Export({1, 0, 0, 0}));
    const QString text = Output();
    EXPECT_TRUE(text.startsWith(QStringLiteral("4| 46-170 48-170 50-170 52-170|"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("RULE: DELTA 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("RULE: DELTA 2\n")));
    // This text would also match 3001, so it rules out both a third rule for A and any rule of D,
    // which was not chosen.
    EXPECT_FALSE(text.contains(QStringLiteral("RULE: DELTA 3")));
    // Nothing chosen: the head and the tail only.
    ASSERT_TRUE(Export({}));
    EXPECT_FALSE(Output().contains(QStringLiteral("RULE")));
}

TEST_F(NormsExportTest, NineSizesBreakTheSizeListBeforeTheNinth)
{
    QStringList sizes;
    for (int s = 40; s <= 56; s += 2)
        sizes << QString::number(s);
    FillSet(m_sizes.GetLadderon(), sizes);
    // The limit has to follow the longer list: index 8 is the ninth size, 56. The base stays at
    // index 1, which is now 42.
    m_sizes.SetIndex(CICModelLadderon::maxSize, 8);
    m_model.Clear();
    for (const QString& size : sizes)
        AddTrio(m_model, size)->AddDetal(PointPiece(QStringLiteral("A"), 1));
    ASSERT_TRUE(Export({0}));
    EXPECT_TRUE(Output().startsWith(QStringLiteral("9| 40-170 42-170 44-170 46-170 48-170 50-170 52-170 54-170\n"
                                                   "           56-170|")))
        << Output().toStdString();
}

TEST_F(NormsExportTest, MissingBaseTrioOrBasePieceStopsWithItsMessage)
{
    m_sizes.SetIndex(CICModelLadderon::baseSize, 1);
    // The trio of the base size 46 becomes 47, so no trio matches the base any more. The head then
    // counts five sizes, not six.
    m_model.GetTrio(1)->SetTrioDef(CICModelTrioDef(QStringLiteral("47"), QStringLiteral("170"), QStringLiteral("1")));
    EXPECT_FALSE(Export({0, 0, 0, 1}));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("base trio not exist!")});
    // What was written stays.
    EXPECT_TRUE(Output().startsWith(QStringLiteral("5|")));

    // The first message has to go, since Shown() is compared with a list of one.
    kv::CurrentRecordingService()->Clear();
    // The base moves to size 44, whose trio is still there but has lost its pieces. The search for
    // the trio therefore succeeds and the one for the piece fails.
    m_sizes.SetIndex(CICModelLadderon::baseSize, 0);
    m_model.GetTrio(0)->DeletePieces();
    EXPECT_FALSE(Export({0, 0, 0, 1}));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("base detal not exist!")});
}

TEST(NormsValueLine, FourPairsALine)
{
    // A pair is 7 places, a comma, 8 places and two blanks, after the nine blanks of the line
    // start. Empty lists leave those blanks alone.
    EXPECT_EQ(kv::NormsValueLine({0.025}, {-1}), QStringLiteral("           0.025,  -1.000  "));
    EXPECT_EQ(kv::NormsValueLine({}, {}), QString(9, u' '));
    // Eight pairs fill two lines exactly, so the only break is the one after the fourth pair.
    const std::vector<double> eight(8, 0.0);
    const QString line = kv::NormsValueLine(eight, eight);
    EXPECT_EQ(line.count(u'\n'), 1);   // none after the eighth pair
}

} // namespace
