// Rows that change lines a piece is made of, entered through the operator
// master in the sample skirt: a line that a piece uses is never split,
// whatever else refers to it.

#include "previewkit.h"

namespace {

using namespace kvtest;

class LineEditingProgramTest : public PreviewProgramTest
{
protected:
    // A triangle piece on lines of its own; its first line has a name
    // label that comes before the piece in row order.
    std::vector<std::pair<int, QString>> ExtraRows() const override
    {
        return {
            {1111, "ра - 10 10"},  {1111, "рб - 30 10"},         {1111, "рв - 20 30"},
            {1002, "рл ра рб"},     {1002, "рл2 рб рв"},          {1002, "рл3 рв ра"},
            {1114, "рл"},           {1026, "Рд ра рл рб рл2 рв рл3"}, {1111, "рт - 20 10"},
        };
    }
};

TEST_F(LineEditingProgramTest, ALabelledLineOfAPieceIsNotSplit)
{
    CICDraft& draft = m_doc->m_draft;
    ASSERT_NE(draft.FindObject(QStringLiteral("Рд")), nullptr);
    ASSERT_NE(draft.FindObject(QStringLiteral("___рл")), nullptr);
    kv::CurrentRecordingService()->Clear();
    StartMaster(1020);
    for (const char* answer : {"рл", "рл4", "рл5", "рт"})
        Answer(QString::fromUtf8(answer));
    const QString shown = Shown().join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(kv::FormatStr(5021, QStringLiteral("рл"), QStringLiteral("Рд")))) << shown.toStdString();
    kv::CurrentRecordingService()->Clear();
    EXPECT_NE(draft.FindObject(QStringLiteral("рл")), nullptr);
    EXPECT_EQ(draft.FindObject(QStringLiteral("рл4")), nullptr);
    EXPECT_EQ(draft.FindObject(QStringLiteral("рл5")), nullptr);
}

} // namespace
