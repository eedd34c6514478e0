#pragma once
// The multiple-execution masters: operators that put elements on a pattern
// piece at picked points. The piece comes from the first point; a point on
// another piece writes and runs the row of the current piece and a new
// master of the same operator goes on with that piece and point.

#include "masters/masteroperator.h"

class CICDetalDraft;

class CICMasterOperatorMultiExec : public CICMasterOperator
{
public:
    enum : unsigned {
        IDS_NOT_ON_ANY_BORDER = 16968,
        IDS_NOT_IN_ANY_PIECE = 16969,
        IDS_ALREADY_NOTCH = 5233,
        IDS_ALREADY_PIN = 5234,
        IDS_NOTCH = 16479,
        IDS_SLANT_END = 16481,
    };

    using CICMasterOperator::CICMasterOperator;
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultiExec"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultiExec") || CICMasterOperator::IsKindOf(className);
    }

    const QString& GetPiece() const { return m_strPiece; }
    // A master that goes on after another starts with that one's piece.
    void SetPiece(const QString& name) { m_strPiece = name; }

protected:
    // The point named by the text; the operand error 5005 otherwise.
    CICDraftObject* LookUpPoint(const QString& text);
    CICDetalDraft* Piece() const;
    // The piece at the point by the operator master's search. False when
    // the search's list was cancelled: the master is gone then and the
    // caller returns at once.
    bool SearchPiece(CICDraftObject* point, int mode, QString* piece);
    // The piece of the point, 16968 (border) or 16969 (inside) when there is
    // none; false as SearchPiece.
    bool RequirePiece(CICDraftObject* point, const QString& text, int mode, QString* piece);
    // The marks of the collected points (a slant end in parentheses joined
    // to its point) and the current piece's border.
    void RebuildMarks();
    // Writes and runs the row; a new master of the operator starts, and
    // when handing over, it takes the next piece and the text.
    void WriteAndRestart(const QString& text, bool handOver);
    // The piece's name before the inputs.
    QString JoinWithPiece(const QString& separator) const;
    void ShowOperandPrompt();
    // Takes the last point back to the input line; the piece goes with
    // the only one.
    void StepBackPoint();

    QString m_strPiece;
    QString m_strNextPiece;
};

// "Надсечки": notch points along one piece's border; Shift makes the next
// pick the end of a slant notch.
class CICMasterOperatorMultiExecAddCleaves : public CICMasterOperatorMultiExec
{
public:
    using CICMasterOperatorMultiExec::CICMasterOperatorMultiExec;
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultiExecAddCleaves"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultiExecAddCleaves")
            || CICMasterOperatorMultiExec::IsKindOf(className);
    }

    int IsComplete() const override { return m_nInputCount >= 1 ? 1 : 0; }
    void AcceptInput(const QString& text) override;
    void StepBack() override;
    const CICOperandDefinition* GetFirstOperand() const override;
    QString JoinOperands(const QString& separator) const override { return JoinWithPiece(separator); }
    // The notches taken: the piece is no input of this master.
    QString EchoedOperands() const override { return CICMasterOperator::JoinOperands(QStringLiteral(" ")); }

private:
    int m_bSlantPending = 0;
};

// "Долевая линия" and "Аннотация": two points inside one piece.
class CICMasterOperatorMultiExecAddDetalSegment : public CICMasterOperatorMultiExec
{
public:
    using CICMasterOperatorMultiExec::CICMasterOperatorMultiExec;
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultiExecAddDetalSegment"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultiExecAddDetalSegment")
            || CICMasterOperatorMultiExec::IsKindOf(className);
    }

    // A line of one point is no line: the row is written with its second.
    int IsComplete() const override { return 0; }
    void AcceptInput(const QString& text) override;
    // Back over the start: its mark and the piece's highlight go with it.
    void StepBack() override;
    const CICOperandDefinition* GetFirstOperand() const override;
    QString JoinOperands(const QString& separator) const override { return JoinWithPiece(separator); }
};

// Fifteen operators whose first operand is a piece and whose further
// operands are points of it: the piece's name goes where the operator
// wants it, taken from the first picked point.
class CICMasterOperatorMultiExecAddDetalInPoints : public CICMasterOperatorMultiExec
{
public:
    using CICMasterOperatorMultiExec::CICMasterOperatorMultiExec;
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultiExecAddDetalInPoints"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultiExecAddDetalInPoints")
            || CICMasterOperatorMultiExec::IsKindOf(className);
    }

    int Reset() override;
    int IsComplete() const override;
    void AcceptInput(const QString& text) override;
    void StepBack() override;
    const CICOperandDefinition* GetFirstOperand() const override;
    QString GetOperandPrompt() const override;
    QString JoinOperands(const QString& separator) const override;

protected:
    // No preview while the piece is not yet among the inputs: the body
    // would read the typed values as its piece.
    void ShowPreview() override;

private:
    bool IsPins() const;
    bool IsFirstPointGroup() const;
    // The held values typed before the first point: 2 for the seam, 1
    // for the style-first and type-first operators, 0 for the others.
    int HeldCount() const;
    void AcceptPin(const QString& text);
    // The piece's name and the held values as the first inputs, each
    // checked against its operand; then the point goes to the walk.
    void InsertPieceAndPoint(const QString& piece, const QStringList& held, const QString& point);
    // The piece of the named point by the search mode; 16968 or 16969 when
    // none. False when the search's list was cancelled (the master is gone).
    bool PieceOfPoint(const QString& text, int mode, QString* piece);

    int m_nPiecePosition = 0;
    int m_nFirstPointInput = -1;   // the first point's input after the piece's name went in
};
