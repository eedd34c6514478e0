#pragma once
// Shared set-up for building a model through the interpreter (model tests
// and the model benchmark): a document that asks nothing, and a build host
// whose pieces are the draft points named "D…".

#include "draft/draft.h"
#include "interpreter/interpreter.h"
#include "model/interpreterbuildhost.h"

#include <QLatin1Char>
#include <QString>

#include <vector>

class QuietDocument : public CICInterpreterDocument
{
public:
    int IsQuiet() const override { return 1; }
    void SetModifiedFlag(int) override {}
    void SendMessageToOperatorViews(unsigned, int, unsigned) override {}
    QString GetDesignation() const override { return QString(); }
    void SetDesignation(const QString&) override {}
};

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
};
