#include "model/modelbuilder.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/exception.h"
#include "interpreter/calculator.h"
#include "model/formulas.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "tabulon/field.h"

#include <cmath>

void CICModelBuildHost::GetPieceRows(std::vector<int>& rows)
{
    rows.clear();
    if (CICDraft* draft = GetDraft())
        draft->GetDetalRowsInOrder(rows);
}

double CICModelBuilder::UnitsFactor(const CICDraft* draft)
{
    if (!draft)
        return 1.0;
    const double d = draft->GetDenomination();
    const long code = std::lround(d);   // halves away from zero
    switch (code) {
    case 1: return 1.0;
    case 2: return 10.0;
    case 3: return 100.0;
    case 4: return 10000.0;
    case 5: return 254.0;
    case 6: return 1000.0;
    default: return 1.0;
    }
}

QString CICModelBuilder::TrioText(const CICModelTrioDef& def) const
{
    const CICLadderon& set = m_model.GetCurrentLadderon()->GetLadderon();
    const QString names[3] = {set.GetParam1Name(), set.GetParam2Name(), set.GetParam3Name()};
    QStringList lines;
    for (int i = 0; i < 3; ++i)
        lines << names[i] + QStringLiteral("  ") + def.GetValue(i);
    return lines.join(QStringLiteral("\n"));
}

void CICModelBuilder::CollectPieces(CICModelTrio& trio)
{
    std::vector<int> rows;
    m_host.GetPieceRows(rows);
    for (int row : rows) {
        const QString name = m_host.GetPieceName(row);
        std::unique_ptr<CObject> model = m_host.CreatePieceModel(row);
        if (model && m_host.GetBorderLineCount(model.get()) > 0) {
            CObject* raw = model.get();
            trio.AddDetal(std::move(model));
            m_host.CheckContour(raw, name);
        } else {
            kv::MessageBox(kv::FormatStr(IDS_EMPTY_OUTLINE, name), kv::MsgOk);
        }
    }
}

void CICModelBuilder::CollectValues(CICModelTrio& trio, bool calculatorOnly)
{
    for (int i = 0; i < m_model.GetDocumentCount(); ++i) {
        CICMeasureReportWithRealValues* doc = m_model.GetDocument(i);
        try {
            m_host.RecalculateDocument(*doc);
        } catch (const CICCalcException& e) {
            if (calculatorOnly)
                kv::MessageBox(e.GetErrorMessage().left(1024), kv::MsgOk);
            else {
                kv::MessageBoxId(IDS_DOCUMENT_ERROR);
                kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
            }
        } catch (const CException& e) {
            if (calculatorOnly)
                throw;
            kv::MessageBoxId(IDS_DOCUMENT_ERROR);
            kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        }
        const int rows = doc->GetNumRecords();
        trio.AddValuesArray(rows);
        CICField* value = doc->GetField(CICMeasureReport::fldValue);
        for (int r = 0; r < rows; ++r) {
            BYTE* record = doc->GetRecordPtr(r);
            trio.SetValue(r, i, value->GetIsNull(record) ? kNoValue : value->GetAsDouble(record) * m_dUnits);
        }
    }
}

void CICModelBuilder::CreateModel(bool openModelWindow)
{
    const int closed = m_host.CloseModelWindows();
    m_dUnits = UnitsFactor(m_host.GetDraft());
    m_model.Clear();
    m_model.SetFaceDown(m_host.GetFaceDownSetting());
    m_model.SetName(m_host.GetAlgorithmTitle());

    CICModelLadderon* ref = m_model.GetCurrentLadderon();
    CICLadderon& set = ref->GetLadderon();
    if (set.GetTableCount() == 0) {
        kv::MessageBoxId(IDS_NO_GRADING_RULES);
        return;
    }
    m_host.DeleteDraftTrios();
    const int s0 = ref->GetIndex(CICModelLadderon::minSize), s1 = ref->GetIndex(CICModelLadderon::maxSize);
    const int h0 = ref->GetIndex(CICModelLadderon::minHeight), h1 = ref->GetIndex(CICModelLadderon::maxHeight);
    const int f0 = ref->GetIndex(CICModelLadderon::minFullness), f1 = ref->GetIndex(CICModelLadderon::maxFullness);
    // Later corrections of the standard set reach the build.
    ref->LoadFromFile(0);
    const int bs = ref->GetIndex(CICModelLadderon::baseSize);
    const int bh = ref->GetIndex(CICModelLadderon::baseHeight);
    const int bf = ref->GetIndex(CICModelLadderon::baseFullness);
    CICModelTrioDef base;
    ref->GetBaseTrioValues(base);
    m_model.SetBaseTrio(base);
    m_host.RunToLine(0);
    m_host.SetAskToStop(true);

    std::vector<CICModelTrioDef> trios;
    if (!ref->GetTrios().empty()) {
        for (const auto& entry : ref->GetTrios())
            trios.push_back(entry->m_TrioDef);
    } else {
        for (int s = s0; s <= s1; ++s)
            for (int h = h0; h <= h1; ++h)
                for (int f = f0; f <= f1; ++f)
                    if (m_formulas.InsertSizeSignsForTrio(s, h, f))
                        trios.emplace_back(set.GetParam1Value(s), set.GetParam2Value(h), set.GetParam3Value(f));
    }
    m_host.BeginProgress(int(trios.size()));

    auto restoreBase = [&]() {
        ref->SetIndex(CICModelLadderon::baseSize, bs);
        ref->SetIndex(CICModelLadderon::baseHeight, bh);
        ref->SetIndex(CICModelLadderon::baseFullness, bf);
    };
    const CICModelTrioDef* current = nullptr;
    bool cancelled = false;
    try {
        for (const CICModelTrioDef& def : trios) {
            current = &def;
            const int s = set.FindSize(def.GetValue(0));
            const int h = set.FindHeight(def.GetValue(1));
            const int f = set.FindFullness(def.GetValue(2));
            if (m_host.ShowProgress(kv::LoadStr(IDS_BUILDING) + QStringLiteral("\n\n")
                                    + TrioText(def).replace(QStringLiteral("\n"), QStringLiteral("\n "))))
                cancelled = true;
            if (!cancelled && (s < 0 || h < 0 || f < 0 || !m_formulas.InsertSizeSignsForTrio(s, h, f)))
                continue;
            if (!cancelled) {
                auto trio = std::make_unique<CICModelTrio>();
                ref->SetIndex(CICModelLadderon::baseSize, s);
                ref->SetIndex(CICModelLadderon::baseHeight, h);
                ref->SetIndex(CICModelLadderon::baseFullness, f);
                if (m_host.GetKeepDrafts())
                    m_host.AddDraftTrio(def);
                try {
                    m_host.RunToLine(-1);
                    restoreBase();
                    CollectPieces(*trio);
                    trio->SetTrioDef(def);
                    CollectValues(*trio, false);
                } catch (...) {
                    restoreBase();
                    throw;
                }
                m_model.AddTrio(std::move(trio));
            }
            if (cancelled || m_host.StepProgress() || m_host.IsStopRequested()) {
                m_model.Clear();
                cancelled = true;
                break;
            }
        }
    } catch (const CException& e) {
        m_host.SetAskToStop(false);
        m_host.EndProgress();
        QString text = e.GetErrorMessage();
        if (current && dynamic_cast<const CICException*>(&e))
            text += QStringLiteral("\n") + TrioText(*current);
        kv::MessageBox(text, kv::MsgOk | kv::MsgIconError);
        m_host.SelectTrio(-1);
        m_host.DeleteDraftTrios();
        try {
            m_formulas.InsertSizeSignsForTrio(bs, bh, bf);
            m_host.RunToLine(-1);
        } catch (const CException& again) {
            kv::MessageBox(again.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        }
        return;
    }

    m_host.SetAskToStop(false);
    m_host.EndProgress();
    if (!cancelled)
        m_host.AutosaveModel(m_model);
    ref->SetTriosFromModel(m_model);
    if (m_host.GetKeepDrafts())
        m_host.FinishDraftTrios(m_model.GetBaseTrio());
    m_host.SelectTrio(-1);
    m_formulas.InsertSizeSignsForTrio(bs, bh, bf);
    m_host.RunToLine(-1);
    m_model.m_bIndividual = 0;
    m_model.m_bChanged = 1;
    m_host.SetIndividualMarker(0);
    m_host.SaveStateSnapshot();
    m_model.m_bOutdated = 0;
    m_model.RebuildDetalContours();
    if (closed > 0 || openModelWindow)
        m_host.ShowModel();
}

void CICModelBuilder::CreateIndividualModel()
{
    CICDraft* draft = m_host.GetDraft();
    std::vector<int> rows;
    m_host.GetPieceRows(rows);
    if (rows.empty())
        throw CICException(IDS_NO_PIECES);
    const int closed = m_host.CloseModelWindows();
    m_dUnits = UnitsFactor(draft);
    m_model.Clear();
    m_model.SetName(m_host.GetAlgorithmTitle());
    const CICModelTrioDef zero(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
    m_model.SetBaseTrio(zero);
    auto trio = std::make_unique<CICModelTrio>();
    CollectPieces(*trio);
    trio->SetTrioDef(zero);
    CollectValues(*trio, true);
    m_model.AddTrio(std::move(trio));
    m_model.m_bOutdated = 0;
    m_model.m_bIndividual = 1;
    m_model.RebuildDetalContours();
    m_host.SetDocumentModified();
    m_host.SetIndividualMarker(1);
    m_host.SaveStateSnapshot();
    if (closed > 0)
        m_host.ShowModel();
}
