#pragma once
// Shared set-up for building a model through the interpreter (model tests
// and the model benchmark): a document that asks nothing, a build host
// whose pieces are the draft points named "D…", and a test "point" operator.

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "interpreter/interpreter.h"
#include "interpreter/tests/quietdocument.h"
#include "model/interpreterbuildhost.h"
#include "settings/operatorcatalogue.h"
#include "tabulon/field.h"

#include <QLatin1Char>
#include <QString>

#include <typeinfo>
#include <vector>

using kv::test::QuietDocument;

// The piece model made from a point is left to the caller.
class DPointPiecesHost : public CICInterpreterBuildHost
{
public:
    using CICInterpreterBuildHost::CICInterpreterBuildHost;
    void GetPieceRows(std::vector<int>& rows) override
    {
        rows.clear();
        CICDraft* draft = GetDraft();
        for (int row = 0; row < draft->GetNumRecords(); ++row)
            if (draft->GetNameAt(row).startsWith(QLatin1Char('D')))
                rows.push_back(row);
    }
    int GetBorderLineCount(const CObject*) const override { return 1; }
    QString GetPieceName(int row) const override { return m_in.GetDraft()->GetNameAt(row); }
    std::unique_ptr<CICInterpreterBuildHost> CreateRunnerHost(CICInterpretator& interpreter) const override
    {
        return SameKind<DPointPiecesHost>(interpreter);
    }

protected:
    // A runner host of this host's own kind; null for a kind derived
    // further that does not give one.
    template <class Host>
    std::unique_ptr<CICInterpreterBuildHost> SameKind(CICInterpretator& interpreter) const
    {
        if (typeid(*this) != typeid(Host))
            return nullptr;
        return std::make_unique<Host>(interpreter);
    }
};

// Puts a new definition into the catalogue row of operator id; the
// catalogue owns it.
inline CICOperatorDefinitionEx* DefineOperator(CICOperatorDefinitions& catalogue, int id)
{
    auto* def = new CICOperatorDefinitionEx(0);
    catalogue.SetStateFlat();
    catalogue.GotoRecord(catalogue.FindRow(uint32_t(id)));
    catalogue.GetField(CICOperatorDefinitions::colDefinition)->SetAsPointer(def);
    catalogue.SetStateBrowse();
    return def;
}

// Operator id becomes "point" (NAME X Y): adds a point named NAME to the draft.
inline void DefinePointOperator(CICOperatorDefinitions& catalogue, int id)
{
    auto* point = DefineOperator(catalogue, id);
    point->FirstOperandLiteral(15, QStringLiteral("Имя"))->NextOperandLiteral(21, QStringLiteral("X"))
        ->NextOperandLiteral(21, QStringLiteral("Y"));
    point->m_build = [](CICInterpretator& in, CICPreviewList* preview) {
        if (preview != nullptr)
            return 0;
        CICGeomPoint p(in.GetOperand(1).m_dNumber1, in.GetOperand(2).m_dNumber1);
        in.GetDraft()->AddGeomObject(&p, in.GetOperand(0).m_strText);
        return 1;
    };
}
