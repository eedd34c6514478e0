#include "masters/masterdart.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/helpers.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterpoints.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>

namespace {

using kv::masters::PointGeom;

// The numeric value of an answer, rounded; -1 when it is none.
int Answer(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? int(std::lround(v)) : -1;
}

} // namespace

CICMasterOperatorMultipleDart::CICMasterOperatorMultipleDart(CICInterpretator& interpreter,
                                                             CICInterpreterDocument* document, CICMasterHost* host)
    : CICMasterOperatorMultiple(interpreter, document, host, kv::LoadStr(IDS_TITLE))
{
    CICMasterOperatorMultipleDart::InitOperands();
}

void CICMasterOperatorMultipleDart::InitOperands()
{
    First(6, IDS_CENTRE)
        ->NextOperand(6, IDS_FIXED_EDGE)
        ->NextOperand(6, IDS_SECOND_EDGE)
        ->NextOperand(6, IDS_NEW_POSITION)
        ->NextOperand(23, IDS_WHOLE_DART)
        ->NextOperand(21, IDS_AMOUNT_UNIT)
        ->NextOperand(21, IDS_AMOUNT)
        ->NextOperand(23, IDS_KEEP_CONTOUR)
        ->NextOperand(46, IDS_CONTOUR)
        ->AltOperand(46, IDS_CONTOUR)
        ->LoopBack(0);
}

void CICMasterOperatorMultipleDart::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    const int n = m_nInputCount;
    // The four points of the dart are four different points.
    if (n >= 1 && n <= 3)
        CheckNotRepeated(0, text);
    if (n >= LEADING_INPUTS)
        CheckNotRepeated(LEADING_INPUTS, text);
    if (n > LEADING_INPUTS && text.isEmpty()) {
        WriteOperator();
        return;
    }
    if (n == 3)
        CheckDartOnPiece(text);
    CICMasterOperatorMultiple::AcceptInput(text);
    // The whole dart: its angle in percent, 100 of it.
    if (n == 4 && m_nInputCount == 5 && Answer(text) == 1) {
        CICMasterOperatorMultiple::AcceptInput(QStringLiteral("1"));
        CICMasterOperatorMultiple::AcceptInput(QStringLiteral("100"));
    }
}

void CICMasterOperatorMultipleDart::CheckDartOnPiece(const QString& newPosition)
{
    CICDraft* draft = Draft();
    CICDraftObject* edge = FindObject(m_arInputs.value(1));
    if (draft == nullptr || edge == nullptr)
        return;
    const double near = draft->GetNearDistance();
    for (int row = 0; row < draft->GetNumRecords(); ++row) {
        auto* piece = dynamic_cast<CICDetalDraft*>(draft->GetObjectAt(row));
        if (piece == nullptr)
            continue;
        int position = 0;
        CICDetalContourDraft* contour = piece->FindContourWithRecord(edge, &position);
        if (contour == nullptr || !contour->HasKind(KV_RUNTIME_CLASS(CICDetalKindBorder)))
            continue;
        const auto distance = [contour](const CICGeomPoint* p) {
            double px = 0, py = 0, d = 0, t = 0;
            return contour->ProjectPoint(p->x, p->y, px, py, d, t) < 0 ? 1e300 : d;
        };
        for (const QString& name : {m_arInputs.value(2), newPosition}) {
            const CICGeomPoint* p = PointGeom(FindObject(name));
            if (p != nullptr && distance(p) > near)
                RaiseErrorText(kv::FormatStr(IDS_NOT_ON_PIECE_BORDER, name, piece->GetName()));
        }
        const CICGeomPoint* centre = PointGeom(FindObject(m_arInputs.value(0)));
        if (centre != nullptr && distance(centre) > near) {
            std::vector<CICDPoint> points(size_t(std::max(0, contour->GetPointCount())));
            int index = 0;
            contour->GetPoints(points, index);
            QList<CICDPoint> polygon(points.begin(), points.end());
            if (PointInPolygonD(centre->x, centre->y, polygon) < 0)
                RaiseErrorText(kv::FormatStr(IDS_NOT_INSIDE_PIECE, m_arInputs.value(0)));
        }
        return;
    }
}

void CICMasterOperatorMultipleDart::WriteOperator()
{
    if (m_nInputCount <= LEADING_INPUTS)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    CICDraft* draft = Draft();
    const QString s = QStringLiteral(";");
    const QString& c = m_arInputs[0];
    const QString& e1 = m_arInputs[1];
    const QString& e2 = m_arInputs[2];
    const QString& q = m_arInputs[3];
    const QString& amount = m_arInputs[6];
    const QString measure = QStringLiteral("\\") + e1 + s + c + s + e2 + s + QStringLiteral("о\\");
    QString angle = measure;
    if (Answer(m_arInputs[4]) != 1) {
        switch (Answer(m_arInputs[5])) {
        case 1: angle = amount + QStringLiteral("/100*") + measure; break;
        case 2: angle = amount + QStringLiteral("*180/3.1416/|") + e1 + s + c + QLatin1Char('|'); break;
        case 3: angle = amount + QStringLiteral("*180/3.1416/|") + q + s + c + QLatin1Char('|'); break;
        default: angle = amount; break;
        }
    }
    const CICGeomPoint* pc = PointGeom(FindObject(c));
    const CICGeomPoint* p1 = PointGeom(FindObject(e1));
    const CICGeomPoint* p2 = PointGeom(FindObject(e2));
    if (pc != nullptr && p1 != nullptr && p2 != nullptr) {
        const double w = ((p1->x - pc->x) * (p2->y - pc->y) - (p1->y - pc->y) * (p2->x - pc->x))
            / std::max({std::fabs(p2->x - pc->x), std::fabs(p2->y - pc->y), 1.0});
        if (w > 0)
            angle.prepend(QLatin1Char('-'));
    }
    const QString variable = kv::FormatStr(IDS_ANGLE_VARIABLE, c);
    const QStringList contour = m_arInputs.mid(LEADING_INPUTS, m_nInputCount - LEADING_INPUTS);

    std::vector<Row> rows;
    rows.push_back({-1, BeginText()});
    rows.push_back({OP_ASSIGN, variable + QLatin1Char(' ') + angle});
    const QString moved = draft->NewPointName(1);
    rows.push_back({OP_POINT, moved + QLatin1Char(' ') + q + QStringLiteral(" 0 0")});
    if (Answer(m_arInputs[7]) == 1) {
        const QString copies = draft->GetNameTemplet().NextLetterName();
        rows.push_back({OP_ROTATE_COPY, QStringList({c, variable, copies}).join(QLatin1Char(' ')) + QLatin1Char(' ')
                                            + contour.join(QLatin1Char(' '))});
        rows.push_back({OP_ROTATE, c + QLatin1Char(' ') + variable + QLatin1Char(' ') + moved});
    } else {
        rows.push_back({OP_ROTATE, c + QLatin1Char(' ') + variable + QLatin1Char(' ') + contour.join(QLatin1Char(' '))
                                       + QLatin1Char(' ') + moved});
    }
    rows.push_back({OP_SEGMENT, draft->NewLineName(1) + QLatin1Char(' ') + c + QLatin1Char(' ') + q});
    rows.push_back({OP_SEGMENT, draft->NewLineName(1) + QLatin1Char(' ') + c + QLatin1Char(' ') + moved});
    rows.push_back({OP_DELETE, variable});
    rows.push_back({-1, EndText()});
    WriteBlock(rows);
}
