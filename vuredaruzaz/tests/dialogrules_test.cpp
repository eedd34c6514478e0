/*
 * Checks the rules behind several dialogs without opening one. The value rules turn the text of a
 * box into its next text. The document properties go in a cycle: Read takes a snapshot of the
 * document, the test changes a copy of it, and Apply writes the differences back, calling the
 * given function to close the model windows where the model has to be cleared.
 */
#include "vuredaruzaz/dialogrules.h"

#include "settings/operatorcatalogue.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(ValueRulesTest, DraftSignSpinByScaleAndShift)
{
    struct Case { const char* text; int direction; bool shift; int scale; const char* result; };
    const Case cases[] = {
        {"12.5", 1, false, 10, "13.5"},
        {"12.5", 1, true, 10, "22.5"},
        {"12.5", -1, false, 10, "11.5"},
        {"7", 1, false, 1, "17"},
        {"0.25", 1, true, 100, "1.25"},
        {"12.5", 1, false, 3, "12.5"},   // another scale leaves the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueRules::DraftSignSpin(QString::fromUtf8(c.text), c.direction, c.shift, c.scale),
                  QString::fromUtf8(c.result))
            << c.text << " " << c.scale;
    EXPECT_EQ(ValueRules::DraftSignInitialText(), QStringLiteral("0.00"));
}

TEST(ValueRulesTest, IntegerSpinAndNumberBoxes)
{
    EXPECT_EQ(ValueRules::IntegerSpin(QStringLiteral("5"), 1), QStringLiteral("6"));
    EXPECT_EQ(ValueRules::IntegerSpin(QStringLiteral("0"), -1), QStringLiteral("-1"));
    // A comma is taken as the decimal sign, but the result is written with a point and without
    // trailing zeros.
    EXPECT_EQ(ValueRules::ReformatDecimalBox(QStringLiteral("2,50")), QStringLiteral("2.5"));
    EXPECT_EQ(ValueRules::ReformatDecimalBox(QString()), QString());
    EXPECT_EQ(ValueRules::ReformatDecimalBox(QStringLiteral("1.123456789")), QStringLiteral("1.12346"));
    EXPECT_EQ(ValueRules::StepDecimalBox(QStringLiteral("2,5"), 0.25, 1), QStringLiteral("2.75"));
    EXPECT_EQ(ValueRules::StepDecimalBox(QStringLiteral("2"), 0.5, -1), QStringLiteral("1.5"));
}

TEST(SettingsRulesTest, SeamCornersAndLengths)
{
    // Both cases fit a type that is the number less 1147.
    EXPECT_EQ(SettingsRules::SeamCornerType(1148), 1);
    EXPECT_EQ(SettingsRules::SeamCornerType(1174), 27);
    // Lengths are stored as whole tenths, so 1.5 is kept as 15.
    EXPECT_EQ(SettingsRules::StoredLength(1.5), 15);
    EXPECT_DOUBLE_EQ(SettingsRules::ShownLength(15), 1.5);
}

class DocPropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_catalogue.Build();
        CVuredaruzazDoc::Settings().catalogue = &m_catalogue;
        m_doc = std::make_unique<CVuredaruzazDoc>();
        // Cleared after the document is made, so that a later IsModified tells of Apply alone.
        m_doc->SetModifiedFlag(0);
    }
    void TearDown() override { CVuredaruzazDoc::Settings().catalogue = nullptr; }

    CICOperatorDefinitions m_catalogue;
    std::unique_ptr<CVuredaruzazDoc> m_doc;
};

// The grain direction is stored in flag bits 0 and 1: direction 0 both
// clear, 1 both set, 2 bit 1 only, 3 bit 0 only; the other bits stay.
TEST_F(DocPropertiesTest, GrainDirectionBitsRoundTrip)
{
    const int32_t bits[] = {0, 3, 2, 1};
    for (int direction = 0; direction < 4; ++direction) {
        // Bits 2 to 4 are set and the two direction bits clear, so direction 1 must give 0x1C | 3
        // = 0x1F. A lost neighbour bit would show in the comparison.
        m_doc->m_nFlags = 0x1C;
        CICDocAddProperties before = DocPropertyRules::Read(*m_doc);
        CICDocAddProperties after = before;
        after.grainDirection = direction;
        // No closing function is given, though directions 1 to 3 change the grain, so Apply has to
        // manage without one.
        DocPropertyRules::Apply(*m_doc, before, after, {});
        EXPECT_EQ(m_doc->m_nFlags, 0x1C | bits[direction]) << direction;
        EXPECT_EQ(DocPropertyRules::Read(*m_doc).grainDirection, direction);
    }
}

TEST_F(DocPropertiesTest, GrainChangeClearsTheModelStrictInequalityDoesNot)
{
    int closed = 0;
    const auto close = [&closed] { ++closed; };
    CICDocAddProperties before = DocPropertyRules::Read(*m_doc);
    CICDocAddProperties after = before;
    after.strictInequalities = 1;
    // The result tells whether the model was cleared, not whether the document changed: here it is
    // false while the document becomes modified.
    EXPECT_FALSE(DocPropertyRules::Apply(*m_doc, before, after, close));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_EQ(m_doc->m_nFlags & 0x8, 0x8);

    m_doc->SetModifiedFlag(0);
    before = DocPropertyRules::Read(*m_doc);
    after = before;
    after.grainDirection = 2;
    EXPECT_TRUE(DocPropertyRules::Apply(*m_doc, before, after, close));
    EXPECT_EQ(closed, 1);
    // Bit 3 is still set from the strict inequality step; direction 2 adds bit 1.
    EXPECT_EQ(m_doc->m_nFlags, 0x8 | 0x2);
    EXPECT_TRUE(m_doc->IsModified());

    // Face down also goes into the model.
    before = DocPropertyRules::Read(*m_doc);
    after = before;
    after.faceDown = 1;
    EXPECT_TRUE(DocPropertyRules::Apply(*m_doc, before, after, close));
    EXPECT_EQ(m_doc->m_model.IsFaceDown(), 1);
    EXPECT_EQ(closed, 2);

    // Nothing changed: nothing happens.
    m_doc->SetModifiedFlag(0);
    before = DocPropertyRules::Read(*m_doc);
    EXPECT_FALSE(DocPropertyRules::Apply(*m_doc, before, before, close));
    EXPECT_FALSE(m_doc->IsModified());
}

TEST(DocPropertyTextsTest, PathSizeAndTime)
{
    EXPECT_EQ(DocPropertyRules::PathFolder(QStringLiteral("/home/u/alg/coat.cnstr")), QStringLiteral("/home/u/alg/"));
    // Backslashes separate folders too, and just the last extension is taken off.
    EXPECT_EQ(DocPropertyRules::PathTitle(QStringLiteral("C:\\alg\\coat.v2.cnstr")), QStringLiteral("coat.v2"));
    EXPECT_EQ(DocPropertyRules::SizeText(1234), QStringLiteral("1234 bytes"));
    EXPECT_EQ(DocPropertyRules::TimeText(0), QString());
    // Comparing the length alone keeps the test independent of the time zone.
    EXPECT_EQ(DocPropertyRules::TimeText(86400 * 365).size(), 21);
}

} // namespace
