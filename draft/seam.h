#pragma once
// The seam allowance of a piece, built for one operator run: every contour
// line is offset by its allowance, every corner formed by its corner type,
// the offsets trimmed to the corner points and the result turned into new
// named points and lines of the draft (or shown only, for a preview).
// Nothing of it is stored.

#include "draft/draftobject.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CICDraft;
class CICDetalDraft;
class CICDetalContourDraft;

// Message ids of the seam builder.
enum : unsigned {
    IDS_SEAM_DART = 5026,          // "Нельзя оформить шов в вытачке"
    IDS_SEAM_CORNER = 5027,        // "Нельзя оформить срез в точке"
    IDS_SEAM_FOLD = 5028,          // "Нельзя оформить подгиб в точке"
    IDS_SEAM_NOT_ON_CONTOUR = 5212,  // "Точка "%s" не принадлежит никакому контуру детали "%s"."
};

// One contour point i and the line i that follows it.
struct CICSeamInfo
{
    double m_dWidthStart = 0.0;
    double m_dWidthEnd = 0.0;
    double m_dCorner1 = 0.0;
    double m_dCorner2 = 0.0;
    double m_dStartParam = 0.0;
    double m_dEndParam = 0.0;
    CICDetalDraft* m_pJoinedDetal = nullptr;
    CICDraftObject* m_pJoinedSeamPoint = nullptr;
    CICDraftObject* m_pJoinedContourPoint = nullptr;
    int32_t m_nCornerType = 0;
    // Position of point i in the contour (sides of no length are left out
    // of the infos, not of the contour).
    int32_t m_nPosition = 0;
    CICDraftObject* m_pPoint = nullptr;
    CICDraftObject* m_pLine = nullptr;
    std::unique_ptr<CICGeomPoint> m_pPointCopy;
    std::unique_ptr<CICGeomLine> m_pLineCopy;
    std::vector<std::unique_ptr<CICGeomPoint>> m_corners;
    std::vector<std::unique_ptr<CICGeomLine>> m_lines;
};

class CICSeam
{
public:
    CICSeam();
    ~CICSeam();
    CICSeam(const CICSeam&) = delete;
    CICSeam& operator=(const CICSeam&) = delete;

    void SetNameTemplate(const QString& text) { m_strNameTemplate = text; }
    // 1 when the contour is a border (closed).
    int SetContour(CICDetalContourDraft* contour);
    void SetLineCount(int n);
    void SetLineAllowance(int index, double a, double b, double p1, double p2, int type, int setHere,
                          CICDetalDraft* piece = nullptr, CICDraftObject* seamPoint = nullptr,
                          CICDraftObject* contourPoint = nullptr);
    void SetDraft(CICDraft* draft) { m_pDraft = draft; }
    void SetDetal(CICDetalDraft* piece) { m_pDetal = piece; }
    // The contour given is the piece's border turned to start at its point
    // first: allowances spread by length take line k's length from border
    // line first + k.
    void SetBorderStart(int first) { m_nBorderStart = first; }
    // Both set: Build shows the result in the list instead of adding it.
    void SetPreview(CICDraftObjectArray* list, BYTE* pieceRecord)
    {
        m_pDisplayList = list;
        m_pDetalRecord = pieceRecord;
    }

    // Build steps 1 to 3 (copies, darts, offsets); Build runs them first.
    // A side whose two points coincide is left out: its neighbours meet at
    // the point that stays.
    void PrepareLines();
    void Build();
    CICDetalContourDraft* FillContour(CICDetalContourDraft* contour);

    int GetInfoCount() const { return int(m_infos.size()); }
    CICSeamInfo& GetInfo(int i);
    const CICDraftRecordArray& GetResultPoints() const { return m_resultPoints; }
    const CICDraftRecordArray& GetResultLines() const { return m_resultLines; }
    int IsClosed() const { return m_bClosed; }

    static constexpr double kCornerAngleThreshold = 0.0872664626;

private:
    int Next(int i) const { return (i + 1) % int(m_infos.size()); }
    int Prev(int i) const { return (i + int(m_infos.size()) - 1) % int(m_infos.size()); }
    int LineCount() const { return m_bClosed ? int(m_infos.size()) : int(m_infos.size()) - 1; }
    double NearDistance() const;
    double LengthOfBorderLine(int k) const;

    void CopyGeometry();
    void DropZeroLengthSides();
    void MakeOffsets();
    // Offset of line i into out with the given sign rule (+1 the usual,
    // -1 the reverse offset of stepped corners).
    std::unique_ptr<CICGeomLine> MakeOffset(int i, int sign) const;
    void MakePlainCorners();
    void MakeSpecialCorners();
    void TrimLines();
    void Output();

    // Corner forms (seamcorner.cpp).
    void PrepareDarts();
    void FormCorner(int g);
    void FormJoinedCorner(int g, int type);
    void FormSteppedCorner(int g);
    [[noreturn]] void Fail(unsigned id, int g, bool dart = false) const;
    double DirectionProduct(const CICGeomLine* line, double sC, double eC) const;

    int32_t m_nLastSetIndex = -1;
    int m_nBorderStart = 0;
    CICDraft* m_pDraft = nullptr;
    CICDetalDraft* m_pDetal = nullptr;
    CICDetalContourDraft* m_pContour = nullptr;
    QString m_strNameTemplate;
    double m_dThreshold = kCornerAngleThreshold;
    CICDraftRecordArray m_resultPoints;
    CICDraftRecordArray m_resultLines;
    int32_t m_bClosed = 1;
    CICDraftObjectArray* m_pDisplayList = nullptr;
    BYTE* m_pDetalRecord = nullptr;
    std::vector<CICSeamInfo> m_infos;
};
