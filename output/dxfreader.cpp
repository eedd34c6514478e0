/*
 * Reads a DXF file into blocks of entities and turns them into one block per piece and size. Read
 * collects the blocks, the loose entity section and the rule table beside the file;
 * PrepareModelSizes then joins polylines, splits the loose entities into pieces, grades the pieces
 * and lists their sizes, and UnifyPieceAttributes evens out the pieces of one name. Grading pairs
 * a copy with its sample by entity index, so a copy must keep the sample's entity order. Moved
 * flags on points, texts, line ends and vertices keep two grade labels from shifting the same item
 * twice.
 */
#include "output/dxfreader.h"

#include "geometry/exception.h"
#include "output/gradeshift.h"
#include "output/textlinereader.h"
#include "operators/opimports.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

KV_IMPLEMENT_DYNAMIC(CICDxfBlock, CObject)
KV_IMPLEMENT_DYNAMIC(CICDxf, CObject)

namespace {

constexpr int kMaxDxfLine = 999;
// A notch line starts on the cut line within this distance (file units).
constexpr double kNotchLineOnOutline = 1.0;

// Holds a reference only, so the text reader has to outlive it; CICDxf::Read declares the reader
// first for that reason.
class CICDxfFileLines : public CICDxfLineSource
{
public:
    explicit CICDxfFileLines(CICTextLineReader& reader) : m_reader(reader) {}
    bool NextLine(QByteArray& line) override { return m_reader.Next(line); }

private:
    CICTextLineReader& m_reader;
};

// The rest of a text after a keyword of the given length.
QString RestAfter(const QString& text, int length)
{
    // For "SIZE: 42" and a length of 5 this gives "42"; a text with nothing after the keyword
    // gives an empty string.
    return text.mid(length).trimmed();
}

// Goes through the parser of the DXF values, so numbers within texts follow the same rules as
// group code values.
int32_t DecimalInt(const QString& text)
{
    return CICDxfLineSource::Integer(text.toLatin1());
}

// The size the pieces name ("SIZE:" in their blocks or among the entities)
// when they all name one; empty when they name none or several.
QString OneSizeOfPieces(const std::vector<std::unique_ptr<CICDxfBlock>>& blocks, const CICDxfBlock& section)
{
    QStringList sizes;
    for (const auto& block : blocks)
        if (!block->m_strSize.isEmpty() && !sizes.contains(block->m_strSize))
            sizes.append(block->m_strSize);
    // The loose entities are not yet split into pieces when this runs, so their sizes are read
    // straight from the texts.
    for (const auto& entity : section.m_arEntities) {
        const auto* text = dynamic_cast<const CICDxfEntityText*>(entity.get());
        if (text && text->m_strText.startsWith(QLatin1String("SIZE:"), Qt::CaseInsensitive)) {
            const QString size = RestAfter(text->m_strText, 5);
            if (!size.isEmpty() && !sizes.contains(size))
                sizes.append(size);
        }
    }
    // Pieces without a size do not count against the others: "42", none and "42" give "42", while
    // "42" and "44" give an empty string.
    return sizes.size() == 1 ? sizes.front() : QString();
}

// Compares beginnings because the line still carries its end of line. "POLYLINE" does not begin
// with "LINE", so the order of the tests is free. A null result makes the block skip the entity.
std::unique_ptr<CICDxfEntity> NewEntity(const QByteArray& line)
{
    if (line.startsWith("POINT"))
        return std::make_unique<CICDxfEntityPoint>();
    if (line.startsWith("TEXT"))
        return std::make_unique<CICDxfEntityText>();
    if (line.startsWith("LINE"))
        return std::make_unique<CICDxfEntitySegment>();
    if (line.startsWith("POLYLINE"))
        return std::make_unique<CICDxfEntityPolyline>();
    return nullptr;
}

} // namespace

// ---- block

bool CICDxfBlock::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    // The caller's extend applies up to the first entity that has geometry; later ones widen what
    // that one wrote. Entities without geometry write nothing and are not counted.
    bool any = false;
    for (const auto& entity : m_arEntities)
        if (entity->GetExtent(minX, maxX, maxY, minY, any ? 1 : extend))
            any = true;
    return any;
}

// A deep copy in the same entity order, which GradeFrom needs to pair a copy with its sample.
// other must not be this block, whose own list is cleared before the copying starts.
void CICDxfBlock::CopyFrom(const CICDxfBlock* other)
{
    m_strName = other->m_strName;
    m_pOwner = other->m_pOwner;
    m_strPieceName = other->m_strPieceName;
    m_strCategory = other->m_strCategory;
    m_strSize = other->m_strSize;
    m_nQuantity1 = other->m_nQuantity1;
    m_nQuantity2 = other->m_nQuantity2;
    m_arEntities.clear();
    m_arEntities.reserve(other->m_arEntities.size());
    for (const auto& entity : other->m_arEntities) {
        // Creates an entity of the same runtime class, so that its CopyFrom finds the class it
        // expects.
        std::unique_ptr<CICDxfEntity> clone(
            static_cast<CICDxfEntity*>(entity->GetRuntimeClass()->CreateObject()));
        clone->CopyFrom(entity.get());
        // Done after the entity's CopyFrom, so the clone ends up owned by this block whatever was
        // copied.
        AddEntity(std::move(clone));
    }
}

// Takes over a non-null entity and points it back at this block, so the block must stay at its
// address while it holds entities.
void CICDxfBlock::AddEntity(std::unique_ptr<CICDxfEntity> entity)
{
    entity->m_pOwner = this;
    m_arEntities.push_back(std::move(entity));
}

// The pointers stay owned by the block and are good until their entity is removed. They come in
// entity order, on which the pairing by number in UnifyPieceAttributes depends.
std::vector<CICDxfEntityPolyline*> CICDxfBlock::Polylines() const
{
    std::vector<CICDxfEntityPolyline*> result;
    for (const auto& entity : m_arEntities)
        if (auto* polyline = dynamic_cast<CICDxfEntityPolyline*>(entity.get()))
            result.push_back(polyline);
    return result;
}

bool CICDxfBlock::Read(CICDxfLineSource& src, bool isBlock)
{
    // Empties the entity list as well, so a failed read does not leave half a block behind.
    auto fail = [this] {
        ReportDxfCorrupted();
        m_arEntities.clear();
        return false;
    };
    if (isBlock) {
        const bool header = src.ReadCodes([this](int code, const QByteArray& value) {
            if (code == 2) {
                // The name ends at the first white space: "FRONT  M" gives "FRONT", and a blank
                // value gives an empty name.
                const QStringList words = CICDxfLineSource::Text(value).split(
                    QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                m_strName = words.isEmpty() ? QString() : words.front();
            }
        });
        if (!header)
            return fail();
    }
    const char* endMarker = isBlock ? "ENDBLK" : "ENDSEC";
    QByteArray line;
    for (;;) {
        // Each pass starts on an entity name: the header, SkipEntity and an entity's Read all stop
        // after consuming the group code 0 in front of the next name.
        if (!src.NextLine(line))
            return fail();
        // Four characters are enough to tell the end: ENDB for a block, ENDS for a section.
        if (CICDxfLineSource::BeginsWith(line, endMarker, 4))
            break;
        std::unique_ptr<CICDxfEntity> entity = NewEntity(line);
        if (!entity) {
            if (!src.SkipEntity())
                return fail();
            continue;
        }
        entity->m_pOwner = this;
        if (!entity->Read(src))
            return fail();
        auto* polyline = dynamic_cast<CICDxfEntityPolyline*>(entity.get());
        // The polyline has been read to its end, so dropping it here leaves the source at the next
        // entity.
        if (polyline && polyline->m_arVertices.empty())
            continue;
        AddEntity(std::move(entity));
    }
    // The entity section can hold the texts of several pieces, so it is not parsed as one piece;
    // SplitEntitySection does that per piece.
    if (isBlock)
        ParseAttributes();
    return true;
}

void CICDxfBlock::ParseAttributes()
{
    // Resets every attribute first, so values from an earlier call do not linger. Without a "PIECE
    // NAME:" text the block's name serves; when a keyword occurs twice, the later text counts.
    m_strPieceName = m_strName;
    m_strCategory.clear();
    m_strSize.clear();
    m_nQuantity1 = m_nQuantity2 = 0;
    for (const auto& entity : m_arEntities) {
        const auto* text = dynamic_cast<const CICDxfEntityText*>(entity.get());
        if (!text)
            continue;
        const QString& t = text->m_strText;
        if (t.startsWith(QLatin1String("PIECE NAME:"), Qt::CaseInsensitive)) {
            // Spaces inside the name become underscores: "PIECE NAME: FRONT LEFT" gives
            // "FRONT_LEFT".
            m_strPieceName = RestAfter(t, 11).replace(u' ', u'_');
        } else if (t.startsWith(QLatin1String("SIZE:"), Qt::CaseInsensitive)) {
            m_strSize = RestAfter(t, 5);
        } else if (t.startsWith(QLatin1String("CATEGORY:"), Qt::CaseInsensitive)) {
            m_strCategory = RestAfter(t, 9);
        } else if (t.startsWith(QLatin1String("QUANTITY:"), Qt::CaseInsensitive)) {
            const QString rest = RestAfter(t, 9);
            const qsizetype comma = rest.indexOf(u',');
            // "QUANTITY: 1,2" gives 1 and 2, while "QUANTITY: 2" gives 2 and 0.
            if (comma > 0) {
                m_nQuantity1 = DecimalInt(rest.left(comma));
                m_nQuantity2 = DecimalInt(rest.mid(comma + 1));
            } else {
                m_nQuantity1 = DecimalInt(rest);
                m_nQuantity2 = 0;
            }
        }
    }
    // The marking waits until the whole block is read, because a point may stand before or after
    // the polyline it belongs to.
    const std::vector<CICDxfEntityPolyline*> polylines = Polylines();
    for (const auto& entity : m_arEntities) {
        const auto* point = dynamic_cast<const CICDxfEntityPoint*>(entity.get());
        if (!point || (point->m_nKind != DXF_KIND_CURVE && point->m_nKind != DXF_KIND_TURN
                       && point->m_nKind != DXF_KIND_NOTCH))
            continue;
        for (CICDxfEntityPolyline* polyline : polylines)
            polyline->MarkVertexKind(point->m_point.x, point->m_point.y, point->m_nKind);
    }
    // A pass of its own after the points, so the corners from grade labels are set on top of the
    // kinds the points gave.
    for (const auto& entity : m_arEntities) {
        const auto* text = dynamic_cast<const CICDxfEntityText*>(entity.get());
        if (!text || !text->IsGradeLabel())
            continue;
        for (CICDxfEntityPolyline* polyline : polylines)
            polyline->MarkGradeVertex(text->m_point.x, text->m_point.y);
    }
}

void CICDxfBlock::JoinPolylines()
{
    auto meets = [](const CICPolylinePoint& a, const CICPolylinePoint& b) {
        return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < 0.01;
    };
    // Removes q's entity from the block.
    auto destroy = [this](const CICDxfEntity* q) {
        for (auto it = m_arEntities.begin(); it != m_arEntities.end(); ++it)
            if (it->get() == q) {
                m_arEntities.erase(it);
                return;
            }
    };
    // Each join deletes one polyline and leaves the collected pointers out of date, so the list is
    // built anew before the next search. As the number of polylines falls with each join, the loop
    // ends.
    bool joined = true;
    while (joined) {
        joined = false;
        const std::vector<CICDxfEntityPolyline*> polylines = Polylines();
        for (CICDxfEntityPolyline* p : polylines) {
            for (CICDxfEntityPolyline* q : polylines) {
                if (q == p || q->m_nLayer != p->m_nLayer || q->m_arVertices.empty()
                    || p->m_arVertices.empty())
                    continue;
                // q begins where p ends. The shared vertex is dropped from p so that it does not
                // occur twice: A-B-C and C-D give A-B-C-D, and C keeps the kind it had in q.
                if (meets(q->m_arVertices.front(), p->m_arVertices.back())) {
                    p->m_arVertices.pop_back();
                    p->Append(*q);
                    destroy(q);
                } else if (meets(q->m_arVertices.back(), p->m_arVertices.back())) {
                    // Both polylines end at the same place, so q is added backwards and its last
                    // vertex becomes the joint.
                    p->m_arVertices.pop_back();
                    p->AppendReversed(*q);
                    destroy(q);
                } else if (meets(q->m_arVertices.back(), p->m_arVertices.front())) {
                    // q ends where p begins, so here q grows and p is deleted. Nothing may touch p
                    // afterwards; the two breaks leave both loops.
                    q->m_arVertices.pop_back();
                    q->Append(*p);
                    destroy(p);
                } else {
                    continue;
                }
                joined = true;
                break;
            }
            if (joined)
                break;
        }
    }
}

void CICDxfBlock::RemoveDuplicateLabels()
{
    std::vector<size_t> labels;
    for (size_t i = 0; i < m_arEntities.size(); ++i) {
        const auto* label = dynamic_cast<const CICDxfEntityText*>(m_arEntities[i].get());
        if (label && label->IsGradeLabel())
            labels.push_back(i);
    }
    auto text = [this](size_t i) { return static_cast<const CICDxfEntityText*>(m_arEntities[i].get()); };
    std::vector<char> removed(m_arEntities.size(), 0);
    bool any = false;
    for (size_t a = 0; a < labels.size(); ++a) {
        // A removed label no longer removes others. With labels at x = 0, 0.8 and 1.6 on one
        // height, the second goes because of the first, and the third stays, being 1.6 away from
        // it.
        if (removed[labels[a]])
            continue;
        const CICDxfEntityText* label = text(labels[a]);
        for (size_t b = a + 1; b < labels.size(); ++b) {
            // Only the places are compared, not the rule numbers: of two labels at one spot the
            // earlier entity stays.
            const CICDxfEntityText* other = text(labels[b]);
            if (!removed[labels[b]] && std::fabs(other->m_point.x - label->m_point.x) < 1
                && std::fabs(other->m_point.y - label->m_point.y) < 1) {
                removed[labels[b]] = 1;
                any = true;
            }
        }
    }
    if (!any)
        return;
    // Closes the gaps without changing the order. Up to the first removed label an entity is moved
    // onto itself, which a unique_ptr survives with its object intact.
    size_t kept = 0;
    for (size_t i = 0; i < m_arEntities.size(); ++i)
        if (!removed[i])
            m_arEntities[kept++] = std::move(m_arEntities[i]);
    m_arEntities.resize(kept);
}

// Rewrites the size texts along with the field, so that the texts of a graded copy agree with its
// m_strSize.
void CICDxfBlock::SetSize(const QString& size)
{
    m_strSize = size;
    for (const auto& entity : m_arEntities)
        if (auto* text = dynamic_cast<CICDxfEntityText*>(entity.get()))
            if (text->m_strText.contains(QLatin1String("SIZE")) || text->m_strText.contains(QLatin1String("Size")))
                text->m_strText = QStringLiteral("SIZE: ") + size;
}

namespace {

// Items by the unit cell they lie in, so that those less than 1 from a
// place in x and y are found among the nine cells around it; items far out
// (or not numbers) are looked at every time. One sorted array rather than
// a list per cell: a block is graded into every size, and the lists'
// allocations cost more than the search.
template <class T>
class GradeCellIndex
{
public:
    // Stores pointers and the cell of each item at this moment. Moving an item later does not
    // update its cell, and the items must outlive the index.
    template <class Position>
    void Build(const std::vector<T*>& items, Position position)
    {
        m_cells.clear();
        m_far.clear();
        m_cells.reserve(items.size());
        for (T* item : items) {
            const auto [x, y] = position(*item);
            qint64 cx = 0, cy = 0;
            if (Cell(x, y, &cx, &cy))
                m_cells.push_back({Key(cx, cy), item});
            else
                m_far.push_back(item);
        }
        // The order within a cell does not matter: every item visited is
        // tested and moved on its own.
        std::sort(m_cells.begin(), m_cells.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    }
    // Every item that may lie within |dx| < 1 and |dy| < 1 of (x, y), each
    // once; the caller tests the distance.
    template <class Visit>
    void Around(double x, double y, Visit visit) const
    {
        // Items that fit no cell are offered on each query, since they cannot be searched for by
        // key.
        for (T* item : m_far)
            visit(item);
        qint64 cx = 0, cy = 0;
        // A place that fits no cell cannot be narrowed down, so all the items are offered and the
        // caller's distance test sorts them out.
        if (!Cell(x, y, &cx, &cy)) {
            for (const Entry& entry : m_cells)
                visit(entry.item);
            return;
        }
        // The three cells of a row have consecutive keys unless the row
        // crosses y = 0.
        const auto before = [](const Entry& entry, quint64 key) { return entry.key < key; };
        const auto visitKeys = [&](quint64 first, quint64 last) {
            for (auto it = std::lower_bound(m_cells.begin(), m_cells.end(), first, before);
                 it != m_cells.end() && it->key <= last; ++it)
                visit(it->item);
        };
        // Two values less than 1 apart have whole parts that differ by at most 1, so the
        // neighbouring cells suffice. Around (2.3, 5.7) these are columns 1 to 3 and rows 4 to 6.
        for (qint64 i = cx - 1; i <= cx + 1; ++i) {
            // A negative cy fills the low half of the key with a large value, so -1 sorts after 0.
            // For cy = 0 or cy = -1 the three cells are therefore looked up singly; for cy = -2
            // they are -3 to -1 and form one range.
            if (cy - 1 >= 0 || cy + 1 < 0) {
                visitKeys(Key(i, cy - 1), Key(i, cy + 1));
                continue;
            }
            for (qint64 j = cy - 1; j <= cy + 1; ++j)
                visitKeys(Key(i, j), Key(i, j));
        }
    }

private:
    // Keeps cell numbers well within 32 bits, so that both halves of a key are unique. The negated
    // comparisons in Cell also turn away values that are not numbers.
    static constexpr double kLimit = 1e9;
    static bool Cell(double x, double y, qint64* cx, qint64* cy)
    {
        if (!(std::fabs(x) < kLimit) || !(std::fabs(y) < kLimit))
            return false;
        *cx = qint64(std::floor(x));
        *cy = qint64(std::floor(y));
        return true;
    }
    // cx goes into the high half and the low 32 bits of cy into the low half: Key(1, 0) is
    // 0x100000000 and Key(1, -1) is 0x1FFFFFFFF.
    static quint64 Key(qint64 cx, qint64 cy) { return (quint64(cx) << 32) ^ quint64(cy & 0xFFFFFFFF); }

    struct Entry
    {
        quint64 key;
        T* item;
    };
    std::vector<Entry> m_cells;
    std::vector<T*> m_far;
};

// One overload per item type, so that the same Build serves points, texts and vertices.
struct GradePlace
{
    std::pair<double, double> operator()(const CICDxfEntityPoint& p) const { return {p.m_point.x, p.m_point.y}; }
    std::pair<double, double> operator()(const CICDxfEntityText& t) const { return {t.m_point.x, t.m_point.y}; }
    std::pair<double, double> operator()(const CICPolylinePoint& v) const { return {v.x, v.y}; }
};

// The entities of a block by kind, found once per grading, with the
// places of the points that grade labels move.
struct BlockParts
{
    // Collects raw pointers into the block, down to single vertices. While this object is in use,
    // no entity or vertex may be added or removed, or the pointers go stale.
    explicit BlockParts(const CICDxfBlock& block)
    {
        for (size_t e = 0; e < block.m_arEntities.size(); ++e) {
            CICDxfEntity* entity = block.m_arEntities[e].get();
            if (auto* text = dynamic_cast<CICDxfEntityText*>(entity)) {
                texts.push_back(text);
            } else if (auto* point = dynamic_cast<CICDxfEntityPoint*>(entity)) {
                points.push_back(point);
            } else if (auto* segment = dynamic_cast<CICDxfEntitySegment*>(entity)) {
                segments.push_back(segment);
            } else if (auto* polyline = dynamic_cast<CICDxfEntityPolyline*>(entity)) {
                polylines.push_back(polyline);
                // Remembers where the polyline stands in the block, because the source's
                // counterpart is found by that index.
                polylineAt.push_back(e);
                for (CICPolylinePoint& v : polyline->m_arVertices)
                    vertices.push_back(&v);
            }
        }
        textCells.Build(texts, GradePlace());
        pointCells.Build(points, GradePlace());
        vertexCells.Build(vertices, GradePlace());
    }
    std::vector<CICDxfEntityText*> texts;
    std::vector<CICDxfEntityPoint*> points;
    std::vector<CICDxfEntitySegment*> segments;
    std::vector<CICDxfEntityPolyline*> polylines;
    std::vector<size_t> polylineAt;   // entity index of each polyline
    std::vector<CICPolylinePoint*> vertices;
    // By their places before grading: an item moves once, so one not yet
    // moved is still where it was indexed.
    GradeCellIndex<CICDxfEntityText> textCells;
    GradeCellIndex<CICDxfEntityPoint> pointCells;
    GradeCellIndex<CICPolylinePoint> vertexCells;
};

// The points of a block that a grade label moves, each once.
void MoveGradePoints(const BlockParts& parts, double lx, double ly, double dx, double dy)
{
    // A square test on the current place, each difference below 1. lx and ly are copies of the
    // label's place, so it does not matter that the label, being a text, moves itself in the first
    // step.
    auto near = [&](double x, double y) { return std::fabs(x - lx) < 1 && std::fabs(y - ly) < 1; };
    parts.textCells.Around(lx, ly, [&](CICDxfEntityText* text) {
        if (!text->m_bMoved && near(text->m_point.x, text->m_point.y)) {
            text->m_point.Move(dx, dy);
            text->m_bMoved = 1;
        }
    });
    parts.pointCells.Around(lx, ly, [&](CICDxfEntityPoint* point) {
        if (!point->m_bMoved && near(point->m_point.x, point->m_point.y)) {
            point->m_point.Move(dx, dy);
            point->m_bMoved = 1;
        }
    });
    // Segments are not indexed and are all tried. Each end has its own flag, so two labels can
    // move the two ends by different steps.
    for (CICDxfEntitySegment* segment : parts.segments) {
        CICGeomPoint a, b;
        segment->m_segment.GetStartPoint(&a);
        segment->m_segment.GetEndPoint(&b);
        bool changed = false;
        if (!segment->m_bStartMoved && near(a.x, a.y)) {
            a.Move(dx, dy);
            segment->m_bStartMoved = 1;
            changed = true;
        }
        if (!segment->m_bEndMoved && near(b.x, b.y)) {
            b.Move(dx, dy);
            segment->m_bEndMoved = 1;
            changed = true;
        }
        if (changed) {
            // Both ends are written back even if one moved, and the stored length is brought up to
            // date afterwards.
            segment->m_segment.SetStartPoint(a);
            segment->m_segment.SetEndPoint(b);
            segment->m_segment.RecalcLength();
        }
    }
    parts.vertexCells.Around(lx, ly, [&](CICPolylinePoint* v) {
        if (!v->m_bMoved && near(v->x, v->y)) {
            v->x += dx;
            v->y += dy;
            v->m_bMoved = 1;
        }
    });
}


// Notch lines ride on the outline: the end that lies on a border polyline
// of the source keeps its place along the same edge of the graded
// polyline, and the line turns with that edge, keeping its length. The
// grade labels move each end of a line on its own, which would bend a
// notch away from the outline.
void CarryNotchLines(const BlockParts& parts, const CICDxfBlock& block, const CICDxfBlock& source, int borderLayer,
                     int notchLayer)
{
    // The same polyline after and before grading. Equal vertex counts are required, because an
    // edge found by number in one is looked up by that number in the other.
    struct Border
    {
        const std::vector<CICPolylinePoint>* graded;
        const std::vector<CICPolylinePoint>* original;
    };
    std::vector<Border> borders;
    for (size_t k = 0; k < parts.polylines.size(); ++k) {
        const size_t e = parts.polylineAt[k];
        const auto* original = e < source.m_arEntities.size()
                                   ? dynamic_cast<const CICDxfEntityPolyline*>(source.m_arEntities[e].get())
                                   : nullptr;
        if (parts.polylines[k]->m_nLayer == borderLayer && original
            && original->m_arVertices.size() == parts.polylines[k]->m_arVertices.size())
            borders.push_back({&parts.polylines[k]->m_arVertices, &original->m_arVertices});
    }
    if (borders.empty())
        return;
    struct Foot
    {
        // along is the fraction of the edge from its first vertex, 0 to 1. border stays null until
        // an edge has been measured.
        double distance = HUGE_VAL;
        const Border* border = nullptr;
        size_t edge = 0;
        double along = 0;
    };
    auto footOf = [&](const CICGeomPoint& p) {
        Foot best;
        for (const Border& b : borders) {
            const std::vector<CICPolylinePoint>& o = *b.original;
            for (size_t j = 0; j + 1 < o.size(); ++j) {
                const double ex = o[j + 1].x - o[j].x, ey = o[j + 1].y - o[j].y, e2 = ex * ex + ey * ey;
                // The projection on the edge, held within its ends. For the edge (0,0) to (10,0)
                // and the point (4, 0.5) it gives u = 0.4 and a distance of 0.5. An edge without
                // length uses its first vertex.
                const double u = e2 > 0 ? std::clamp(((p.x - o[j].x) * ex + (p.y - o[j].y) * ey) / e2, 0.0, 1.0) : 0.0;
                const double d = std::hypot(o[j].x + u * ex - p.x, o[j].y + u * ey - p.y);
                if (d < best.distance)
                    best = {d, &b, j, u};
            }
        }
        return best;
    };
    for (size_t e = 0; e < block.m_arEntities.size() && e < source.m_arEntities.size(); ++e) {
        auto* segment = dynamic_cast<CICDxfEntitySegment*>(block.m_arEntities[e].get());
        const auto* original = dynamic_cast<const CICDxfEntitySegment*>(source.m_arEntities[e].get());
        if (!segment || !original || segment->m_nLayer != notchLayer)
            continue;
        CICGeomPoint ends[2];
        original->m_segment.GetStartPoint(&ends[0]);
        original->m_segment.GetEndPoint(&ends[1]);
        // Measured with the source's line against the source's outline, since the grade labels may
        // already have moved the copy's ends.
        const Foot feet[2] = {footOf(ends[0]), footOf(ends[1])};
        const int on = feet[1].distance < feet[0].distance ? 1 : 0;
        const Foot& foot = feet[on];
        // Lines that do not touch a border keep what the labels did to them. The starting distance
        // of infinity fails here as well, so border is set beyond this point.
        if (!(foot.distance < kNotchLineOnOutline))
            continue;
        const CICPolylinePoint &o0 = (*foot.border->original)[foot.edge], &o1 = (*foot.border->original)[foot.edge + 1];
        const CICPolylinePoint &g0 = (*foot.border->graded)[foot.edge], &g1 = (*foot.border->graded)[foot.edge + 1];
        // The turn of the edge, as a unit complex number.
        double c = 1, s = 0;
        const double ox = o1.x - o0.x, oy = o1.y - o0.y, gx = g1.x - g0.x, gy = g1.y - g0.y;
        const double lengths = std::hypot(ox, oy) * std::hypot(gx, gy);
        if (lengths > 1e-12) {
            // Dot and cross product over the lengths give the cosine and sine of the turn. An edge
            // (10, 0) graded to (0, 20) gives c = 0 and s = 1, so the notch vector (0, 5) becomes
            // (-5, 0), still 5 long. If either edge has no length, the line is shifted without
            // turning.
            c = (ox * gx + oy * gy) / lengths;
            s = (ox * gy - oy * gx) / lengths;
        }
        const double vx = ends[1 - on].x - ends[on].x, vy = ends[1 - on].y - ends[on].y;
        CICGeomPoint moved[2];
        // The foot keeps its fraction of the edge, not its distance: at 0.4 it sits 4 along an
        // edge of 10 and 8 along the same edge graded to 20.
        moved[on] = CICGeomPoint(g0.x + foot.along * gx, g0.y + foot.along * gy);
        moved[1 - on] = CICGeomPoint(moved[on].x + c * vx - s * vy, moved[on].y + s * vx + c * vy);
        // moved is indexed like ends, so start and end keep their roles whichever of them lies on
        // the outline.
        segment->m_segment.SetStartPoint(moved[0]);
        segment->m_segment.SetEndPoint(moved[1]);
        segment->m_segment.RecalcLength();
        segment->m_bStartMoved = segment->m_bEndMoved = 1;
    }
}

} // namespace

// Expects this block to be a fresh copy of source, with the same entity order and nothing moved
// yet. Labels move their points first, the vertices between follow, and notch lines come last,
// since they need the finished outline.
void CICDxfBlock::GradeFrom(int sizeIndex, const CICDxfRuleTable& table, const CICDxfBlock& source)
{
    BlockParts parts(*this);
    // Grade labels: their points move by the rule's step for the size. A
    // label is itself a text that an earlier label may have moved.
    for (const CICDxfEntityText* label : parts.texts) {
        if (!label->IsGradeLabel())
            continue;
        // "#12" looks up rule 12. A label whose rule is not in the table moves nothing.
        const CICDxfRule* rule = table.FindRule(DecimalInt(label->m_strText.mid(1)));
        if (!rule)
            continue;
        // A rule stores a pair dx, dy for each size: size index 2 uses entries 4 and 5.
        const size_t at = 2 * size_t(sizeIndex);
        // A rule too short for this size stops the grading. The exception leaves GradeBlocks,
        // which drops the unfinished copy and keeps those already inserted.
        if (sizeIndex < 0 || at + 1 >= rule->m_arDeltas.size())
            throw CInvalidArgException();
        MoveGradePoints(parts, label->m_point.x, label->m_point.y, rule->m_arDeltas[at], rule->m_arDeltas[at + 1]);
    }

    // Vertices between grade points follow the two moved vertices around
    // them, and so do the points on them not yet moved.
    const GradeCellIndex<CICDxfEntityPoint>& points = parts.pointCells;
    std::vector<int> nextMoved;
    for (size_t k = 0; k < parts.polylines.size(); ++k) {
        const size_t e = parts.polylineAt[k];
        // The positions in polylineAt rise, so once one lies past the end of source the later ones
        // do too.
        if (e >= source.m_arEntities.size())
            break;
        CICDxfEntityPolyline* polyline = parts.polylines[k];
        const auto* original = dynamic_cast<const CICDxfEntityPolyline*>(source.m_arEntities[e].get());
        if (!original || polyline->m_arVertices.size() < 3
            || original->m_arVertices.size() != polyline->m_arVertices.size())
            continue;
        std::vector<CICPolylinePoint>& v = polyline->m_arVertices;
        const std::vector<CICPolylinePoint>& o = original->m_arVertices;
        const int n = int(v.size());
        // The nearest moved vertex at or after each index (-1: none).
        nextMoved.assign(size_t(n), -1);
        // Walking backwards fills the table in one pass. With five vertices, of which 0 and 3
        // moved, it holds 0, 3, 3, 3, -1.
        for (int h = n - 1, next = -1; h >= 0; --h) {
            if (v[size_t(h)].m_bMoved)
                next = h;
            nextMoved[size_t(h)] = next;
        }
        int before = v[0].m_bMoved ? 0 : -1;
        // The first and last vertex move only by a label; the loop treats those in between.
        for (int h = 1; h + 1 < n; ++h) {
            CICPolylinePoint& p = v[size_t(h)];
            if (p.m_bMoved) {
                before = h;
                continue;
            }
            const int after = nextMoved[size_t(h)];
            // With a moved vertex on one side only there is nothing to interpolate between, and
            // the vertex stays.
            if (before < 0 || after < 0)
                continue;
            const CICPolylinePoint& a = o[size_t(before)];
            const CICPolylinePoint& b = o[size_t(after)];
            // The neighbours go in at their original places with their shifts, while p has not
            // moved and is its own original. The result is used as the new place of p, not as a
            // shift.
            const CICGradeVector moved = GradeShiftBetween(
                {p.x, p.y}, {a.x, a.y}, {b.x, b.y}, {v[size_t(before)].x - a.x, v[size_t(before)].y - a.y},
                {v[size_t(after)].x - b.x, v[size_t(after)].y - b.y});
            const double px = p.x, py = p.y;
            // Points at the vertex are set onto its new place instead of being shifted, so a small
            // offset disappears. The search uses the old place because the index was built from
            // it.
            points.Around(px, py, [&](CICDxfEntityPoint* point) {
                if (!point->m_bMoved && std::fabs(point->m_point.x - px) < 1 && std::fabs(point->m_point.y - py) < 1) {
                    point->m_point.x = moved.x;
                    point->m_point.y = moved.y;
                    point->m_bMoved = 1;
                }
            });
            // m_bMoved is left unset here, so before and after keep naming vertices moved by
            // labels, not interpolated ones.
            p.x = moved.x;
            p.y = moved.y;
        }
    }

    // Runs last and replaces what the labels did to notch lines on the border. The layer numbers
    // come from the owner; a block without one skips this step.
    if (m_pOwner != nullptr)
        CarryNotchLines(parts, *this, source, m_pOwner->m_arLayers[CICDxf::LAYER_BORDER],
                        m_pOwner->m_arLayers[CICDxf::LAYER_NOTCH]);
}

// ---- reader

bool CICDxf::ReadBody(CICDxfLineSource& src, std::vector<std::unique_ptr<CICDxfBlock>>& blocks,
                      CICDxfBlock& section)
{
    QByteArray line;
    // Passes over whatever stands before the blocks section; a file without one ends here as a
    // failure.
    do {
        if (!src.NextLine(line))
            return false;
    } while (!line.startsWith("BLOCKS"));
    if (!src.NextLine(line))
        return false;
    for (;;) {
        if (!src.NextLine(line))
            return false;
        // Lines that begin with neither word are passed over one at a time, including the group
        // codes left after an ENDBLK.
        if (CICDxfLineSource::BeginsWith(line, "BLOCK", 4)) {
            auto block = std::make_unique<CICDxfBlock>();
            block->m_pOwner = this;
            if (!block->Read(src, true))
                return false;
            blocks.push_back(std::move(block));
        } else if (CICDxfLineSource::BeginsWith(line, "ENDSEC", 4)) {
            break;
        }
    }
    // 0, SECTION, 2, ENTITIES, 0
    for (int i = 0; i < 5; ++i)
        src.NextLine(line);
    return section.Read(src, false);
}

// Fails in two ways that callers must tell apart: a file that cannot be opened throws, while a
// corrupt one is reported and returns 0.
int CICDxf::Read(const QString& path)
{
    QString name = path;
    name.remove(u'"');
    CICTextLineReader reader(kMaxDxfLine);
    if (!reader.Open(name))
        throw CICException(IDS_DXF_CANNOT_OPEN, name);
    CICDxfFileLines src(reader);
    // Read aside, so that a corrupt file leaves the reader as it was.
    std::vector<std::unique_ptr<CICDxfBlock>> blocks;
    CICDxfBlock section;
    section.m_pOwner = this;
    if (!ReadBody(src, blocks, section)) {
        ReportDxfCorrupted();
        return 0;
    }
    // From here on the reading has succeeded and the previous contents may be replaced.
    m_arBlocks = std::move(blocks);
    m_entities.m_arEntities.clear();
    // The entities still point at the local section as their owner, so they are added one by one
    // to be given m_entities instead.
    for (auto& entity : section.m_arEntities)
        m_entities.AddEntity(std::move(entity));
    m_arAnnotations.clear();
    m_strSampleSize.clear();
    for (const auto& entity : m_entities.m_arEntities) {
        const auto* text = dynamic_cast<const CICDxfEntityText*>(entity.get());
        if (!text)
            continue;
        m_arAnnotations.append(text->m_strText);
        if (text->m_strText.startsWith(QLatin1String("SAMPLE SIZE:"), Qt::CaseInsensitive))
            m_strSampleSize = RestAfter(text->m_strText, 12);
    }
    // Files that name no sample size: pieces of one size are of the sample
    // size, so that a rule table for it grades them.
    if (m_strSampleSize.isEmpty())
        m_strSampleSize = OneSizeOfPieces(m_arBlocks, m_entities);
    // Cleared first, so that rules of an earlier file do not stay. The result of Read is not
    // tested: a table that names no sizes makes GradeBlocks do nothing.
    m_ruleTable.Clear();
    m_ruleTable.Read(CICDxfRuleTable::PathBeside(name));
    return 1;
}

void CICDxf::SplitEntitySection()
{
    std::vector<std::unique_ptr<CICDxfEntity>> kept;
    CICDxfBlock* current = nullptr;
    // These pieces have no block header, so after parsing the block takes its name from the piece.
    auto finish = [](CICDxfBlock* block) {
        if (block) {
            block->ParseAttributes();
            block->m_strName = block->m_strPieceName;
        }
    };
    for (auto& entity : m_entities.m_arEntities) {
        const auto* text = dynamic_cast<const CICDxfEntityText*>(entity.get());
        // The name text opens a new piece and belongs to it. Entities ahead of the first such text
        // belong to no piece and stay in the section.
        if (text && text->m_strText.startsWith(QLatin1String("PIECE NAME:"), Qt::CaseInsensitive)) {
            finish(current);
            m_arBlocks.push_back(std::make_unique<CICDxfBlock>());
            current = m_arBlocks.back().get();
            current->m_pOwner = this;
        }
        if (current)
            current->AddEntity(std::move(entity));
        else
            kept.push_back(std::move(entity));
    }
    // No further name text follows the last piece, so it is finished here; without any piece the
    // pointer is null and nothing happens.
    finish(current);
    // The old list holds empty pointers where entities were moved out, so it is replaced as a
    // whole.
    m_entities.m_arEntities = std::move(kept);
}

void CICDxf::PreparePieces()
{
    // Blocks without entities (a drawing's model and paper space) hold no piece.
    m_arBlocks.erase(std::remove_if(m_arBlocks.begin(), m_arBlocks.end(),
                                    [](const auto& block) { return block->m_arEntities.empty(); }),
                     m_arBlocks.end());
    for (auto& block : m_arBlocks)
        block->JoinPolylines();
    SplitEntitySection();
    for (auto& block : m_arBlocks)
        block->RemoveDuplicateLabels();
    // A name repeated within one size becomes NAME_2, NAME_3, ...
    QHash<QString, int> seen;
    for (auto& block : m_arBlocks) {
        // The zero character separates name and size in the key; without it, "A1" of size "2" and
        // "A" of size "12" would count as the same piece.
        const int n = ++seen[block->m_strPieceName + QChar(0) + block->m_strSize];
        // Three pieces FRONT of size 42 become FRONT, FRONT_2 and FRONT_3 in block order.
        // UnifyPieceAttributes groups by these names, so the three stay apart there.
        if (n > 1)
            block->m_strPieceName += QStringLiteral("_%1").arg(n);
    }
}

// Grading comes after the preparation, so the copies inherit joined polylines and final names, and
// the size list comes last to include the graded sizes. To be called once after Read: with a rule
// table, a second call would take the graded copies as samples.
void CICDxf::PrepareModelSizes()
{
    PreparePieces();
    GradeBlocks();
    FillSizeSignSet();
}

void CICDxf::GradeBlocks()
{
    const QStringList& sizes = m_ruleTable.m_arSizes;
    if (sizes.isEmpty())
        return;
    // The steps of the table are relative to its own sample size, so with another one nothing is
    // graded and the blocks stay as read.
    if (m_ruleTable.m_strSampleSize != m_strSampleSize) {
        kv::MessageBox(kv::FormatStr(IDS_DXF_SAMPLE_SIZES_DIFFER, m_ruleTable.m_strSampleSize, m_strSampleSize),
                       kv::MsgOk);
        return;
    }
    // The samples are noted first, because the loop inserts into m_arBlocks. An insertion moves
    // the owning pointers, not the blocks, so these addresses stay good.
    std::vector<CICDxfBlock*> samples;
    for (const auto& block : m_arBlocks)
        samples.push_back(block.get());
    // k is the place of the current size in the finished list. With sizes 40, 42, 44, sample size
    // 42 and pieces A and B, A40 goes in at 0, A stays at 1, A44 goes in at 2 and B's sizes follow
    // from 3.
    size_t k = 0;
    for (CICDxfBlock* sample : samples) {
        for (int l = 0; l < sizes.size(); ++l, ++k) {
            if (sizes[l] == m_strSampleSize)
                continue;
            auto graded = std::make_unique<CICDxfBlock>();
            graded->CopyFrom(sample);
            graded->SetSize(sizes[l]);
            // Graded from the untouched sample for each size, so the steps do not add up from one
            // size to the next.
            graded->GradeFrom(l, m_ruleTable, *sample);
            if (k < m_arBlocks.size())
                m_arBlocks.insert(m_arBlocks.begin() + qsizetype(k), std::move(graded));
            else
                m_arBlocks.push_back(std::move(graded));
        }
    }
}

// Sizes in the order they first occur in the blocks. Pieces without a size contribute an empty
// string as a size of its own.
void CICDxf::GetSizeList(QStringList& list) const
{
    list.clear();
    QSet<QString> seen;
    for (const auto& block : m_arBlocks)
        if (!seen.contains(block->m_strSize)) {
            seen.insert(block->m_strSize);
            list.append(block->m_strSize);
        }
}

void CICDxf::FillSizeSignSet()
{
    CICLadderon& grading = m_sizeSigns.GetLadderon();
    grading.SetSizeName(QStringLiteral("Size"));
    grading.SetHeightName(QString());
    grading.SetFullnessName(QString());
    QStringList sizes;
    GetSizeList(sizes);
    grading.SetSizeCount(int(sizes.size()));
    // The file knows sizes alone, so height and fullness each get the single value "0".
    grading.SetHeightCount(1);
    grading.SetFullnessCount(1);
    for (int i = 0; i < sizes.size(); ++i)
        grading.SetParam1Value(i, sizes[i]);
    grading.SetParam2Value(0, QStringLiteral("0"));
    grading.SetParam3Value(0, QStringLiteral("0"));
    // A sample size that no block has is found at -1 and falls back to the first size.
    const int base = std::max<int>(0, int(sizes.indexOf(m_strSampleSize)));
    m_sizeSigns.SetIndex(CICModelLadderon::baseSize, base);
    m_sizeSigns.SetIndex(CICModelLadderon::minSize, 0);
    m_sizeSigns.SetIndex(CICModelLadderon::maxSize, int(sizes.size()) - 1);
    // Sets everything from baseHeight on to 0, which requires the three size indexes set above to
    // come before it in the enumeration.
    for (int i = CICModelLadderon::baseHeight; i < CICModelLadderon::numIndexes; ++i)
        m_sizeSigns.SetIndex(i, 0);
    m_arTrios.clear();
    for (const QString& size : sizes) {
        auto trio = std::make_unique<CICTrio>();
        trio->SetTrioDef(CICModelTrioDef(size, QStringLiteral("0"), QStringLiteral("0")));
        // Only trios of the sample size start out enabled; if no block has that size, none does.
        const bool sample = size == m_strSampleSize;
        trio->m_bEnabled = sample ? 1 : 0;
        trio->m_nColor = sample ? 0x0000FFu : 0xFFFFFFu;
        m_arTrios.push_back(std::move(trio));
    }
}

void CICDxf::UnifyPieceAttributes()
{
    // The blocks of each piece name in block order, and their polylines.
    QHash<QString, std::vector<size_t>> byName;
    std::vector<std::vector<CICDxfEntityPolyline*>> polylines(m_arBlocks.size());
    for (size_t i = 0; i < m_arBlocks.size(); ++i) {
        // PreparePieces made names unique within a size, so after grading a group holds one piece
        // in its sizes.
        byName[m_arBlocks[i]->m_strPieceName].push_back(i);
        polylines[i] = m_arBlocks[i]->Polylines();
    }
    // Each block with a quantity hands it on to the others of its name, in
    // block order. The first such block hands its own on to all of them, so
    // every later one hands on what it got: only the first one's counts, and
    // the vertex kinds of the first giver of each vertex count, remain. Taken
    // at once, a file of many sizes does not pair every block with every other.
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        const std::vector<size_t>& same = it.value();
        auto first = std::find_if(same.begin(), same.end(), [this](size_t i) {
            return m_arBlocks[i]->m_nQuantity1 > 0 || m_arBlocks[i]->m_nQuantity2 > 0;
        });
        // A group in which no block has a quantity above 0 is left alone, vertex kinds included.
        if (first == same.end())
            continue;
        const CICDxfBlock& giver = *m_arBlocks[*first];
        for (size_t j : same) {
            if (j == *first)
                continue;
            // Both counts and the category are taken over together, even where the receiving block
            // had its own.
            m_arBlocks[j]->m_nQuantity1 = giver.m_nQuantity1;
            m_arBlocks[j]->m_nQuantity2 = giver.m_nQuantity2;
            m_arBlocks[j]->m_strCategory = giver.m_strCategory;
        }
        // Polyline k of each vertex count: its first giver's kinds.
        std::vector<QHash<size_t, CICDxfEntityPolyline*>> givers;
        // Starts at the first block with a quantity, so blocks ahead of it receive kinds but do
        // not give any.
        for (auto g = first; g != same.end(); ++g)
            for (size_t k = 0; k < polylines[*g].size(); ++k) {
                if (givers.size() <= k)
                    givers.resize(k + 1);
                CICDxfEntityPolyline* line = polylines[*g][k];
                // The kinds are copied vertex by vertex, which makes sense between lines of equal
                // count. If the first giver's line k has 12 vertices and a later block's has 14,
                // each serves the lines of its own count.
                if (!givers[k].contains(line->m_arVertices.size()))
                    givers[k].insert(line->m_arVertices.size(), line);
            }
        for (size_t j : same)
            for (size_t k = 0; k < polylines[j].size() && k < givers.size(); ++k) {
                CICDxfEntityPolyline* line = polylines[j][k];
                CICDxfEntityPolyline* from = givers[k].value(line->m_arVertices.size(), nullptr);
                // The giver itself is among the receivers and is left out here.
                if (from != nullptr && from != line)
                    line->CopyVertexKinds(*from);
            }
    }
}

// Returns 0 for a corrupt file. An unopenable file throws from Read, and a rule without values for
// a size throws from PrepareModelSizes; neither is caught here.
int CICDxf::ReadToShow(const QString& path)
{
    if (!Read(path))
        return 0;
    PrepareModelSizes();
    UnifyPieceAttributes();
    if (!m_arAnnotations.isEmpty()) {
        QString lines;
        for (const QString& line : m_arAnnotations)
            lines += line + QLatin1Char('\n');
        kv::MessageBox(lines, kv::MsgOk);
    }
    // The warning is shown only when pieces exist, since without any there is nothing a sample
    // size could apply to.
    if (m_strSampleSize.isEmpty() && !m_arBlocks.empty())
        kv::MessageBox(kv::FormatStr(IDS_DXF_NO_SAMPLE_SIZE, QString(path).remove(u'"')), kv::MsgOk | kv::MsgIconWarning);
    return 1;
}

// Returns 1 when the table was written; on failure it tells the user itself and returns 0, so the
// caller need not show a message.
int CICDxf::WriteEmptyRuleTable(const QString& path) const
{
    if (CICDxfRuleTable::WriteMinimal(path, m_strSampleSize))
        return 1;
    kv::MessageBox(kv::Sprintf(QStringLiteral("Cannot create file %s."), path), kv::MsgOk);
    return 0;
}

QString DxfRowFile(const QString& importFolder, const QString& name)
{
    const QString path = kv::ops::ImportFileNamed(kv::LocalPath(importFolder), name);
    // An empty path means that no import file was found under this name, which is treated like a
    // file that cannot be opened.
    if (path.isEmpty())
        throw CICException(IDS_DXF_CANNOT_OPEN, name);
    return path;
}
