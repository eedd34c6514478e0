#pragma once
// Block masters that set properties of whole pieces: "Поворот деталей по
// долевой" turns picked pieces so that their grain lines point one way;
// "Свойства деталей" edits counts, classes, repeat allowances and the order
// of all pieces in a grid and writes the rows that set them.

#include "masters/masterblock.h"
#include "settings/auxtables.h"

#include <vector>

class CICDetalDraft;

class CICMasterOperatorMultipleRDD : public CICMasterOperatorMultiple
{
public:
    enum : unsigned {
        IDS_TITLE = 3188,
        IDS_ANGLE = 16794,
        IDS_PIECE = 16793,
        IDS_NOT_A_PIECE = 5014,
        IDS_SHEET_DONE = 5074,
        IDS_PIECE_DONE = 5075,
        OP_ROTATE = 1024,
    };

    CICMasterOperatorMultipleRDD(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleRDD"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleRDD")
            || CICMasterOperatorMultiple::IsKindOf(className);
    }

    int Reset() override;
    int IsComplete() const override;
    void AcceptInput(const QString& text) override;
    void StepBack() override;
    void WriteOperator() override;
    void InitOperands() override;

    const std::vector<QString>& GetPieces() const { return m_arPieces; }

private:
    // Names, not pointers: the draft may change under a waiting master.
    std::vector<QString> m_arPieces;
    std::vector<int> m_arPicks;   // pieces each pick took
};

class CICMasterOperatorMultipleSetDetalInfo : public CICMasterOperatorMultiple
{
public:
    enum : unsigned {
        IDS_TITLE = 3163,
        OP_COUNT = 1042,
        OP_CLASS = 1043,
        OP_RAPPORT = 1041,
        OP_ORDER = 1137,
    };

    CICMasterOperatorMultipleSetDetalInfo(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                          CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleSetDetalInfo"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleSetDetalInfo")
            || CICMasterOperatorMultiple::IsKindOf(className);
    }

    // The whole dialogue: the grid, then the block or nothing.
    int Reset() override;
    void WriteOperator() override;

    CICDataSetMasterSetDetalInfo& GetTable() { return m_table; }
    // The rows the edited table asks for.
    std::vector<Row> ComposeRows();

private:
    struct Stored
    {
        int row = -1;   // the piece's record in the draft
        QString name;
        QString cls;
        int main = 1, mirrored = 0;
        double rap[5] = {};
    };
    CICDataSetMasterSetDetalInfo m_table;
    std::vector<Stored> m_arStored;
    double m_dUnitFactor = 1.0;
};
