// Fitting a picture of the draft onto two draft points: scaled, turned and
// moved so that two places on it land on the points.

#include "operators/opfitpicture.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/planarmath.h"
#include "operators/opgeometry.h"
#include "operators/oprecordedit.h"
#include "views/dib.h"

namespace kv::ops {

namespace {

// Counter-clockwise from the x axis, 0 for a direction shorter than 0.0001.
double DirectionAngle(double x1, double y1, double x2, double y2)
{
    return CICGeomSegment(x1, y1, x2, y2).GetAngle();
}

int BuildFitPicture(CICInterpretator& in, CICPreviewList* preview)
{
    const int n = Count(in);
    if (n > 1)
        PointMark(in, PointOf(in, 1), preview, Rec(in, 1));
    if (n > 2)
        PointMark(in, PointOf(in, 2), preview, Rec(in, 2));
    if (n < 6 || preview != nullptr)
        return 0;
    const CICGeomPoint p1 = PointOf(in, 1), p2 = PointOf(in, 2);
    const double a1 = Op(in, 3).m_dNumber1, b1 = Op(in, 3).m_dNumber2;
    const double a2 = Op(in, 4).m_dNumber1, b2 = Op(in, 4).m_dNumber2;
    const int colour = Op(in, 5).m_nValue;
    if (!EditDraftRecord(*in.GetDraft(), Rec(in, 0), [&](CICDraftObject& object) {
        auto* picture = dynamic_cast<CICDraftObjectBMP*>(&object);
        if (picture == nullptr)
            throw CInvalidArgException();
        const double pixelsW = picture->GetDib().GetWidth(), pixelsH = std::abs(picture->GetDib().GetHeight());
        double scale = picture->GetScale();
        double W = pixelsW * scale, H = pixelsH * scale;
        const double d = Distance2dPlain(W * a1, H * b1, W * a2, H * b2);
        const double D = Distance2dPlain(p1.x, p1.y, p2.x, p2.y);
        if (d > 0.0001 && D > 0.0001)
            scale = D * scale / d;
        W = pixelsW * scale;
        H = pixelsH * scale;
        const double alpha = DirectionAngle(p1.x, p1.y, p2.x, p2.y);
        const double beta = DirectionAngle(W * a1, H * b1, W * a2, H * b2);
        const double theta = alpha - beta;
        double corners[4][2] = {{W, 0}, {W, H}, {0, H}, {W * a1, H * b1}};
        for (auto& c : corners)
            RotatePoint(theta, 0.0, 0.0, c[0], c[1]);
        const double mx = std::min({0.0, corners[0][0], corners[1][0], corners[2][0]});
        const double my = std::min({0.0, corners[0][1], corners[1][1], corners[2][1]});
        picture->SetScale(scale);
        const CICGeomPoint origin = picture->GetOrigin();
        picture->MovePicture(p1.x - origin.x - corners[3][0] + mx, p1.y - origin.y - corners[3][1] + my);
        // The bitmap becomes the turned picture's bounding box; the corners
        // it does not cover take the colour.
        picture->RotatePicture(theta, colour);
    }))
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, Text(in, 0), 0);
    return 1;
}

} // namespace

void InstallFitPictureBodies()
{
    InstallOperatorBody(1145, {.build = BuildFitPicture});
}

} // namespace kv::ops
