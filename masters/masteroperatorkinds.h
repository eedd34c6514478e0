#pragma once
// Operator masters that change one step of the operand walk: the number of
// a smooth line's node from a click ("Точка плавной"), the offset of a sign
// from its object ("Обозначить"), and the variable that joins a
// measurement report ("Присвоить" from the report's dialog).

#include "masters/masteroperator.h"

class CICDataSet;

class CICMasterOperatorPointSplain : public CICMasterOperator
{
public:
    using CICMasterOperator::CICMasterOperator;
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorPointSplain"); }
    void AcceptInput(const QString& text) override;
};

class CICMasterOperatorSigns : public CICMasterOperator
{
public:
    using CICMasterOperator::CICMasterOperator;
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorSigns"); }
    void AcceptInput(const QString& text) override;
};

class CICMasterOperatorVariable : public CICMasterOperator
{
public:
    enum : unsigned { ID_REOPEN_REPORT = 33029 };
    enum : int { OP_ASSIGN = 1011 };

    // The report the new variable joins, by its index in the document's
    // list of reports.
    CICMasterOperatorVariable(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                              int reportIndex);
    // The report's dialog opens again, whether the row was written or not.
    ~CICMasterOperatorVariable() override;
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorVariable"); }
    void WriteOperator() override;

private:
    CICDataSet* m_pReport = nullptr;
    int m_nReportIndex;
};
