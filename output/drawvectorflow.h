#pragma once
// The drawing target that records instead of drawing: every primitive
// becomes an item of a recorded vector job, in device coordinates, with the
// pen number and width of the draw-object kind last selected.

#include "draft/detaldevicejob.h"
#include "geometry/drawvector.h"

#include <memory>

class CICFlow;

class CICDrawVectorFlow : public CICDrawVector, public CICDetalDeviceJob
{
    KV_DECLARE_DYNCREATE(CICDrawVectorFlow)
public:
    CICDrawVectorFlow() = default;
    // The job and the set are not owned; the second transform is an
    // identity rotor owned by the target.
    CICDrawVectorFlow(CICFlow* job, CICDrawParams* params, double scale);
    ~CICDrawVectorFlow() override;

    // A notch item; 0 and nothing recorded when shorter than 0.0001
    // (sum of the coordinate differences).
    int DrawLine(double x1, double y1, double x2, double y2, QPainter* dc) override;
    int DrawCross(double x, double y, double halfWidth, double halfHeight, QPainter* dc) override;
    void MarkFlow(int number) override;
    // Maps the line's nodes in place (as the base does), then records two
    // nodes as a segment and any other line as a copy of it.
    void DrawBezier(QPainter* dc, CICGeomSplain* line) override;
    // Sets the job's pen and width (a tenth of the kind's or the common
    // line width); selects no pen.
    std::optional<QPen> SelectPen(int kind, const uint32_t* colour, QPainter* dc, QPen* pen) override;
    // A plain segment item; the same minimum length as DrawLine.
    int DrawSegment(double x1, double y1, double x2, double y2, QPainter* dc) override;

    // The kind's pen number; CInvalidArgException outside the kind array or
    // without a parameter set.
    int GetPenNumber(int kind) const;

    // What a pattern piece asks of the job it is written into.
    void AddContourBegin() override;
    // The job's contour switch asks for marking lines drawn solid.
    bool IsNoDash() const override;
    int CountPieces() const override;
    // The notches joined to the contour, then the short segments of the
    // last piece merged into their neighbours; each segment removed is
    // appended to changed.
    void MergeShortPieces(double maxLength, std::vector<CICDeviceSegment>& changed) override;
    // Into the job's report.
    void AddReport(const QString& text) override;

    CICFlow* m_pFlow = nullptr;

private:
    std::unique_ptr<CICTransformRotor> m_ownTransform;
};
