// The draft of a new algorithm in the construction program: what the
// operator rows build in it and how its views draw it.

#include "shelltestkit.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "geometry/geomline.h"

#include <cmath>

namespace {

using namespace kvtest;

class DraftProgramTest : public NewDocumentShellTest
{
protected:
    // Runs the rows on a sheet, followed by the empty row.
    void Run(std::vector<std::pair<int, QString>> rows)
    {
        rows.insert(rows.begin(), {1000, QStringLiteral("Л 2000 2000")});
        rows.emplace_back(0, QString());
        SetRows(m_doc->m_algorithm, rows);
        m_app->RunActive();
    }
    CICDetalDraft* Piece(const QString& name) const
    {
        return dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(name));
    }
};

// The triangle "Перед" p0 (0, 0), p1 (0, 300), p2 (400, 300), whose first
// two lines run on past its corners: l0 from (0, -200) to (0, 500), l1
// from (-100, 300) on.
std::vector<std::pair<int, QString>> TriangleOnLongLines()
{
    return {{1111, QStringLiteral("a - 0 -200")},  {1111, QStringLiteral("b - 0 500")},
            {1111, QStringLiteral("c - -100 300")}, {1111, QStringLiteral("p0 - 0 0")},
            {1111, QStringLiteral("p1 - 0 300")},  {1111, QStringLiteral("p2 - 400 300")},
            {1002, QStringLiteral("l0 a b")},       {1002, QStringLiteral("l1 c p2")},
            {1002, QStringLiteral("l2 p2 p0")},     {1026, QStringLiteral("Перед p0 l0 p1 l1 p2 l2")}};
}

// A copied or unfolded piece keeps of each line it made only the part its
// border uses: no line of the new border runs on past the border's corners.
TEST_F(DraftProgramTest, CopiedAndUnfoldedPiecesKeepOnlyTheUsedPartsOfTheirLines)
{
    const struct
    {
        int op;
        const char* operands;
        const char* piece;
        int lines;
    } cases[] = {
        {1051, "Зад Перед к 1000 0", "Зад", 3},   // Копия детали
        {1085, "Перед p1 к p0", "Перед", 4},      // Развернуть деталь
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operands);
        std::vector<std::pair<int, QString>> rows = TriangleOnLongLines();
        rows.emplace_back(c.op, QString::fromUtf8(c.operands));
        Run(rows);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        CICDetalDraft* piece = Piece(QString::fromUtf8(c.piece));
        ASSERT_NE(piece, nullptr);
        auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
        ASSERT_NE(border, nullptr);
        ASSERT_EQ(border->GetLineCount(), c.lines);
        int made = 0;
        for (int i = 0; i < border->GetLineCount(); ++i) {
            const CICGeomLine* line = border->GetLine(i);
            ASSERT_NE(line, nullptr);
            CICDraft& draft = m_doc->m_draft;
            const QString name = draft.GetNameAt(draft.GetRecordRowNum(border->GetLineRecord(i)));
            if (QStringList{QStringLiteral("l0"), QStringLiteral("l1"), QStringLiteral("l2")}.contains(name))
                continue;   // the source's own lines stay whole
            ++made;
            EXPECT_NEAR(std::fabs(border->GetLineEndParam(i) - border->GetLineStartParam(i)),
                        line->GetEndParam() - line->GetStartParam(), 0.01)
                << name.toStdString();
        }
        EXPECT_EQ(made, c.op == 1051 ? 3 : 2);
    }
}

} // namespace
