#pragma once
// A stand-in pattern piece for model tests (the model holds pieces through
// the piece interface), and a model graded by the sample size-sign set.

#include "model/formulas.h"
#include "model/model.h"
#include "model/tablevar.h"
#include "model/tests/ladderonsample.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class CTestPiece : public CObject
{
    KV_DECLARE_SERIAL(CTestPiece)
public:
    CTestPiece() = default;
    CTestPiece(const QString& name, const QString& cls, int lines = 1) : m_name(name), m_class(cls), m_lines(lines) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_name << m_class << int32_t(m_lines);
        } else {
            int32_t lines = 0;
            ar >> m_name >> m_class >> lines;
            m_lines = lines;
        }
    }
    QString m_name, m_class;
    int m_lines = 1;
    int m_rebuilt = 0;
    int m_main = 2;
    bool m_inscribed = true;
    QString m_inscription;
    CICModelTrio* m_pTrio = nullptr;
};

class CTestPieces : public CICModelPieces
{
public:
    static const CTestPiece* P(const CObject* o) { return static_cast<const CTestPiece*>(o); }
    QString GetName(const CObject* piece) const override { return P(piece)->m_name; }
    QString GetClassName(const CObject* piece) const override { return P(piece)->m_class; }
    std::unique_ptr<CObject> Copy(const CObject* piece) const override
    {
        return std::make_unique<CTestPiece>(P(piece)->m_name, P(piece)->m_class, P(piece)->m_lines);
    }
    bool IsEqual(const CObject* a, const CObject* b) const override
    {
        return P(a)->m_name == P(b)->m_name && P(a)->m_class == P(b)->m_class && P(a)->m_lines == P(b)->m_lines;
    }
    void SetOwnerTrio(CObject* piece, CICModelTrio* trio) const override
    {
        static_cast<CTestPiece*>(piece)->m_pTrio = trio;
    }
    void RebuildContours(CObject* piece) const override { ++static_cast<CTestPiece*>(piece)->m_rebuilt; }
    int GetMainCount(const CObject* piece) const override { return P(piece)->m_main; }
    int GetMirrorCount(const CObject*) const override { return 1; }
    bool IsInscribed(const CObject* piece) const override { return P(piece)->m_inscribed; }
    void SetInscription(CObject* piece, const QString& text) const override
    {
        static_cast<CTestPiece*>(piece)->m_inscription = text;
    }
};

// Installs the test pieces for the lifetime of a test.
class ModelPiecesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetModelPieces(&m_pieces);
        kv::CurrentRecordingService()->Clear();
    }
    void TearDown() override { SetModelPieces(nullptr); }
    static QList<kv::RecordingMessageService::Entry> Shown() { return kv::CurrentRecordingService()->shown; }

    CTestPieces m_pieces;
};

// The model's main set: the sample set (sizes 88 92 96, heights 164 170,
// fullnesses 1 2) supplied by the document, base 92-170-2.
inline void UseSampleSet(CICModel& model)
{
    CICModelLadderon& ref = model.GetMainLadderon();
    ref.GetLadderon().Reset();
    FillSampleSet(ref.GetLadderon());
    ref.m_bOwnCopy = 1;
    ref.SetIndex(CICModelLadderon::baseSize, 1);
    ref.SetIndex(CICModelLadderon::baseHeight, 1);
    ref.SetIndex(CICModelLadderon::baseFullness, 1);
    ref.SetIndex(CICModelLadderon::minSize, 0);
    ref.SetIndex(CICModelLadderon::maxSize, 2);
    ref.SetIndex(CICModelLadderon::minHeight, 0);
    ref.SetIndex(CICModelLadderon::maxHeight, 1);
    ref.SetIndex(CICModelLadderon::minFullness, 0);
    ref.SetIndex(CICModelLadderon::maxFullness, 1);
}

// A trio of these values with its check mark and colour, as the trio lists
// of a model hold them.
inline std::unique_ptr<CICTrio> MakeTestTrio(const char* size, const char* height, const char* fullness,
                                             int enabled = 0, uint32_t colour = 0)
{
    auto trio = std::make_unique<CICTrio>();
    trio->SetTrioDef(CICModelTrioDef(QString::fromUtf8(size), QString::fromUtf8(height), QString::fromUtf8(fullness)));
    trio->m_bEnabled = enabled;
    trio->m_nColor = colour;
    return trio;
}

// The trios as the plain list the trio choice and dialogs work on.
inline std::vector<CICTrio*> TrioPointers(const std::vector<std::unique_ptr<CICTrio>>& trios)
{
    std::vector<CICTrio*> list;
    for (const auto& t : trios)
        list.push_back(t.get());
    return list;
}

// The table of the table formula on the row; the formulas own it.
inline void SetFormulaTable(CICFormulas& formulas, int row, std::unique_ptr<CICTableVar> table)
{
    formulas.GotoRecord(row);
    formulas.Edit();
    formulas.GetField(CICFormulas::fldTable)->SetAsPointer(table.release());
    formulas.Post();
}
