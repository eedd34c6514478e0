#pragma once
// The correction object of the Bezier line correction: the handles
// ("arms") of a prepared smooth line between two anchor nodes, which a
// correction turns, stretches and moves before the line is drawn again
// from them, optionally fitted to a target length.

#include "geometry/geompoint.h"
#include "geometry/geomsplain.h"

#include <vector>

class CICDraft;
class CICDraftGeomObject;
class CICGeomLine;

// One handle: from its base node (x1, y1) to its free end (x2, y2).
struct CICCorrectionArm
{
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;

    double Length() const;
    // The free end moved along the arm.
    void SetLength(double length);
    void Rotate(double angle, double cx, double cy);
    void Move(double dx, double dy);
};

class CICLineCorrection2
{
public:
    // The line to correct, prepared so that its base nodes carry handle
    // nodes (owned by the caller's draft object).
    CICGeomSplain* m_pLine = nullptr;
    CICDraftGeomObject* m_pObject = nullptr;
    int m_nFirstNode = 0;
    int m_nLastNode = 0;
    // Sliding ends: the line, its start and reference point, and the signed
    // length between their projections.
    const CICGeomLine* m_pSlide[2] = {nullptr, nullptr};
    CICGeomPoint m_slideFrom[2];
    CICGeomPoint m_slideTo[2];
    double m_slideLength[2] = {0.0, 0.0};
    double m_dTarget = 0.0;
    int m_bFixedLength = 0;

    // Arms, initial arms, free flags and span point counts from the line
    // between the anchor nodes. The master is not used here.
    void Init(void* master, CICDraft* draft);
    int GetArmCount() const { return int(m_arms.size()); }
    CICCorrectionArm& Arm(int i) { return m_arms[size_t(i)]; }
    const CICCorrectionArm& InitialArm(int i) const { return m_initial[size_t(i)]; }
    void SetArmFree(int i, int free) { m_free[size_t(i)] = free != 0; }
    bool IsArmFree(int i) const { return m_free[size_t(i)]; }
    int GetSpanCount() const { return int(m_points.size()); }
    void SetSpanPoints(int span, int count) { m_points[size_t(span)] = count; }
    int GetSpanPoints(int span) const { return m_points[size_t(span)]; }

    // Sliding ends to x of their length along their lines, or free arms
    // to x times their initial length.
    void ApplyFactor(double x);
    // Draws the line again from the arms, fitted to the target length when
    // one is fixed; 0 when no fit was found (16774 shown with message).
    int FitLength(int message, int beep);
    // The line drawn from the arms as they are now.
    void RebuildLine();

private:
    double Length() const;

    CICGeomSplain m_source;
    std::vector<CICCorrectionArm> m_arms;
    std::vector<CICCorrectionArm> m_initial;
    std::vector<CICCorrectionArm> m_fitStart;
    std::vector<bool> m_free;
    std::vector<int> m_points;
    // Per span: the node indices of its two base nodes in m_source.
    std::vector<std::pair<int, int>> m_spans;
};
