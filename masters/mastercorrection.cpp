#include "masters/mastercorrection.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/drawparams.h"
#include "geometry/geomsplain.h"
#include "interpreter/algorithm.h"
#include "interpreter/calculator.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "platform/strings.h"

#include <cmath>

namespace {

// Draw-object kind of the nodes of smooth lines.
constexpr int kNodeKind = 2;

CICGeomPoint NodeOf(const CICGeomSplain& spline, int i)
{
    CICGeomPoint p;
    spline.GetNode(i, &p, nullptr, nullptr);
    return p;
}

const CICGeomPoint* PointGeomOf(const CICDraftObject* object)
{
    return object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
}

} // namespace

// ============================================================== shared

CICMasterLineCorrectionBase::CICMasterLineCorrectionBase(CICInterpretator& interpreter,
                                                         CICInterpreterDocument* document, CICMasterHost* host)
    : CICMasterBase(interpreter, document, host)
{
    SetRefreshOnFinish(1);
    auto params = std::make_unique<CICDrawParams>(CICDrawParams::MakeDefaultSet(0));
    if (params->GetKindCount() > kNodeKind)
        params->SetKindDrawn(kNodeKind, false);
    SetOwnDrawParams(std::move(params));
}

int CICMasterLineCorrectionBase::Reset()
{
    CICMasterBase::Reset();
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(kv::LoadStr(IDS_TITLE));
    SetPrompt(kv::LoadStr(IDS_LINE));
    SetPickMode(9);
    return 1;
}

CICGeomSplain* CICMasterLineCorrectionBase::GetWorkingCopy() const
{
    return m_pCopy != nullptr ? dynamic_cast<CICGeomSplain*>(m_pCopy->GetGeom()) : nullptr;
}

void CICMasterLineCorrectionBase::ShowNodes(bool shown)
{
    if (CICDrawParams* params = GetOwnDrawParams(); params != nullptr && params->GetKindCount() > kNodeKind)
        params->SetKindDrawn(kNodeKind, shown);
}

bool CICMasterLineCorrectionBase::AreNodesShown() const
{
    const CICDrawParams* params = GetOwnDrawParams();
    return params != nullptr && params->GetKindCount() > kNodeKind && params->IsKindDrawn(kNodeKind);
}

CICDraftObject* CICMasterLineCorrectionBase::TakeLine(const QString& text, bool mustBeLine)
{
    CICDraft* draft = m_interp.GetDraft();
    CICDraftObject* object = draft != nullptr ? draft->FindObject(text) : nullptr;
    if (object == nullptr)
        throw CICCalcException(IDS_NOT_ON_DRAFT, kv::FormatStr(IDS_NOT_ON_DRAFT, text), text);
    if (mustBeLine && !object->IsLine())
        throw CICCalcException(IDS_NOT_A_LINE, kv::FormatStr(IDS_NOT_A_LINE, text), text);
    if (dynamic_cast<const CICGeomSplain*>(object->GetGeom()) == nullptr)
        throw CICCalcException(IDS_NOT_SMOOTH, kv::FormatStr(IDS_NOT_SMOOTH, text), text);
    return object;
}

void CICMasterLineCorrectionBase::Redraw(unsigned message)
{
    if (m_pHost != nullptr)
        m_pHost->SendMessageToDraftViews(message, 0, -1);
}

QChar CICMasterLineCorrectionBase::Separator() const
{
    return m_interp.Calculator().GetSeparator();
}

bool CICMasterLineCorrectionBase::ReadMouse(const QString& text, double* x, double* y) const
{
    if (text.size() < 5 || text.at(1) != QLatin1Char('(') || !text.endsWith(QLatin1Char(')')))
        return false;
    const qsizetype s = text.indexOf(Separator(), 2);
    if (s < 0)
        return false;
    bool okX = false, okY = false;
    *x = kv::ParseDouble(text.mid(2, s - 2), &okX);
    *y = kv::ParseDouble(text.mid(s + 1, text.size() - s - 2), &okY);
    return okX && okY;
}

void CICMasterLineCorrectionBase::WriteAndRun(int operatorId, const QString& operand)
{
    CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    if (algorithm != nullptr) {
        algorithm->GotoRecord(algorithm->GetCurrentLine());
        algorithm->Insert();
        algorithm->GetField(CICAlgorithm::colOperator)->SetAsInteger(operatorId);
        algorithm->SetOperand(operand);
        algorithm->Post();
    }
    CICMasterHost* host = m_pHost;
    if (host != nullptr)
        host->SendMessageToOperatorViews(WM_ROW_WRITTEN);
    SetPrompt(QString());
    // The master is gone after Finish.
    Finish();
    if (host != nullptr)
        host->SendCommand(ID_ALGORITHM_STEP);
}

// ==================================================== correction by points

CICMasterLineCorrection::CICMasterLineCorrection(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                                 CICMasterHost* host)
    : CICMasterLineCorrectionBase(interpreter, document, host)
{
}

void CICMasterLineCorrection::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    SaveStep();
    const int step = m_nInputCount;
    if (step == 0) {
        m_pLine = TakeLine(text, true);
        AddInput(text);
        if (m_pHost != nullptr)
            m_pHost->AddOutputLine(kv::LoadStr(IDS_LINE) + text);
        SetPrompt(kv::LoadStr(IDS_FIRST_POINT));
        CICDraft* draft = m_interp.GetDraft();
        auto copy = std::make_unique<CICDraftGeomObject>(CopyGeomObject(m_pLine->GetGeom()));
        copy->SetRecord(draft, nullptr);
        m_pCopy = copy.get();
        AddTempObject(std::move(copy));
        Redraw(WM_DRAW_OBJECT);
        SetPickMode(19);
        return;
    }
    if (step == 1 || step == 2) {
        TakePoint(step - 1, text);
        return;
    }
    if (text.isEmpty()) {
        Complete();
        return;
    }
    Correct(text);
    AddInput(text);
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(kv::LoadStr(IDS_CORRECTION) + text);
    SetPrompt(kv::LoadStr(IDS_CORRECTION));
    SetPickMode(17);
}

void CICMasterLineCorrection::TakePoint(int end, const QString& text)
{
    const QChar separator = Separator();
    const qsizetype s = text.indexOf(separator);
    CICDraftObject* object = nullptr;
    CICGeomPoint point;
    double param = 0.0;
    if (text.startsWith(QLatin1Char('P')) && s > 0) {
        const QString name = text.mid(2, s - 2);
        if (name != m_pLine->GetName())
            throw CICMasterException(IDS_POINT_ON_OTHER_LINE, m_pLine->GetName(), name);
        param = kv::ParseDouble(text.mid(s + 1, text.size() - s - 2));
        static_cast<const CICGeomLine*>(m_pLine->GetGeom())->GetPoint(param, &point);
    } else {
        CICDraft* draft = m_interp.GetDraft();
        object = draft != nullptr ? draft->FindObject(text) : nullptr;
        if (object == nullptr)
            throw CICMasterException(IDS_NOT_ON_DRAFT, text);
        const CICGeomPoint* p = PointGeomOf(object);
        if (!object->IsPoint() || p == nullptr)
            throw CICMasterException(IDS_NOT_A_POINT, text);
        point = CICGeomPoint(p->x, p->y);
    }
    m_pPointObject[end] = object;
    m_point[end] = point;
    m_dParam[end] = param;
    AddInput(text);
    if (end == 0) {
        if (m_pHost != nullptr)
            m_pHost->AddOutputLine(kv::LoadStr(IDS_FIRST_POINT) + text);
        SetPrompt(kv::LoadStr(IDS_SECOND_POINT));
        return;
    }
    if (m_pHost != nullptr)
        m_pHost->AddOutputLine(kv::LoadStr(IDS_SECOND_POINT) + text);
    SetPrompt(kv::LoadStr(IDS_CORRECTION));
    SetPickMode(17);
    const CICGeomSplain* copy = GetWorkingCopy();
    m_nFirstNode = copy->FindNearestNodeToPoint(m_point[0]);
    m_nLastNode = copy->FindNearestNodeToPoint(m_point[1]);
    if (m_nLastNode < m_nFirstNode) {
        std::swap(m_nFirstNode, m_nLastNode);
        std::swap(m_pPointObject[0], m_pPointObject[1]);
        std::swap(m_point[0], m_point[1]);
        std::swap(m_dParam[0], m_dParam[1]);
        m_bExchanged = true;
    }
}

void CICMasterLineCorrection::Correct(const QString& text)
{
    CICGeomSplain* copy = GetWorkingCopy();
    if (copy == nullptr)
        return;
    const QChar first = text.at(0);
    if (first == QLatin1Char('*') || first == QLatin1Char('8')) {
        Redraw(WM_ERASE_OBJECT);
        ShowNodes(!AreNodesShown());
        Redraw(WM_DRAW_OBJECT);
        return;
    }
    double x = 0.0, y = 0.0;
    const bool mouse = (first == QLatin1Char('R') || first == QLatin1Char('L')) && ReadMouse(text, &x, &y);
    const bool plus = first == QLatin1Char('+') || first == QLatin1Char('=');
    const bool minus = first == QLatin1Char('-');
    if (!mouse && !plus && !minus)
        return;
    // A change that would leave the stretch without length is taken back.
    CICGeomSplain before;
    before.CopyFrom(copy);
    const int lastBefore = m_nLastNode;
    Redraw(WM_ERASE_OBJECT);
    const int count = copy->GetNodeCount();
    if (mouse && first == QLatin1Char('R')) {
        copy->MoveNode(copy->FindClosestNode(x, y), x, y, 1);
    } else if (mouse) {
        if (m_nLastNode > m_nFirstNode)
            copy->DisplaceNodes(m_nFirstNode, m_nLastNode, x, y);
    } else {
        const int d = int(plus ? text.count(QLatin1Char('+')) + text.count(QLatin1Char('=')) : -text.count(QLatin1Char('-')));
        int i0 = m_nFirstNode;
        copy->InsertNodesBetween(i0, m_nLastNode, d, 1);
    }
    // Nodes merged by the rebuild leave the stretch shorter.
    if (!plus && !minus)
        m_nLastNode += copy->GetNodeCount() - count;
    m_nLastNode = std::min(m_nLastNode, copy->GetNodeCount() - 1);
    const bool degenerate = copy->GetNodeCount() < 2 || m_nLastNode <= m_nFirstNode
        || (m_nLastNode > m_nFirstNode + 1 && [&] {
               const CICGeomPoint a = NodeOf(*copy, m_nFirstNode), b = NodeOf(*copy, m_nLastNode);
               return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) <= 0.0001;
           }());
    if (degenerate && lastBefore > m_nFirstNode) {
        copy->CopyFrom(&before);
        m_nLastNode = lastBefore;
        Redraw(WM_DRAW_OBJECT);
        throw CICMasterException(IDS_DEGENERATE, m_pLine->GetName());
    }
    Redraw(WM_DRAW_OBJECT);
}

QString CICMasterLineCorrection::OperandText() const
{
    const CICGeomSplain* copy = GetWorkingCopy();
    QString text = m_pLine->GetName() + QLatin1Char(' ');
    double length = 1.0;
    if (m_pPointObject[0] == nullptr || m_pPointObject[1] == nullptr) {
        const auto* line = static_cast<const CICGeomLine*>(m_pLine->GetGeom());
        length = std::max(0.0001, line->GetLengthBetweenPoints(nullptr, nullptr, nullptr, nullptr));
    }
    // Each end as given: its name or its share of the line's length.
    const auto endText = [&](int given) {
        const int end = m_bExchanged ? 1 - given : given;
        return m_pPointObject[end] != nullptr ? m_pPointObject[end]->GetName()
                                              : kv::Sprintf(QStringLiteral("%lf"), m_dParam[end] / length);
    };
    text += endText(0) + QLatin1Char(' ') + endText(1);
    if (copy == nullptr)
        return text;
    const CICGeomPoint a = NodeOf(*copy, m_nFirstNode);
    const CICGeomPoint b = NodeOf(*copy, m_nLastNode);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord2 = dx * dx + dy * dy;
    for (int i = m_nFirstNode + 1; i < m_nLastNode; ++i) {
        const CICGeomPoint p = NodeOf(*copy, i);
        const double t = chord2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / chord2 : 0.0;
        const double fx = a.x + t * dx, fy = a.y + t * dy;
        const double h = std::fabs(dx) > 0.0001 ? (p.y - fy) / dx : (std::fabs(dy) > 0.0 ? -(p.x - fx) / dy : 0.0);
        text += kv::Sprintf(QStringLiteral(" K(%7.5lf;%7.5lf)"), t, h);
    }
    return text;
}

void CICMasterLineCorrection::Complete()
{
    if (m_nInputCount <= 2) {
        CICMasterBase::Complete();
        return;
    }
    WriteAndRun(OP_CORRECTION, OperandText());
}
