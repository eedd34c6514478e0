/*
 * Gives the operator bodies their common checks, the auxiliary link and the output line, and
 * installs the body families into the interpreter. A failed check is reported through the
 * interpreter's error calls, with a message id and, for a repeated name, the operand at fault.
 * Output text passes through one sink held for the whole process, so SetOutputSink must have run
 * before AddOutputLine for a line to appear.
 */
#include "operators/bodyprotocol.h"

#include "operators/op3dscene.h"
#include "operators/opbuttonhole.h"
#include "operators/opfitpicture.h"
#include "operators/opimports.h"
#include "operators/opediting.h"
#include "operators/oppieces.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "interpreter/algorithm.h"
#include "platform/messages.h"

#include <cstring>

namespace kv::ops {

namespace {

std::function<void(const QString&)>& OutputSink()
{
    // Created on first use, so setting a sink from a static initializer does not depend on the
    // order of initialization.
    static std::function<void(const QString&)> sink;
    return sink;
}

} // namespace

void RequireSheet(CICInterpretator& in)
{
    if (in.GetDraft() == nullptr || in.GetDraft()->GetSheetCount() == 0)
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SHEET, nullptr, QString(), 0);
}

int CheckRepeatedOperands(CICInterpretator& in, int start, int stride, unsigned id)
{
    // A stride of 0 would leave the loop below running forever on the same operand.
    if (stride <= 0 || start < 0)
        return 0;
    auto nameOf = [&](int k) {
        const CICOperand& operand = in.GetOperand(k);
        QString name;
        QString qualifier;
        CICInterpretator::SplitOperandName(operand.m_nType, operand.m_strText, &name, &qualifier);
        return name;
    };
    const int count = in.GetOperandCount();
    // With start 1 and stride 2, operands 3, 5 and 7 are compared with those before them: operand
    // 5 with 1 and 3. Operand start itself has none before it.
    for (int e = start + stride; e < count; e += stride) {
        const QString name = nameOf(e);
        for (int m = start; m < e; m += stride)
            if (nameOf(m) == name)
                in.RaiseInterpreterError(e, id, name);
    }
    return 0;
}

void AddAuxLink(CICInterpretator& in, CICDraftObject* a, CICDraftObject* b, CICPreviewList* list)
{
    if (list == nullptr || a == nullptr || b == nullptr)
        return;
    const auto* pa = dynamic_cast<const CICGeomPoint*>(a->GetGeom());
    const auto* pb = dynamic_cast<const CICGeomPoint*>(b->GetGeom());
    if (pa == nullptr || pb == nullptr)
        return;
    CICGeomSegment segment(pa->x, pa->y, pb->x, pb->y);
    segment.RecalcLength();
    in.AddAuxGeometry(&segment, list, a->GetRecord());
}

void AddOutputLine(const QString& text)
{
    // The output window belongs to the window thread: work on a helper
    // thread that writes there is done again on it.
    if (OutputSink() && !kv::DialogRefusedHere())
        OutputSink()(text);
}

void SetOutputSink(std::function<void(const QString&)> sink)
{
    OutputSink() = std::move(sink);
}

} // namespace kv::ops

namespace kv {

void InstallOperatorBodies()
{
    ops::InstallControlFlowBodies();
    ops::InstallSheetAndVariableBodies();
    ops::InstallConstructionBodies();
    ops::InstallButtonholeBodies();
    ops::InstallSceneBodies();
    ops::InstallTransform3dBodies();
    ops::InstallPlaneBodies();
    ops::InstallFitPictureBodies();
    ops::InstallImportBodies();
    InstallEditingBodies();
    ops::InstallPieceBodies();
}

} // namespace kv
