/*
 * Loads a DOS model file into a CICDosModel: the header values, the table that gives each height
 * and size combination its form number, and the pieces with their contours. Read picks one of two
 * layouts from the file's first bytes; in one the table comes from LoadSet, in the other it lies
 * in the file itself. ReadPieceA builds pieces with one set of contours plus increments,
 * ReadPieceB pieces with complete contours for each form. Both rely on values already stored in
 * the model, such as the form counts, so the header and table must be read before the pieces. A
 * file that is too short or has too large a count ends in DosReader::Short, which Read turns into
 * the "not a model file" exception.
 */
#include "output/dosmodel.h"
#include "output/dosreader.h"

#include "geometry/exception.h"
#include "geometry/messagefunctions.h"
#include "geometry/planarmath.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "settings/paramscommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <utility>

KV_IMPLEMENT_DYNAMIC(CICDosLek, CObject)
KV_IMPLEMENT_DYNAMIC(CICDosBaseLek, CICDosLek)
KV_IMPLEMENT_DYNAMIC(CICDosStdLek, CICDosBaseLek)
KV_IMPLEMENT_DYNAMIC(CICDosVekLek, CICDosBaseLek)
KV_IMPLEMENT_DYNAMIC(CICDosPackLek, CICDosLek)
KV_IMPLEMENT_DYNAMIC(CICDosModel, CObject)

namespace {

enum : unsigned {
    IDS_CANNOT_OPEN_FILE = 2022,
    IDS_NOT_MODEL_FILE = 2239,
    IDS_SET_NOT_FOUND = 10044,
};

// Fixed text of the reader: a second form for one combination.
const char* const kFormExists = "Форма для размера %d и роста %d уже существует.";

QString DosName(const QByteArray& field, qsizetype keep)
{
    return DosFieldText(field, keep);
}

// Each byte becomes the character of the same code, without a code page conversion; the callers
// use it for sizes, heights and other texts that are parsed as numbers.
QString DigitText(const QByteArray& field, qsizetype keep)
{
    return QString::fromLatin1(DosFieldBytes(field, keep));
}

// The number after the dash of "158-164", or -1 without a dash.
bool SplitHeight(const QString& text, int* first, int* second)
{
    const QString t = text.trimmed();
    // The search starts at the second character, so a leading minus sign is not taken for the
    // dash: "158-164" gives position 3, "-5" gives none.
    const qsizetype dash = t.indexOf(QLatin1Char('-'), 1);
    *first = DosTextToInt(t);
    // Without a dash *second keeps the caller's value; the return value tells the two cases apart.
    if (dash < 0)
        return false;
    *second = DosTextToInt(t.mid(dash + 1));
    return true;
}

void SetPointTypes(std::vector<CMPoint>& contour, int type)
{
    for (CMPoint& p : contour)
        p.type = type;
}

// The coordinates stay whole numbers, so each call rounds again and scaling by 0.5 and then by 2
// need not restore the old points.
void ScalePoints(std::vector<CMPoint>& contour, double xf, double yf)
{
    for (CMPoint& p : contour) {
        p.x = RoundToInt(p.x * xf);
        p.y = RoundToInt(p.y * yf);
    }
}

void ScaleInts(std::vector<int>& values, double f)
{
    for (int& v : values)
        v = RoundToInt(v * f);
}

// A negative value is divided by 100 as an integer and loses its sign, while others are taken as
// they are: -250 gives 2.0 and 250 gives 250.0.
double SixthCut(int stored)
{
    return stored < 0 ? double(-stored / 100) : double(stored);
}

// ---- set files ------------------------------------------------------------

// An unsigned count and that many texts of a set; the texts beyond the
// list's capacity are read past. Returns the count of the file.
template <size_t N>
int ReadSetTexts(DosReader& r, int fieldSize, int keep, std::array<QString, N>& list, int* taken)
{
    const int count = r.UWord();
    r.NeedRecords(count, fieldSize);
    *taken = std::min(count, int(N));
    // The loop runs over the count of the file, not the capacity, so that the reader stands at the
    // next block afterwards. With room for 20 texts and 25 in the file, *taken is 20 and the
    // result is 25.
    for (int i = 0; i < count; ++i) {
        QString t = DigitText(r.Bytes(fieldSize), keep);
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        if (i < int(N))
            list[size_t(i)] = t;
    }
    return count;
}

// Sizes, heights and the table of a set; counts beyond the capacities are
// read past and not kept.
void ReadSetBody(DosReader& r, CICDosModel& m, int heightField, int heightKeep, int sizeField,
                 int sizeKeep)
{
    const int heights = ReadSetTexts(r, heightField, heightKeep, m.m_arHeights, &m.m_nHeightCount);
    const int sizes = ReadSetTexts(r, sizeField, sizeKeep, m.m_arSizes, &m.m_nSizeCount);
    // Both counts can reach 65535, so their product is formed in 64 bits; the table's true extent
    // follows from the file's counts, not from the capped ones stored in the model.
    r.NeedRecords(qint64(heights) * sizes, 2);
    for (int h = 0; h < heights; ++h)
        for (int s = 0; s < sizes; ++s) {
            const int form = r.Word();
            // The table is stored height by height. Cells outside the capacity are still read,
            // because leaving them out would shift every later cell to a wrong place.
            if (h < CICDosModel::MAX_HEIGHTS && s < CICDosModel::MAX_SIZES)
                m.m_arFormTable[h][s] = form;
        }
}

// Sets m_nBaseForm to the first positive table entry at the base size and base height, going
// through the sizes first; 0 remains when there is none.
void FindBaseForm(CICDosModel& m)
{
    m.m_nBaseForm = 0;
    for (int s = 0; s < m.m_nSizeCount; ++s) {
        if (DosTextToInt(m.m_arSizes[s]) != m.m_nBaseSize)
            continue;
        for (int h = 0; h < m.m_nHeightCount; ++h) {
            int first = 0, second = 0;
            const bool two = SplitHeight(m.m_arHeights[h], &first, &second);
            // A double height fits with either of its numbers: "158-164" is accepted for a base
            // height of 158 and also of 164.
            if (first != m.m_nBaseHeight && !(two && second == m.m_nBaseHeight))
                continue;
            if (m.m_arFormTable[h][s] > 0) {
                m.m_nBaseForm = m.m_arFormTable[h][s];
                return;
            }
        }
    }
}

// Fills count list places from..to by step as decimal texts; false when
// the range does not fit.
template <size_t N>
bool FillRange(std::array<QString, N>& list, int* count, int from, int to, int step)
{
    for (QString& t : list)
        t.clear();
    *count = 0;
    // An empty range is no error: the list stays empty with a count of 0.
    if (from > to)
        return true;
    // The quotient is the index of the last value, so it must stay below N. From 88 to 104 by 4 it
    // is 4, and the five texts 88, 92, 96, 100 and 104 are made. A step of zero or less is refused
    // here, before it can divide or loop without end.
    if (step <= 0 || (qint64(to) - from) / step >= qint64(N))
        return false;
    // The counter has 64 bits, so the last addition cannot overflow when the upper limit lies near
    // the largest int.
    for (qint64 v = from; v <= to; v += step)
        list[(*count)++] = QString::number(v);
    return true;
}

// Fills sizes, heights and form table from the first source that applies: the ranges of the header
// for code "0000", a file of the set folder named by the code, or the shared "sets.dat". The code,
// base values, ranges and steps must already be in the model. Throws CICException when no source
// yields the set.
void LoadSet(CICDosModel& m, const QString& title)
{
    // For this code the form table is left alone; GetFormNumber answers 1 for every listed
    // combination instead of consulting it.
    if (m.m_strSetCode == QLatin1String("0000")) {
        if (!FillRange(m.m_arSizes, &m.m_nSizeCount, m.m_nMinSize, m.m_nMaxSize, m.m_nSizeStep)
            || !FillRange(m.m_arHeights, &m.m_nHeightCount, m.m_nMinHeight, m.m_nMaxHeight,
                          m.m_nHeightStep))
            throw CICException(IDS_NOT_MODEL_FILE, title);
        return;
    }

    // The code comes from the file: it may only name a file inside the folder.
    const QString folder = kv::LocalPath(m.m_strDosSetPath.trimmed());
    const QString code = m.m_strSetCode.trimmed();
    QString setPath;
    if (!folder.isEmpty() && QDir(folder).exists()
        && kv::IsPlainNameInside(folder, code, &setPath) && QFileInfo(setPath).isFile()) {
        QFile f(setPath);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray data = f.readAll();
            try {
                DosReader r(data);
                r.Skip(30);
                // Heights and sizes take 10 bytes each here, while a record of "sets.dat" uses 8
                // for a height and 4 for a size. A set file that is cut short is refused at once,
                // without falling back to the shared file.
                ReadSetBody(r, m, 10, 9, 10, 9);
            } catch (const DosReader::Short&) {
                throw CICException(IDS_NOT_MODEL_FILE, setPath);
            }
            FindBaseForm(m);
            return;
        }
    }

    const QString kroveta2 = kv::LocalPath(m.m_strKroveta2Path.trimmed());
    QString setsPath = kv::JoinPath(kroveta2, QStringLiteral("sets.dat"));
    QFile f;
    // Without its folder there is no shared file: a "sets.dat" that happens
    // to lie in the current folder is not it.
    const bool inFolder = !kroveta2.isEmpty() && QDir(kroveta2).exists()
        && kv::IsPlainNameInside(kroveta2, QStringLiteral("sets.dat"), &setsPath);
    f.setFileName(setsPath);
    if (!inFolder || !QFileInfo(setsPath).isFile() || !f.open(QIODevice::ReadOnly)) {
        MessageBoxFromResource(IDS_SET_NOT_FOUND, m.m_strSetCode);
        MessageBoxFromResource(IDS_SET_NOT_FOUND, setsPath);
        throw CICException(IDS_SET_NOT_FOUND, setsPath);
    }
    const QByteArray data = f.readAll();
    DosReader r(data);
    // A set cut short by the end of the file counts as the end.
    try {
        while (!r.AtEnd()) {
            const QString setCode = DosName(r.Bytes(5), 5);
            r.Skip(30);
            // A record's length is known only from the counts inside it, so each one has to be
            // read in full to reach the next. The probe takes the contents, and the model stays
            // unchanged until the code matches; the first match wins.
            CICDosModel probe;
            ReadSetBody(r, probe, 8, 7, 4, 3);
            if (setCode == m.m_strSetCode) {
                m.m_nHeightCount = probe.m_nHeightCount;
                m.m_nSizeCount = probe.m_nSizeCount;
                m.m_arHeights = probe.m_arHeights;
                m.m_arSizes = probe.m_arSizes;
                std::copy(&probe.m_arFormTable[0][0],
                          &probe.m_arFormTable[0][0] + CICDosModel::MAX_HEIGHTS * CICDosModel::MAX_SIZES,
                          &m.m_arFormTable[0][0]);
                FindBaseForm(m);
                return;
            }
        }
    } catch (const DosReader::Short&) {
    }
    MessageBoxFromResource(IDS_SET_NOT_FOUND, m.m_strSetCode);
    throw CICException(IDS_SET_NOT_FOUND, setsPath);
}

// Minimum and maximum size and height from the base values over every
// valid combination.
void WidenRanges(CICDosModel& m)
{
    // Starting from the base values keeps them inside the ranges even when no cell is valid.
    // Minimum and maximum values set earlier are overwritten.
    m.m_nMinSize = m.m_nMaxSize = m.m_nBaseSize;
    m.m_nMinHeight = m.m_nMaxHeight = m.m_nBaseHeight;
    for (int h = 0; h < m.m_nHeightCount; ++h)
        for (int s = 0; s < m.m_nSizeCount; ++s) {
            if (m.m_arFormTable[h][s] <= 0)
                continue;
            const int size = DosTextToInt(m.m_arSizes[s]);
            // Of a double height only the number before the dash counts here: "158-164" enters the
            // range as 158.
            const int height = DosTextToInt(m.m_arHeights[h]);
            m.m_nMinSize = std::min(m.m_nMinSize, size);
            m.m_nMaxSize = std::max(m.m_nMaxSize, size);
            m.m_nMinHeight = std::min(m.m_nMinHeight, height);
            m.m_nMaxHeight = std::max(m.m_nMaxHeight, height);
        }
}

// ---- pieces -----------------------------------------------------------------

bool HasVectorIncrement(int type)
{
    // Tells which outline point types have an increment pair in the file. For the others nothing
    // is stored, so reading a pair for them would put the reader out of step with all that
    // follows.
    switch (type) {
    case 0: case 2: case 4: case 6: case 8: case 10: case 12: case 14: case 16:
    case 20: case 21: case 22: case 23: case 24:
        return true;
    default:
        return false;
    }
}

// Reads a, b and a * b bytes past.
void SkipInscriptions(DosReader& r)
{
    const int a = r.Count();
    const int b = r.Count();
    // The product is formed in 64 bits, since two counts multiplied as int could overflow.
    r.Skip(qint64(a) * b);
}

// Counts, name, angles and cutting values, shared by both piece layouts;
// the second to fifth cutting values are stored times cutScale.
void ReadPieceHead(DosReader& r, CICDosLek& piece, bool tag0401, double cutScale)
{
    piece.m_nMainCount = r.Word();
    piece.m_nMirrorCount = r.Word();
    // With this tag the name is preceded by its length; otherwise it is a fixed field of 12 bytes,
    // of which 11 are kept.
    if (tag0401) {
        const int n = r.Count();
        piece.m_strName = DosName(r.Bytes(n), n);
    } else {
        piece.m_strName = DosName(r.Bytes(12), 11);
    }
    piece.m_dAngle1 = r.Word();
    piece.m_dAngle2 = r.Word();
    piece.m_dCut6 = SixthCut(r.Word());
    // ReadPieceA passes 0.01 for values stored in hundredths, so 150 becomes 1.5; ReadPieceB
    // passes 1.0 and keeps the stored number. The sixth and first values are not affected by the
    // scale.
    piece.m_dCut5 = r.Word() * cutScale;
    piece.m_dCut4 = r.Word() * cutScale;
    piece.m_dCut3 = r.Word() * cutScale;
    piece.m_dCut2 = r.Word() * cutScale;
    piece.m_nCut1 = r.Word();
}

// Reads a piece of the layout with increments. Kind 0 has four increments per point; other kinds
// get a pair per point and form in use, so m_nFormsInUseCount must be final before the call. The
// caller owns the result; until the release at the end an exception frees the piece.
CICDosLek* ReadPieceA(DosReader& r, CICDosModel& m, bool tag0401)
{
    const QString code = DosName(r.Bytes(6), 5);
    const int kind = r.Word();
    std::unique_ptr<CICDosLek> piece;
    CICDosStdLek* stdLek = nullptr;
    CICDosVekLek* vek = nullptr;
    if (kind == 0)
        piece.reset(stdLek = new CICDosStdLek);
    else
        piece.reset(vek = new CICDosVekLek(m.m_nFormsInUseCount));
    CICDosBaseLek* base = static_cast<CICDosBaseLek*>(piece.get());
    piece->m_pModel = &m;
    piece->m_strCode = code;
    ReadPieceHead(r, *piece, tag0401, 0.01);

    const int n0 = r.Count();
    const int baseLinePoints = r.Word();
    const int keptPoints = r.Word();
    const int skipFlag = r.Word();
    const int crosses = r.Word();
    const int inners = r.Count();
    // The contour of kept points has room for two, so another count is treated like a damaged file
    // before SetPoint could meet an index out of range.
    if (keptPoints < 0 || keptPoints > 2)
        throw DosReader::Short{};

    // The four words follow the point for both piece classes and must be consumed either way; only
    // a CICDosStdLek stores them.
    auto incs = [&](int contour, int p) {
        int v[4];
        for (int& x : v)
            x = r.Word();
        if (stdLek)
            for (int i = 0; i < 4; ++i)
                stdLek->m_arIncrements[contour][i][p] = v[i];
    };

    // Outline.
    r.NeedRecords(n0, 14);
    // A record is seven words, 14 bytes: type, x, y and four increments. AddContour sizes the
    // contour and its increment lists together, so it has to come before SetPoint and incs.
    base->AddContour(DOS_CONTOUR_OUTLINE, n0, 0);
    for (int p = 0; p < n0; ++p) {
        CMPoint pt;
        pt.type = r.Word();
        pt.x = r.Word();
        pt.y = r.Word();
        base->SetPoint(pt, 0, p);
        incs(0, p);
    }
    // Base lines: one, two or three.
    const int lines = 1 + (baseLinePoints > 2) + (baseLinePoints > 4);
    // Up to 2 points give one line, 3 or 4 give two and more give three; one line is read even for
    // a count of 0.
    for (int l = 0; l < lines; ++l) {
        const int c = int(base->m_arContours.size());
        base->AddContour(DOS_CONTOUR_BASELINE, 2, 0);
        for (int p = 0; p < 2; ++p) {
            // The braces guarantee that the two Word calls run from left to right, x before y;
            // with parentheses the order would be unspecified.
            CMPoint pt{2, r.Word(), r.Word()};
            base->SetPoint(pt, c, p);
        }
    }
    if (keptPoints != 0) {
        const int c = int(base->m_arContours.size());
        base->AddContour(DOS_CONTOUR_KEPT, 2, 0);
        // Both points get their type in advance, because with a single kept point the loop below
        // sets only the first.
        SetPointTypes(base->m_arContours[c], 2);
        for (int p = 0; p < keptPoints; ++p) {
            CMPoint pt{2, r.Word(), r.Word()};
            base->SetPoint(pt, c, p);
        }
    }
    if (skipFlag != 0)
        r.Skip(12);
    int crossContour = -1;
    if (crosses > 0) {
        r.NeedRecords(crosses, 14);
        crossContour = int(base->m_arContours.size());
        base->AddContour(DOS_CONTOUR_CROSSES, crosses, 0);
        for (int p = 0; p < crosses; ++p) {
            CMPoint pt{2, r.Word(), r.Word()};
            // These two bytes complete the 14 of the record: x and y take four, the increments
            // that incs reads next take eight.
            r.Skip(2);
            base->SetPoint(pt, crossContour, p);
            incs(crossContour, p);
        }
    }
    r.NeedRecords(inners, 4);
    const int firstInner = int(base->m_arContours.size());
    qint64 innerPoints = 0;
    for (int i = 0; i < inners; ++i) {
        const int count = r.Count();
        const int subKind = r.Word();
        innerPoints += count;
        // The running total is checked after each header and before AddContour allocates, so
        // absurd counts are refused before memory is taken for them.
        r.NeedRecords(innerPoints, 14);
        base->AddContour(DOS_CONTOUR_INNER, count, subKind);
    }
    for (int i = 0; i < inners; ++i) {
        const int c = firstInner + i;
        // The headers of all inner contours come first and their points follow in the same order,
        // so each length is taken back from the contour made above. Unlike in the outline, the
        // type comes after x and y.
        const int count = int(base->m_arContours[c].size());
        for (int p = 0; p < count; ++p) {
            CMPoint pt;
            pt.x = r.Word();
            pt.y = r.Word();
            pt.type = r.Word();
            base->SetPoint(pt, c, p);
            incs(c, p);
        }
    }
    if (tag0401)
        SkipInscriptions(r);
    r.Skip(2);

    // A negative kind also makes a CICDosVekLek but has no step block; its increments keep the
    // zeros they were created with.
    if (vek && kind > 0) {
        r.Skip(2);
        const int g = vek->m_nSteps;
        // The file runs through all points for one step and then the next, while the lists keep
        // the steps of one point together. With g = 3, step 1 of point 2 goes to index 2 * 3 + 1 =
        // 7.
        auto stepPair = [&](int contour, int p, int step) {
            vek->m_arIncrements[contour][0][size_t(p) * g + step] = r.Word();
            vek->m_arIncrements[contour][1][size_t(p) * g + step] = r.Word();
        };
        // Only some types have a pair here, so the size of this block is not known in advance,
        // unlike the two blocks below, which hold one for every point.
        for (int step = 0; step < g; ++step)
            for (int p = 0; p < n0; ++p)
                if (HasVectorIncrement(base->m_arContours[0][p].type))
                    stepPair(0, p, step);
        if (innerPoints > 0) {
            r.NeedRecords(innerPoints * g, 4);
            for (int step = 0; step < g; ++step)
                for (int i = 0; i < inners; ++i)
                    for (size_t p = 0; p < base->m_arContours[firstInner + i].size(); ++p)
                        stepPair(firstInner + i, int(p), step);
        }
        // The increments of the crosses come after those of the inner contours, though their
        // contour was added earlier; the saved index crossContour finds it again.
        if (crosses > 0) {
            r.NeedRecords(qint64(crosses) * g, 4);
            for (int step = 0; step < g; ++step)
                for (int p = 0; p < crosses; ++p)
                    stepPair(crossContour, p, step);
        }
    }
    return piece.release();
}

// count points of x, y and type.
std::vector<CMPoint> ReadTypedPoints(DosReader& r, int count)
{
    // Asked before the vector is allocated, so that the size of the allocation is bounded by what
    // the file can hold.
    r.NeedRecords(count, 6);
    std::vector<CMPoint> points(static_cast<size_t>(count));
    for (CMPoint& p : points) {
        p.x = r.Word();
        p.y = r.Word();
        p.type = r.Word();
    }
    return points;
}

// Reads a piece that stores finished contours for each form instead of increments. The form table
// and m_nFormCount must be filled first: the count drives the loop, and the table tells which size
// and height a form stands for. The caller owns the result.
CICDosLek* ReadPieceB(DosReader& r, CICDosModel& m, bool tag0401)
{
    auto piece = std::make_unique<CICDosPackLek>();
    piece->m_pModel = &m;
    piece->m_strCode = DosName(r.Bytes(6), 5);
    ReadPieceHead(r, *piece, tag0401, 1.0);
    const int baseLinePoints = r.Count();
    r.Skip(64);
    if (tag0401)
        SkipInscriptions(r);

    for (int g = 0; g < m.m_nFormCount; ++g) {
        auto form = std::make_unique<CGradForm>();
        piece->m_nFixX = r.Word();
        piece->m_nFixY = r.Word();
        r.NeedRecords(baseLinePoints, 4);
        std::vector<CMPoint> baseLine(static_cast<size_t>(baseLinePoints));
        for (CMPoint& p : baseLine)
            p = CMPoint{2, r.Word(), r.Word()};
        // Contours and descriptions are parallel lists, so each contour added needs its
        // description at the same position.
        form->m_arContours.push_back(ReadTypedPoints(r, r.Count()));
        form->m_arDescs.push_back({DOS_CONTOUR_OUTLINE, 0});
        form->m_arContours.push_back(std::move(baseLine));
        form->m_arDescs.push_back({DOS_CONTOUR_BASELINE, 0});
        const int crosses = r.Word();
        if (crosses > 0) {
            form->m_arContours.push_back(ReadTypedPoints(r, crosses));
            form->m_arDescs.push_back({DOS_CONTOUR_CROSSES, 0});
        }
        const int inners = r.Count();
        r.NeedRecords(inners, 4);
        std::vector<int> counts;
        for (int i = 0; i < inners; ++i) {
            counts.push_back(r.Count());
            // The descriptions of the inner contours are added while their headers are read, the
            // contours themselves only afterwards; both loops keep the file's order, so the
            // indexes still match.
            form->m_arDescs.push_back({DOS_CONTOUR_INNER, r.Word()});
        }
        for (int count : counts)
            form->m_arContours.push_back(ReadTypedPoints(r, count));

        // The combination of form g: the last cell numbered g + 1.
        int cellSize = -1, cellHeight = -1;
        // The search waits until the form has been read completely: a form dropped below then
        // leaves the reader at the start of the next one, and the unique_ptr frees it. Sizes are
        // the outer loop, so among several cells the one with the highest size index wins.
        for (int s = 0; s < m.m_nSizeCount; ++s)
            for (int h = 0; h < m.m_nHeightCount; ++h)
                if (m.m_arFormTable[h][s] == g + 1) {
                    cellSize = s;
                    cellHeight = h;
                }
        // A form without a cell has no combination to stand for: read past.
        if (cellSize < 0)
            continue;
        form->m_nSize = DosTextToInt(m.m_arSizes[cellSize]);
        form->m_nHeight = DosTextToInt(m.m_arHeights[cellHeight]);
        // The const overload only searches; the other one would call MakeForm for a missing
        // combination and append the result to the list.
        if (std::as_const(*piece).FindForm(form->m_nSize, form->m_nHeight)) {
            // The first form of a combination stays.
            MessageBoxFormat(QString::fromUtf8(kFormExists), form->m_nSize, form->m_nHeight);
            continue;
        }
        piece->m_arForms.push_back(form.release());
    }
    return piece.release();
}

} // namespace

// Reads leading blanks, one optional sign and the digits up to the first other character: "
// 158-164" gives 158, and a text without digits gives 0. Values beyond the int range are held at
// its limits.
int DosTextToInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    qint64 value = 0;
    // The value is held at 2147483648, one above the largest int. Longer digit strings thus cannot
    // overflow, and -2147483648 can still be formed; the final clamp brings the positive case down
    // to 2147483647.
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = std::min<qint64>(value * 10 + (text[i].unicode() - '0'), qint64(INT32_MAX) + 1);
    if (negative)
        value = -value;
    return int(std::clamp<qint64>(value, INT32_MIN, INT32_MAX));
}

// ---- pieces -----------------------------------------------------------------

CICDosLek::~CICDosLek()
{
    ClearForms();
}

// The piece owns its forms, so pointers obtained from FindForm are invalid after this.
void CICDosLek::ClearForms()
{
    for (CGradForm* f : m_arForms)
        delete f;
    m_arForms.clear();
}

const CGradForm* CICDosLek::FindForm(int size, int height) const
{
    for (const CGradForm* f : m_arForms)
        if (f && f->m_nSize == size && f->m_nHeight == height)
            return f;
    return nullptr;
}

// Unlike the const overload this one changes the piece: a missing combination is made by MakeForm
// and kept in the list, which then owns it.
CGradForm* CICDosLek::FindForm(int size, int height)
{
    if (const CGradForm* f = std::as_const(*this).FindForm(size, height))
        return const_cast<CGradForm*>(f);
    CGradForm* made = MakeForm(size, height);
    m_arForms.push_back(made);
    return made;
}

// These defaults ignore the call or answer with nothing; a piece class overrides the ones it
// supports.
void CICDosLek::AddContour(int, int, int) {}
std::vector<CMPoint>* CICDosLek::GetContour(int) { return nullptr; }
void CICDosLek::SetPoint(const CMPoint&, int, int) {}
int CICDosLek::GetPointCount(int, int, int) const { return 0; }
CGradForm* CICDosLek::MakeForm(int, int) { return nullptr; }
void CICDosLek::Scale(double, double) {}

void CICDosBaseLek::AddBaseContour(int kind, int pointCount, int subKind)
{
    // A negative count gives an empty contour. The description is added in the same call, so both
    // lists stay equally long.
    m_arContours.emplace_back(size_t(std::max(pointCount, 0)));
    m_arDescs.push_back({kind, subKind});
}

std::vector<CMPoint>* CICDosBaseLek::GetContour(int index)
{
    if (index < 0 || size_t(index) >= m_arContours.size())
        return nullptr;
    return &m_arContours[size_t(index)];
}

// Never enlarges a contour: the place must exist from AddContour, otherwise CInvalidArgException
// is thrown.
void CICDosBaseLek::SetPoint(const CMPoint& point, int contour, int index)
{
    std::vector<CMPoint>* c = GetContour(contour);
    if (!c || index < 0 || size_t(index) >= c->size())
        throw CInvalidArgException();
    (*c)[size_t(index)] = point;
}

// Size and height play no part, because these pieces have one set of contours for all forms; an
// unknown contour counts as 0 points.
int CICDosBaseLek::GetPointCount(int contour, int, int) const
{
    if (contour < 0 || size_t(contour) >= m_arContours.size())
        return 0;
    return int(m_arContours[size_t(contour)].size());
}

void CICDosBaseLek::ScaleBase(double xFactor, double yFactor)
{
    for (auto& c : m_arContours)
        ScalePoints(c, xFactor, yFactor);
}

void CICDosStdLek::AddContour(int kind, int pointCount, int subKind)
{
    AddBaseContour(kind, pointCount, subKind);
    const size_t n = m_arContours.back().size();
    // Four zero-filled lists with one entry per point; Scale treats lists 0 and 2 as x values and
    // 1 and 3 as y values.
    m_arIncrements.push_back({std::vector<int>(n), std::vector<int>(n), std::vector<int>(n),
                              std::vector<int>(n)});
}

void CICDosStdLek::Scale(double xFactor, double yFactor)
{
    ScaleBase(xFactor, yFactor);
    for (auto& lists : m_arIncrements) {
        ScaleInts(lists[0], xFactor);
        ScaleInts(lists[1], yFactor);
        ScaleInts(lists[2], xFactor);
        ScaleInts(lists[3], yFactor);
    }
}

void CICDosVekLek::AddContour(int kind, int pointCount, int subKind)
{
    AddBaseContour(kind, pointCount, subKind);
    // One entry per point and step, at index point * m_nSteps + step; a negative step count gives
    // empty lists.
    const size_t n = m_arContours.back().size() * size_t(std::max(m_nSteps, 0));
    m_arIncrements.push_back({std::vector<int>(n), std::vector<int>(n)});
}

void CICDosVekLek::Scale(double xFactor, double yFactor)
{
    ScaleBase(xFactor, yFactor);
    // The increments are scaled by the same factors as the points, so both stay in the same unit.
    for (auto& lists : m_arIncrements) {
        ScaleInts(lists[0], xFactor);
        ScaleInts(lists[1], yFactor);
    }
}

int CICDosPackLek::GetPointCount(int contour, int size, int height) const
{
    const CGradForm* f = FindForm(size, height);
    if (!f || contour < 0 || size_t(contour) >= f->m_arContours.size())
        return 0;
    return int(f->m_arContours[size_t(contour)].size());
}

CGradForm* CICDosPackLek::MakeForm(int, int)
{
    return nullptr;   // its forms come from the file only
}

void CICDosPackLek::Scale(double xFactor, double yFactor)
{
    for (CGradForm* f : m_arForms)
        for (auto& c : f->m_arContours)
            ScalePoints(c, xFactor, yFactor);
}

// ---- model ------------------------------------------------------------------

CICDosModel::CICDosModel()
    : m_tag20000810("MODVERSION20000810"), m_tag20010401("MODVERSION20010401")
{
    if (const CICParamsCommon* params = GetAppParams()) {
        m_strDosSetPath = params->m_strDosSetPath;
        m_strKroveta2Path = params->m_strKroveta2Path;
    }
}

CICDosModel::~CICDosModel()
{
    RemoveAllPieces();
}

void CICDosModel::RemoveAllPieces()
{
    for (CICDosLek* p : m_arPieces)
        delete p;
    m_arPieces.clear();
}

void CICDosModel::ScalePieces(double xFactor, double yFactor)
{
    for (CICDosLek* p : m_arPieces)
        p->Scale(xFactor, yFactor);
}

// Compares numbers, not texts, so blanks or leading zeros do not matter: " 044" is found for 44.
// The first match counts, and -1 means none.
int CICDosModel::FindSizeIndex(int size) const
{
    for (int i = 0; i < m_nSizeCount && i < MAX_SIZES; ++i)
        if (DosTextToInt(m_arSizes[i]) == size)
            return i;
    return -1;
}

int CICDosModel::FindHeightIndex(int height) const
{
    for (int i = 0; i < m_nHeightCount && i < MAX_HEIGHTS; ++i) {
        int first = 0, second = 0;
        // A double height is known here by its second number only: "158-164" is found for 164 and
        // not for 158.
        const int number = SplitHeight(m_arHeights[i], &first, &second) ? second : first;
        if (number == height)
            return i;
    }
    return -1;
}

// Gives -1 when the size or height is not listed; otherwise the table entry, where a value of 0
// marks a combination without a form.
int CICDosModel::GetFormNumber(int size, int height) const
{
    const int s = FindSizeIndex(size);
    const int h = FindHeightIndex(height);
    if (s < 0 || h < 0)
        return -1;
    if (m_strSetCode == QLatin1String("0000"))
        return 1;
    return m_arFormTable[h][s];
}

bool CICDosModel::InFormsInUse(int formNumber) const
{
    // The count is limited to the array before it is used as an end position.
    const int n = std::clamp(m_nFormsInUseCount, 0, int(MAX_FORMS_IN_USE));
    return std::find(m_arFormsInUse.begin(), m_arFormsInUse.begin() + n, formNumber)
           != m_arFormsInUse.begin() + n;
}

// Counts the table cells with a form in use whose number is not above formNumber, less one. With
// forms 3, 5 and 8 in use, one cell each, form 5 gives 2 - 1 = 1. Cells are counted rather than
// distinct numbers, and -1 results when none qualifies.
int CICDosModel::GetStepIndex(int formNumber) const
{
    int count = 0;
    for (const auto& row : m_arFormTable)
        for (int entry : row)
            if (entry > 0 && entry <= formNumber && InFormsInUse(entry))
                ++count;
    return count - 1;
}

// Exchanges the loaded data but not the two folder paths, which each model keeps. A new data
// member must be added here too, or Read would lose its value.
void CICDosModel::Swap(CICDosModel& o)
{
    std::swap(m_arPieces, o.m_arPieces);
    std::swap(m_nLayout, o.m_nLayout);
    std::swap(m_nBaseSize, o.m_nBaseSize);
    std::swap(m_nMinSize, o.m_nMinSize);
    std::swap(m_nMaxSize, o.m_nMaxSize);
    std::swap(m_nBaseHeight, o.m_nBaseHeight);
    std::swap(m_nMaxHeight, o.m_nMaxHeight);
    std::swap(m_nMinHeight, o.m_nMinHeight);
    std::swap(m_nBaseFullness, o.m_nBaseFullness);
    std::swap(m_nHeightStep, o.m_nHeightStep);
    std::swap(m_nSizeStep, o.m_nSizeStep);
    std::swap(m_nSizeCount, o.m_nSizeCount);
    std::swap(m_nHeightCount, o.m_nHeightCount);
    std::swap(m_nPieceCount, o.m_nPieceCount);
    std::swap(m_arSizes, o.m_arSizes);
    std::swap(m_arHeights, o.m_arHeights);
    std::swap(m_strSetCode, o.m_strSetCode);
    std::swap(m_tag, o.m_tag);
    std::swap(m_strName, o.m_strName);
    std::swap(m_nFormCount, o.m_nFormCount);
    std::swap(m_nFormsInUseCount, o.m_nFormsInUseCount);
    std::swap(m_arFormTable, o.m_arFormTable);
    std::swap(m_nBaseForm, o.m_nBaseForm);
    std::swap(m_arFormsInUse, o.m_arFormsInUse);
    // The pieces point back to their model, so after the exchange both lists have to be redirected
    // to their new owners.
    for (CICDosLek* p : m_arPieces)
        p->m_pModel = this;
    for (CICDosLek* p : o.m_arPieces)
        p->m_pModel = &o;
}

// Failures are reported by CICException and leave this model as it was; the return value is always
// 0.
int CICDosModel::Read(const QString& path, const QString& title)
{
    QFile file(kv::LocalPath(path));
    if (!file.open(QIODevice::ReadOnly))
        throw CICException(IDS_CANNOT_OPEN_FILE, title);
    const QByteArray data = file.readAll();
    file.close();

    // Everything is read into a fresh model first; only a complete read
    // replaces this one.
    CICDosModel m;
    // The fresh model took its paths from the settings; this model's own may differ and are the
    // ones LoadSet must use.
    m.m_strDosSetPath = m_strDosSetPath;
    m.m_strKroveta2Path = m_strKroveta2Path;
    m.m_tag = DosFieldBytes(data, 18);
    const bool tagged = data.startsWith("MODVERSION");
    bool tag0401 = false;
    try {
        if (tagged) {
            if (m.m_tag == m.m_tag20010401) {
                tag0401 = true;
                DosReader flag(data, 18);
                // With this tag the word after the 18 tag bytes selects the layout, so the data
                // proper starts at 20.
                m.m_nLayout = flag.Word() == 1 ? 1 : 0;
            } else if (m.m_tag == m.m_tag20000810) {
                m.m_nLayout = 1;
            } else {
                throw CICException(IDS_NOT_MODEL_FILE, title);
            }
        } else {
            // An untagged file begins with its own title.
            bool own = false;
            if (title.size() <= 12) {
                const qsizetype n = std::min<qsizetype>(title.size(), 10);
                const QString head = kv::FromCp866(m.m_tag).left(n);
                own = head.compare(title.left(10), Qt::CaseInsensitive) == 0;
            }
            if (!own)
                throw CICException(IDS_NOT_MODEL_FILE, title);
            // The tag is set although such a file has none, so m_tag alone does not tell the
            // layout; m_nLayout does.
            m.m_tag = m.m_tag20000810;
            m.m_nLayout = 0;
        }

        if (m.m_nLayout != 1) {
            DosReader r(data, tag0401 ? 20 : 13);
            m.m_strSetCode = DosName(r.Bytes(5), 5);
            r.Skip(30);
            m.m_nBaseSize = r.Word();
            m.m_nBaseHeight = r.Word();
            m.m_nMinSize = r.Word();
            m.m_nMaxSize = r.Word();
            m.m_nMinHeight = r.Word();
            m.m_nMaxHeight = r.Word();
            m.m_nBaseFullness = r.Word();
            r.Skip(4);
            m.m_nSizeStep = r.Word();
            m.m_nHeightStep = r.Word();
            r.Skip(2);
            m.m_nFormsInUseCount = r.Count();
            // Checked before the loop writes into the fixed array.
            if (m.m_nFormsInUseCount > MAX_FORMS_IN_USE)
                throw DosReader::Short{};
            for (int i = 0; i < m.m_nFormsInUseCount; ++i)
                m.m_arFormsInUse[i] = r.Word();
            // Opens a different file, so the position of r is unaffected. It has to follow the
            // header values it uses and come before the filter below, which needs the table.
            LoadSet(m, title);
            m.m_nPieceCount = r.Count();
            if (m.m_strSetCode != QLatin1String("0000")) {
                // Clearing the forms not in use makes WidenRanges pass over them. The base form
                // was already chosen by LoadSet from the full table. Code "0000" has no table and
                // keeps the ranges of the header.
                for (auto& row : m.m_arFormTable)
                    for (int& entry : row)
                        if (entry > 0 && !m.InFormsInUse(entry))
                            entry = 0;
                WidenRanges(m);
            }
            for (int i = 0; i < m.m_nPieceCount; ++i) {
                CICDosLek* piece = ReadPieceA(r, m, tag0401);
                piece->m_nIndex = i;
                // From here the model owns the piece, so a failure in a later one frees it through
                // the model's destructor.
                m.m_arPieces.push_back(piece);
            }
            if (!tagged) {
                // The name is stored with every non-zero byte complemented.
                QByteArray name = r.Bytes(16);
                // Zero bytes stay zero as the padding of the field; a stored 0x7F becomes 0x80.
                for (char& c : name)
                    if (c != 0)
                        c = char(~c);
                m.m_strName = DosName(name, 16);
            }
        } else {
            DosReader r(data, tag0401 ? 20 : 18);
            m.m_strName = DosName(r.Bytes(16), 16);
            // The base values are texts of 10 bytes in this layout, not words as in the other one.
            m.m_nBaseSize = DosTextToInt(DigitText(r.Bytes(10), 10));
            m.m_nBaseHeight = DosTextToInt(DigitText(r.Bytes(10), 10));
            m.m_nBaseFullness = DosTextToInt(DigitText(r.Bytes(10), 10));
            m.m_nSizeCount = r.Count();
            if (m.m_nSizeCount > MAX_SIZES)
                throw DosReader::Short{};
            for (int s = 0; s < m.m_nSizeCount; ++s)
                m.m_arSizes[s] = DigitText(r.Bytes(10), 9);
            m.m_nHeightCount = r.Count();
            if (m.m_nHeightCount > MAX_HEIGHTS)
                throw DosReader::Short{};
            for (int h = 0; h < m.m_nHeightCount; ++h)
                m.m_arHeights[h] = DigitText(r.Bytes(10), 9);
            for (int h = 0; h < m.m_nHeightCount; ++h)
                for (int s = 0; s < m.m_nSizeCount; ++s)
                    m.m_arFormTable[h][s] = r.Word();
            // Needed by ReadPieceB, which reads this many forms for each piece.
            m.m_nFormCount = r.Count();
            m.m_nPieceCount = r.Count();
            r.Skip(30);
            // This header carries no minimum and maximum values, so they are derived from the
            // table.
            WidenRanges(m);
            for (int i = 0; i < m.m_nPieceCount; ++i) {
                CICDosLek* piece = ReadPieceB(r, m, tag0401);
                piece->m_nIndex = i;
                m.m_arPieces.push_back(piece);
            }
        }
    } catch (const DosReader::Short&) {
        // Counts beyond the capacities or beyond what the file holds.
        throw CICException(IDS_NOT_MODEL_FILE, title);
    }
    for (QString& s : m.m_arSizes)
        s = s.trimmed();
    for (QString& h : m.m_arHeights)
        h = h.trimmed();
    // The local model now holds the former contents and frees the old pieces when it goes out of
    // scope.
    Swap(m);
    return 0;
}
