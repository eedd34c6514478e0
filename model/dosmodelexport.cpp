// The model in the marker file of the older DOS version of the suite
// ("MODVERSION20010401", every form of a piece stored whole): a header with
// the base trio and the size and height grid, then one record per pattern
// piece with its geometry in every numbered trio.

#include "model/model.h"
#include "model/modelpieces.h"

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/textfunctions.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "platform/textfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace {

enum : unsigned {
    IDS_DOS_CANNOT_WRITE = 2004,
    IDS_DOS_NO_PIECES = 2005,
    IDS_DOS_NOT_MADE = 2006,
    IDS_DOS_TOO_MANY_PIECES = 2007,
    IDS_DOS_TOO_MANY_SIZES = 2008,
    IDS_DOS_TOO_MANY_HEIGHTS = 2009,
    IDS_DOS_TOO_MANY_FORMS = 2010,
    IDS_DOS_TOO_MANY_BORDER_POINTS = 2011,
    IDS_DOS_TOO_MANY_CROSSES = 2012,
    IDS_DOS_TOO_MANY_LINES = 2013,
    IDS_DOS_TOO_MANY_LINE_POINTS = 2014,
    IDS_DOS_SAVED = 2019,
    IDS_DOS_PIECE_OF_TRIO = 2020,
};

constexpr int kDosMaxPieces = 150;
constexpr int kDosMaxSizes = 100;
constexpr int kDosMaxHeights = 20;
constexpr int kDosMaxForms = 140;
constexpr int kDosMaxBorderPoints = 200;
constexpr int kDosMaxCrosses = 200;
constexpr int kDosMaxLines = 150;
constexpr int kDosMaxLinePoints = 300;

// Flags of the points of a line: its first point, and every other one.
constexpr int kDosFirstPoint = 2;
constexpr int kDosNextPoint = 1;

// An export refused with its message.
struct DosRefusal
{
    QString text;
};

// The file as it is put together: words, fixed-width texts and values.
class DosWriter
{
public:
    void Word(long long value)
    {
        const auto w = uint16_t(int16_t(value));
        m_bytes.append(char(w & 0xFF));
        m_bytes.append(char(w >> 8));
    }
    // A coordinate: the internal unit rounded.
    void Coordinate(double value) { Word(std::llround(value)); }
    void Point(const CICGeomPoint& p)
    {
        Coordinate(p.x);
        Coordinate(p.y);
    }
    void Point(const CICGeomPoint& p, int flag)
    {
        Point(p);
        Word(flag);
    }
    // Text in code page 866, cut to width - 1 characters, padded to that
    // with blanks (zero bytes) and closed by a NUL.
    void Text(const QString& text, int width, bool zeros = false)
    {
        QByteArray field(width, '\0');
        const QByteArray bytes = kv::ToCp1251(text);
        if (zeros)
            CopyToDosFieldZeros(field.data(), bytes.constData(), width);
        else
            CopyToDosField(field.data(), bytes.constData(), width);
        m_bytes.append(field);
    }
    // A value: at most nine characters of 8-bit text in ten bytes.
    void Value(const QString& text)
    {
        const QByteArray bytes = kv::ToCp1251(text).left(9);
        m_bytes.append(bytes);
        m_bytes.append(QByteArray(10 - bytes.size(), '\0'));
    }
    void Zeros(int count) { m_bytes.append(QByteArray(count, '\0')); }
    void Raw(const QByteArray& bytes) { m_bytes.append(bytes); }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The nodes of a line in its direction: a spline's nodes, else its ends.
std::vector<CICGeomPoint> DosNodes(const CICGeomLine* line)
{
    std::vector<CICGeomPoint> nodes;
    if (line == nullptr)
        return nodes;
    if (const auto* spline = dynamic_cast<const CICGeomSplain*>(line)) {
        for (int i = 0; i < spline->GetNodeCount(); ++i) {
            CICGeomPoint p;
            eICGeomSplainPointType type = SplainPointNode;
            double t = 0.0;
            spline->GetNode(i, &p, &type, &t);
            nodes.push_back(p);
        }
        return nodes;
    }
    CICGeomPoint a, b;
    line->GetStartPoint(&a);
    line->GetEndPoint(&b);
    nodes.push_back(a);
    nodes.push_back(b);
    return nodes;
}

// The points of a contour's lines: each line's nodes but its last, the
// first of them flagged; the last line's last node comes back for the
// caller to close the chain with.
std::vector<std::pair<CICGeomPoint, int>> DosChainPoints(const CICDetalContour& contour, CICGeomPoint* lastNode)
{
    std::vector<std::pair<CICGeomPoint, int>> points;
    for (int i = 0; i < contour.GetLineCount(); ++i) {
        const std::vector<CICGeomPoint> nodes = DosNodes(contour.GetLine(i));
        for (size_t k = 0; k + 1 < nodes.size(); ++k)
            points.emplace_back(nodes[k], k == 0 ? kDosFirstPoint : kDosNextPoint);
        if (!nodes.empty() && lastNode != nullptr)
            *lastNode = nodes.back();
    }
    return points;
}

template <class T>
std::vector<const T*> DosElementsOfKind(const CICDetal& piece, const CRuntimeClass* kind)
{
    std::vector<const T*> out;
    for (int i = 0; i < piece.GetObjectCount(); ++i) {
        const CICDetalObject* element = piece.GetObjectAt(i);
        if (element->HasKind(kind))
            if (const auto* typed = dynamic_cast<const T*>(element))
                out.push_back(typed);
    }
    return out;
}

const CICGeomPoint& DosPointOr(const CICGeomPoint* p)
{
    static const CICGeomPoint origin;
    return p != nullptr ? *p : origin;
}

// The lines inside a piece: per line its point count and kind, and the
// points with their flags.
struct DosInnerLines
{
    std::vector<std::pair<int, int>> descriptors;
    std::vector<std::pair<CICGeomPoint, int>> points;
    int countedPoints = 0;   // of every descriptor but the mark crosses

    void Add(int count, int kind, bool counted = true)
    {
        descriptors.emplace_back(count, kind);
        if (counted)
            countedPoints += count;
    }
    // Start, then end: the model reader builds the line from its first
    // point to its second, as it does for files from elsewhere.
    void TwoPoints(const CICDetalVector* vector, int kind)
    {
        Add(2, kind);
        points.emplace_back(DosPointOr(vector->GetStart()), kDosFirstPoint);
        points.emplace_back(DosPointOr(vector->GetEnd()), kDosFirstPoint);
    }
};

DosInnerLines DosCollectInnerLines(const CICDetal& piece)
{
    DosInnerLines lines;
    for (const auto* mark : DosElementsOfKind<CICDetalContour>(piece, KV_RUNTIME_CLASS(CICDetalKindMark))) {
        if (mark->GetLineCount() == 0)
            continue;
        CICGeomPoint last;
        std::vector<std::pair<CICGeomPoint, int>> chain = DosChainPoints(*mark, &last);
        chain.emplace_back(last, kDosFirstPoint);
        lines.Add(int(chain.size()), 0);
        lines.points.insert(lines.points.end(), chain.begin(), chain.end());
    }
    if (const CICDetalContour* border = piece.GetBorder()) {
        for (int i = 0; i < border->GetNotchPointCount(); ++i) {
            lines.Add(1, 10);
            lines.points.emplace_back(DosPointOr(border->GetNotchPoint(i)), kDosFirstPoint);
        }
        for (int i = 0; i < border->GetObliqueNotchCount(); ++i) {
            lines.Add(2, 10);
            lines.points.emplace_back(DosPointOr(border->GetObliqueNotchPoint(i)), kDosFirstPoint);
            lines.points.emplace_back(DosPointOr(border->GetObliqueNotchEnd(i)), kDosFirstPoint);
        }
    }
    for (const auto* v : DosElementsOfKind<CICDetalVector>(piece, KV_RUNTIME_CLASS(CICDetalKindInscription)))
        lines.TwoPoints(v, v->GetKind()->GetFlag() ? 7 : 8);
    for (const auto* v : DosElementsOfKind<CICDetalVector>(piece, KV_RUNTIME_CLASS(CICDetalKindAnnotation)))
        lines.TwoPoints(v, 4);
    for (const auto* v : DosElementsOfKind<CICDetalVector>(piece, KV_RUNTIME_CLASS(CICDetalKindMatching)))
        lines.TwoPoints(v, static_cast<const CICDetalKindMatching*>(v->GetKind())->m_nNumber);
    for (const auto* p : DosElementsOfKind<CICDetalPoint>(piece, KV_RUNTIME_CLASS(CICDetalKindMarkCross))) {
        lines.Add(1, 5, false);
        lines.points.emplace_back(DosPointOr(p->GetPoint()), kDosFirstPoint);
    }
    return lines;
}

// The number of base line points of a piece: 2, 4 with a second base line,
// 6 with a third.
int DosBaseLinePoints(const CICDetal& piece)
{
    const int lines = piece.CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine));
    return lines >= 3 ? 6 : lines == 2 ? 4 : 2;
}

int DosDegrees(double radians)
{
    return int(std::lround(radians * 180.0 / kGeomPi));
}

// The geometry of one piece in one trio.
void DosWriteTrioBlock(DosWriter& out, const CICDetal& piece, int baseLinePoints, const QString& where)
{
    const CICDetalContour* border = piece.GetBorder();
    const auto* fixed = dynamic_cast<const CICDetalPoint*>(
        piece.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindFixedPoint), 0));
    CICGeomPoint reference;
    if (fixed != nullptr && fixed->GetPoint() != nullptr)
        reference = *fixed->GetPoint();
    else if (border != nullptr && border->GetLineCount() > 0)
        border->GetLine(0)->GetStartPoint(&reference);
    out.Point(reference);

    for (int i = 0; i < baseLinePoints / 2; ++i) {
        const auto* line = dynamic_cast<const CICDetalVector*>(
            piece.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), i));
        // Start first, or the grain line comes back turned round.
        out.Point(DosPointOr(line != nullptr ? line->GetStart() : nullptr));
        out.Point(DosPointOr(line != nullptr ? line->GetEnd() : nullptr));
    }

    std::vector<std::pair<CICGeomPoint, int>> outline;
    if (border != nullptr && border->GetLineCount() > 0) {
        outline = DosChainPoints(*border, nullptr);
        std::vector<CICGeomPoint> first = DosNodes(border->GetLine(0));
        outline.emplace_back(first.empty() ? reference : first.front(), kDosFirstPoint);
    }
    if (int(outline.size()) > kDosMaxBorderPoints)
        throw DosRefusal {where + kv::FormatStr(IDS_DOS_TOO_MANY_BORDER_POINTS, int(outline.size()))};
    const std::vector<const CICDetalPoint*> crosses =
        DosElementsOfKind<CICDetalPoint>(piece, KV_RUNTIME_CLASS(CICDetalKindCross));
    if (int(crosses.size()) > kDosMaxCrosses)
        throw DosRefusal {where + kv::FormatStr(IDS_DOS_TOO_MANY_CROSSES, int(crosses.size()))};
    const DosInnerLines inner = DosCollectInnerLines(piece);
    if (int(inner.descriptors.size()) > kDosMaxLines)
        throw DosRefusal {where + kv::FormatStr(IDS_DOS_TOO_MANY_LINES, int(inner.descriptors.size()))};
    if (inner.countedPoints > kDosMaxLinePoints)
        throw DosRefusal {where + kv::FormatStr(IDS_DOS_TOO_MANY_LINE_POINTS, inner.countedPoints)};

    out.Word(int(outline.size()));
    for (const auto& [p, flag] : outline)
        out.Point(p, flag);
    out.Word(int(crosses.size()));
    for (const CICDetalPoint* cross : crosses)
        out.Point(DosPointOr(cross->GetPoint()), kDosFirstPoint);
    out.Word(int(inner.descriptors.size()));
    for (const auto& [count, kind] : inner.descriptors) {
        out.Word(count);
        out.Word(kind);
    }
    for (const auto& [p, flag] : inner.points)
        out.Point(p, flag);
}

const CICDetalModel* DosPieceAt(const CICModelTrio& trio, int index)
{
    const CICDetalModel* piece = CICDetalModelPieces::Piece(trio.GetDetal(index));
    if (piece == nullptr)
        throw CInvalidArgException();
    return piece;
}

} // namespace

bool CICModel::ExportDosModel(const QString& path, const QString& title, const QString& historyFolder,
                              const CICModelLadderon& set, const QString& user) const
{
    if (m_arTrios.empty())
        throw CInvalidArgException();
    const CICModelTrio& first = *m_arTrios.front();
    const QString local = kv::LocalPath(path);
    try {
        // The pieces that are cut: those of the first trio with copies.
        std::vector<int> pieces;
        for (int i = 0; i < first.GetDetalCount(); ++i) {
            const CICDetalInfo& info = DosPieceAt(first, i)->GetInfo();
            if (info.m_nMainCount > 0 || info.m_nMirroredCount > 0)
                pieces.push_back(i);
        }
        if (pieces.empty())
            throw DosRefusal {kv::LoadStr(IDS_DOS_NO_PIECES)};
        if (int(pieces.size()) > kDosMaxPieces)
            throw DosRefusal {kv::FormatStr(IDS_DOS_TOO_MANY_PIECES, path, int(pieces.size()))};
        {
            QSaveFile probe(local);
            if (!probe.open(QIODevice::WriteOnly))
                throw DosRefusal {kv::FormatStr(IDS_DOS_CANNOT_WRITE, path)};
            probe.cancelWriting();
        }

        DosWriter out;
        out.Raw(QByteArrayLiteral("MODVERSION20010401"));
        out.Word(1);
        out.Text(user, 16, true);
        for (int k = 0; k < 3; ++k)
            out.Value(m_BaseTrio.GetValue(k));

        // The grid of sizes and heights: the running number of the trio of
        // each cell, in model order; trios outside the grid are left out.
        std::vector<const CICModelTrio*> numbered;
        const CICLadderon& grading = set.GetLadderon();
        if (m_bIndividual) {
            out.Word(1);
            out.Value(m_BaseTrio.GetValue(0));
            out.Word(1);
            out.Value(m_BaseTrio.GetValue(1));
            out.Word(1);
            numbered.push_back(&first);
        } else {
            const int sizes = grading.GetSizeCount();
            const int heights = grading.GetHeightCount();
            if (sizes > kDosMaxSizes)
                throw DosRefusal {kv::FormatStr(IDS_DOS_TOO_MANY_SIZES, path, sizes)};
            if (heights > kDosMaxHeights)
                throw DosRefusal {kv::FormatStr(IDS_DOS_TOO_MANY_HEIGHTS, path, heights)};
            out.Word(sizes);
            for (int s = 0; s < sizes; ++s)
                out.Value(grading.GetParam1Value(s));
            out.Word(heights);
            for (int h = 0; h < heights; ++h)
                out.Value(grading.GetParam2Value(h));
            std::vector<int> grid(size_t(sizes) * size_t(heights), 0);
            for (const auto& trio : m_arTrios) {
                for (int h = 0; h < heights; ++h)
                    for (int s = 0; s < sizes; ++s)
                        if (trio->m_TrioDef.GetValue(0) == grading.GetParam1Value(s)
                            && trio->m_TrioDef.GetValue(1) == grading.GetParam2Value(h)) {
                            numbered.push_back(trio.get());
                            grid[size_t(h) * size_t(sizes) + size_t(s)] = int(numbered.size());
                            h = heights;
                            break;
                        }
            }
            for (int cell : grid)
                out.Word(cell);
        }
        if (int(numbered.size()) > kDosMaxForms)
            throw DosRefusal {kv::FormatStr(IDS_DOS_TOO_MANY_FORMS, path, int(numbered.size()))};
        out.Word(int(numbered.size()));
        out.Word(int(pieces.size()));
        out.Text(title, 30);

        for (int index : pieces) {
            const CICDetalModel& piece = *DosPieceAt(first, index);
            const CICDetalInfo& info = piece.GetInfo();
            out.Text(info.m_strClass, 6);
            out.Word(info.m_nMainCount);
            out.Word(info.m_nMirroredCount);
            out.Word(38);
            out.Text(piece.GetName(), 38);
            out.Word(DosDegrees(piece.GetGrainAngleOf(1)));
            out.Word(DosDegrees(piece.GetGrainAngleOf(2)));
            out.Word(info.m_dDeviation < 0.0 ? 0 : -std::llround(info.m_dDeviation * 10000.0));
            for (double value : {info.m_dWarp, info.m_dWeft, info.m_dMirroredWarp, info.m_dMirroredWeft,
                                 info.m_dAlignment})
                out.Word(std::llround(value * 100.0));
            const int baseLinePoints = DosBaseLinePoints(piece);
            out.Word(baseLinePoints);
            out.Zeros(64);
            const auto texts = DosElementsOfKind<CICDetalObject>(piece, KV_RUNTIME_CLASS(CICDetalKindInscription));
            const int count = std::min<int>(int(texts.size()), 16);
            out.Word(32);
            out.Word(count);
            for (int k = 0; k < count; ++k)
                out.Text(static_cast<const CICDetalKindInscription*>(texts[size_t(k)]->GetKind())->GetText(), 32);
            for (const CICModelTrio* trio : numbered) {
                const CICModelTrioDef& def = trio->m_TrioDef;
                const QString where = kv::FormatStr(IDS_DOS_PIECE_OF_TRIO, path, piece.GetName(), def.GetValue(0),
                                                    def.GetValue(1), def.GetValue(2));
                DosWriteTrioBlock(out, *DosPieceAt(*trio, index), baseLinePoints, where);
            }
        }
        out.Word(0);

        if (!kv::WriteFileAtomically(local, [&](QIODevice& device) { device.write(out.Bytes()); }))
            throw DosRefusal {kv::FormatStr(IDS_DOS_CANNOT_WRITE, path)};
    } catch (const DosRefusal& refusal) {
        kv::MessageBox(refusal.text, kv::MsgOk | kv::MsgIconError);
        kv::MessageBox(kv::FormatStr(IDS_DOS_NOT_MADE, path), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    kv::MessageBox(kv::FormatStr(IDS_DOS_SAVED, path), kv::MsgOk | kv::MsgIconInformation);
    // The marker module reads the last model's title from its history file;
    // with no history folder set it lies at the root of the drive, which
    // always exists there and is made here when it does not yet.
    const QString history = kv::LocalPath(historyFolder + QStringLiteral("\\model.hst"));
    if (historyFolder.isEmpty())
        kv::MakeFolder(QFileInfo(history).path());
    if (QFileInfo(QFileInfo(history).path()).isDir())
        kv::WriteFileAtomically(history, [&](QIODevice& device) { device.write(kv::ToCp1251(title) + "\r\n"); });
    return true;
}
