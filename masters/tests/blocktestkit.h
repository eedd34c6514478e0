#pragma once
// The construction fixture for the block masters: a host that also edits
// the piece table, and a rectangle piece "Перед" on the sheet:
// p0 (0, 0), p1 (0, 300), p2 (400, 300), p3 (400, 0), border lines l0 .. l3.

#include "mastertestkit.h"

#include "draft/detaldraft.h"
#include "geometry/geompoint.h"
#include "masters/masterblock.h"

#include <functional>

namespace kvtest {

class BlockHost : public RecordingHost
{
public:
    bool EditPieceTable(CICDataSet& table, const QStringList& classes) override
    {
        pieceClasses = classes;
        ++pieceTables;
        return editPieces ? editPieces(table) : false;
    }
    void EndTabletInput() override { ++tabletEnded; }

    std::function<bool(CICDataSet&)> editPieces;
    QStringList pieceClasses;
    int pieceTables = 0;
    int tabletEnded = 0;
};

class BlockFixture : public MastersFixture
{
protected:
    enum : int { PIECE = 1026 };

    void SetUp() override
    {
        MastersFixture::SetUp();
        blockHost.interp = &interp;
        kv::InstallMasters(blockFactory);
    }

    // The rows, then the empty input row; run to the end, which stays the
    // current line.
    void Load(kv::test::Rows rows)
    {
        rows.push_back({0, QString()});
        kv::test::FillAlgorithm(alg, rows);
        run.RunToLine(-1);
    }
    static kv::test::Rows RectangleRows()
    {
        return {{SHEET, "Л 2000 2000"},
                {POINT, "p0 - 0 0"},
                {POINT, "p1 - 0 300"},
                {POINT, "p2 - 400 300"},
                {POINT, "p3 - 400 0"},
                {SEGMENT, "l0 p0 p1"},
                {SEGMENT, "l1 p1 p2"},
                {SEGMENT, "l2 p2 p3"},
                {SEGMENT, "l3 p3 p0"},
                {PIECE, "Перед p0 l0 p1 l1 p2 l2 p3 l3"}};
    }
    // A triangle piece "Спинка" beside: s0 (1000, 0), s1 (1000, 300),
    // s2 (1300, 0), lines t0 .. t2.
    static void AddTriangle(kv::test::Rows& rows)
    {
        rows.insert(rows.end(), {{POINT, "s0 - 1000 0"},
                                 {POINT, "s1 - 1000 300"},
                                 {POINT, "s2 - 1300 0"},
                                 {SEGMENT, "t0 s0 s1"},
                                 {SEGMENT, "t1 s1 s2"},
                                 {SEGMENT, "t2 s2 s0"},
                                 {PIECE, "Спинка s0 t0 s1 t1 s2 t2"}});
    }

    // Enter on the command line.
    void Enter(const QString& text) { interp.PassTextToActiveMaster(text); }
    template <class M = CICMasterBase>
    M* Active() const
    {
        return dynamic_cast<M*>(interp.GetActiveMaster());
    }
    // Row i as "id operand", a comment row as "# text".
    QString Row(int i) const
    {
        if (alg.GetIsComment(i))
            return QStringLiteral("# ") + alg.GetOperandAt(i);
        return QString::number(alg.GetOperatorIdAt(i)) + QLatin1Char(' ') + alg.GetOperandAt(i);
    }
    QStringList Rows(int from, int count) const
    {
        QStringList rows;
        for (int i = from; i < from + count && i < alg.GetNumRecords(); ++i)
            rows << Row(i);
        return rows;
    }
    int Steps() const { return int(std::count(blockHost.commands.begin(), blockHost.commands.end(), 32771u)); }
    CICGeomPoint PointAt(const QString& name)
    {
        CICDraftObject* object = draft.FindObject(name);
        const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
        return p != nullptr ? *p : CICGeomPoint(-1e9, -1e9);
    }
    // The message of the input's refusal, empty when it was taken.
    QString Refusal(const QString& text)
    {
        try {
            Enter(text);
        } catch (const CICException& e) {
            return e.GetErrorMessage();
        }
        return QString();
    }

    BlockHost blockHost;
    CICMastersFactory blockFactory {&blockHost};
};

} // namespace kvtest
