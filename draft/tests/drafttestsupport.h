#pragma once
// Test doubles of the draft tests: an interpreter that records what the
// draft tells it, a calculator that knows numbers and the draft's
// variables, and a numbered piece.

#include "draft/draft.h"
#include "geometry/exception.h"
#include "platform/archive.h"
#include "settings/tests/archivebytes.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

// Numbers, and names of variables of its draft; anything else is an error.
class CTestCalculator : public CICDraftCalculator
{
public:
    CICDraft* m_pDraft = nullptr;
    int m_nCalls = 0;
    double Calculate(const QString& expression) override
    {
        ++m_nCalls;
        bool ok = false;
        const double value = expression.toDouble(&ok);
        if (ok)
            return value;
        if (m_pDraft != nullptr) {
            // The calculator's lookups leave the current record alone.
            const int row = m_pDraft->GetCurRecord();
            CICDraftObject* object = m_pDraft->FindObject(expression);
            m_pDraft->GotoRecord(row);
            if (auto* variable = dynamic_cast<CICDraftVariable*>(object))
                return variable->GetValue();
        }
        throw CICException(QStringLiteral("Unknown name %s"), expression);
    }
    double CalculateScaled(const QString& expression) override { return Calculate(expression); }
};

class CTestInterpreter : public CICDraftInterpreterLink
{
public:
    std::vector<std::pair<unsigned, int>> m_draftMessages;
    std::vector<std::pair<unsigned, int>> m_tabMessages;
    QStringList m_output;
    QStringList m_formulas;
    CTestCalculator m_calculator;
    int m_nCurrentLine = 0;
    int m_nVersion = 23;
    int m_nPickMode = 0;

    int GetDocumentVersion() const override { return m_nVersion; }
    int GetPickMode() const override { return m_nPickMode; }
    int GetCurrentLine() const override { return m_nCurrentLine; }
    void SendToDraftViews(unsigned message, int lParam) override { m_draftMessages.emplace_back(message, lParam); }
    void SendToTabViews(unsigned message, int lParam) override { m_tabMessages.emplace_back(message, lParam); }
    CICDraftCalculator* GetCalculator() override { return &m_calculator; }
    int IsFormulaName(const QString& name) const override { return m_formulas.contains(name) ? 1 : 0; }
    void ReportToOutput(const QString& text) override { m_output << text; }
    QStringList m_operands;   // operand text of each algorithm row
    int GetOperandText(int row, QString& text) const override
    {
        if (row < 0 || row >= m_operands.size())
            return 0;
        text = m_operands[row];
        return 1;
    }
    int SetOperandText(int row, const QString& text) override
    {
        if (row < 0 || row >= m_operands.size())
            return 0;
        m_operands[row] = text;
        return 1;
    }
};

// A piece with an order number (the real pieces live above this folder).
class CTestDetal : public CICDraftGeomObject
{
    KV_DECLARE_SERIAL(CTestDetal)
public:
    int m_nOrder = DETAL_NOT_NUMBERED;
    int IsDetal() const override { return 1; }
    int GetDetalOrderNumber() const override { return m_nOrder; }
    void CopyData(CICDataObject* source) override
    {
        CICDraftGeomObject::CopyData(source);
        if (auto* other = dynamic_cast<CTestDetal*>(source))
            m_nOrder = other->m_nOrder;
    }
};

// A draft with its columns and standard variables.
inline void MakeDraft(CICDraft& draft)
{
    draft.CreateFields();
    draft.AppendStandardVariables();
}

// A draft with its standard variables, the recording interpreter attached
// and the test calculator looking names up in it.
class CDraftFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeDraft(draft);
        draft.SetInterpreter(&interpreter);
        interpreter.m_calculator.m_pDraft = &draft;
    }

    CTestInterpreter interpreter;
    CICDraft draft;
};
