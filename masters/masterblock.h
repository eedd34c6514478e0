#pragma once
// The block masters' base: an operator master over a grammar of its own
// that writes a framed block of algorithm rows at once and runs it row by
// row after it has gone.
//
// Rows are composed first and inserted together, so a block that cannot be
// composed leaves the algorithm as it was.

#include "masters/masteroperator.h"
#include "settings/operatordefinition.h"

#include <vector>

class CICDetalDraft;
class CICDraftObject;

class CICMasterOperatorMultiple : public CICMasterOperator
{
public:
    enum : unsigned {
        IDS_BLOCK_BEGIN = 3160,   // "Начало"
        IDS_BLOCK_END = 3161,     // "Конец"
        ID_LIST_VALUES = 33009,
    };

    // One row of a block: an operator and its operands; a negative
    // operator makes a comment row.
    struct Row
    {
        int id;
        QString operand;
    };

    // title: the block's caption, shown when the master starts.
    CICMasterOperatorMultiple(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                              const QString& title);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultiple"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultiple") || CICMasterOperator::IsKindOf(className);
    }

    // Reports, finishes and runs the rows inserted so far, one posted step
    // each; subclasses compose their block and hand it to WriteBlock.
    void WriteOperator() override;
    // A choice that belongs to the running master (Ctrl+W); none here.
    virtual void ChooseDrawKind() {}
    void ShowDefaultChoice() override { ChooseDrawKind(); }
    void InitOperands() override {}

    // Inserts one row at the algorithm's current line plus the rows written
    // so far.
    void InsertRow(int operatorId, const QString& operand);
    int GetRowsInserted() const { return m_nRowsInserted; }
    const QString& GetTitle() const { return m_strTitle; }

protected:
    // The pending master error is raised first; then the rows are inserted
    // (taken out again when one cannot be) and the block finishes.
    void WriteBlock(const std::vector<Row>& rows);
    // The comment rows that frame a block: its frame title, separator,
    // "Начало" or "Конец".
    QString BeginText(const QString& separator = QStringLiteral(" ")) const;
    QString EndText(const QString& separator = QStringLiteral(" ")) const;
    // The block's title, unless the frame names the block otherwise.
    virtual QString FrameTitle() const { return m_strTitle; }
    // Grammar builders over the own definition.
    CICOperandDefinition* First(int type, unsigned prompt);

    // The interpreter's current draft; its objects by name.
    CICDraft* Draft() const;
    CICDraftObject* FindObject(const QString& name) const;
    CICDetalDraft* FindDetal(const QString& name) const;
    // Formats a number with "%lf".
    static QString Number(double value);
    // A value of the piece table as typed: "%.10g".
    static QString Value(double value);
    // The classes a piece may have: the possible values of the first
    // operand of "Класс".
    static QStringList PieceClasses();

    CICOperatorDefinition m_ownDefinition;
    int m_nRowsInserted = 0;
    QString m_strTitle;
};
