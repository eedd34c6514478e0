#pragma once
// The correction object of the Bezier line correction: the handles
// ("arms") of a prepared smooth line between two anchor nodes, which a
// correction or its master turns, stretches and moves before the line is
// drawn again from them, optionally fitted to a target length.

#include "geometry/geompoint.h"
#include "geometry/geomsplain.h"

#include <cmath>
#include <vector>

class CICDraft;
class CICDraftGeomObject;
class CICGeomLine;

// One handle: from its base node (x1, y1) to its free end (x2, y2).
struct CICCorrectionArm
{
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;

    double Length() const;
    double Angle() const { return std::atan2(y2 - y1, x2 - x1); }
    // The free end moved along the arm.
    void SetLength(double length);
    void Rotate(double angle, double cx, double cy);
    void Move(double dx, double dy);
};

// The Bezier correction model, shared by the operator and its master: a
// stretch of a smooth line between two of its nodes as handle pairs, one
// cubic Bezier curve per interval; the working copy is the line drawn
// again from the handles, optionally fitted to a target length by the
// handles the fit controls or by ends sliding along guide lines.
class CICLineCorrection2
{
public:
    // Guide nodes lie this far along the handles from their main nodes.
    static constexpr double kGuideDistance = 15.0;
    // Within this of the target a fitted length is taken.
    static constexpr double kLengthTolerance = 0.2;

    CICLineCorrection2() = default;
    virtual ~CICLineCorrection2() = default;

    // The picked line and its stretch from node first to node last (node
    // order): the working copy gets guide nodes beside the stretch's main
    // nodes. The copy is the caller's and must outlive the model's use.
    void Prepare(const CICGeomSplain& line, int first, int last, CICGeomSplain* copy);
    // One handle pair per interval of the working copy; addStep gives the
    // point counts ($SplainAddStep). Handles the fit controls: all when the
    // length is fixed.
    void CreateHandles(double addStep);

    CICGeomSplain* m_pLine = nullptr;   // the working copy
    int m_nFirstNode = 0;
    int m_nLastNode = 0;
    int m_nLastInCopy = 0;
    // Sliding ends: the guide line, its start point and the signed
    // distance along it to its end point.
    const CICGeomLine* m_pSlide[2] = {nullptr, nullptr};
    CICGeomPoint m_slideFrom[2];
    CICGeomPoint m_slideTo[2];
    double m_slideLength[2] = {0.0, 0.0};
    double m_dTarget = 0.0;
    int m_bFixedLength = 0;

    int GetArmCount() const { return int(m_arms.size()); }
    CICCorrectionArm& Arm(int i) { return m_arms[size_t(i)]; }
    const CICCorrectionArm& Arm(int i) const { return m_arms[size_t(i)]; }
    const CICCorrectionArm& InitialArm(int i) const { return m_initial[size_t(i)]; }
    // A handle the length fit sets ("fixed" in the master, a factor of -1
    // in the row).
    void SetArmFitted(int i, int fitted) { m_fitted[size_t(i)] = fitted != 0; }
    bool IsArmFitted(int i) const { return m_fitted[size_t(i)]; }
    // Whether the handle may change its direction (Ctrl): not at a stretch
    // end that must join the untouched line smoothly.
    bool MayTurn(int i) const { return m_mayTurn[size_t(i)]; }
    int GetSpanCount() const { return int(m_points.size()); }
    void SetSpanPoints(int span, int count) { m_points[size_t(span)] = count; }
    int GetSpanPoints(int span) const { return m_points[size_t(span)]; }
    // The working copy's index of the main node that begins the span.
    int GetSpanMainNode(int span) const { return m_mainNodes[size_t(span)]; }
    // The other handle at the same main node, -1 at the stretch's ends.
    int GetPartner(int i) const;
    // The partner of i turned to keep the angle the two had when built.
    void AlignPartner(int i);

    // Sliding ends x of their distance along their lines, or the fitted
    // handles x times their first length.
    void ApplyLengthFactor(double x);
    // The working copy drawn again from the handles, fitted to the target
    // length when one is fixed; 0 when no fit was found (16774 shown with
    // report, a beep with beep).
    int FitLength(int report, int beep);
    void RebuildLine();
    double Length() const;
    const CICGeomSplain& GetSource() const { return m_source; }

private:
    CICGeomPoint GuidePoint(const CICCorrectionArm& arm) const;

    CICGeomSplain m_source;
    std::vector<CICCorrectionArm> m_arms;
    std::vector<CICCorrectionArm> m_initial;
    std::vector<bool> m_fitted;
    std::vector<bool> m_mayTurn;
    std::vector<int> m_points;
    std::vector<int> m_mainNodes;
};
