/*
 * Builds and applies 4x4 matrices for 3D points. An object starts as the identity; SetTranslation
 * discards what was there, while RotateAboutAxis multiplies onto it, so a translation has to be
 * set before the rotations it should be combined with. The overloads taking a segment or a point
 * only unpack coordinates and pass them on.
 */
#include "geometry/transform3d.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment3d.h"

#include <cmath>
#include <cstring>

void SetIdentityMatrix(double* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0;
    m[0] = m[5] = m[10] = m[15] = 1.0;
}

namespace {

// m := m * b, through a temporary.
void MultiplyInPlace(double* m, const double* b)
{
    // Each row of the result needs the whole old row of m, so writing straight into m would spoil
    // the terms still to come.
    double r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += m[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    std::memcpy(m, r, sizeof r);
}

void TranslationMatrix(double* m, double dx, double dy, double dz)
{
    SetIdentityMatrix(m);
    m[3] = dx;
    m[7] = dy;
    m[11] = dz;
}

} // namespace

void CICTransform3d::SetTranslation(double dx, double dy, double dz)
{
    TranslationMatrix(m_matrix, dx, dy, dz);
}

void CICTransform3d::RotateAboutAxis(double px, double py, double pz, double qx, double qy, double qz,
                                     double angle)
{
    double d = std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py) + (qz - pz) * (qz - pz));
    // Keeps the division below from dividing by zero when P and Q coincide.
    if (d < 0.0001)
        d = 0.0001;
    const double ux = (qx - px) / d, uy = (qy - py) / d, uz = (qz - pz) / d;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // The axis-angle rotation matrix for the unit vector u. For the z axis and a quarter turn it
    // takes (1, 0, 0) to (0, 1, 0).
    const double r[16] = {
        c + ux * ux * t,      ux * uy * t - uz * s, ux * uz * t + uy * s, 0,
        ux * uy * t + uz * s, c + uy * uy * t,      uy * uz * t - ux * s, 0,
        ux * uz * t - uy * s, uy * uz * t + ux * s, c + uz * uz * t,      0,
        0,                    0,                    0,                    1,
    };
    double tp[16], tn[16];
    TranslationMatrix(tp, px, py, pz);
    TranslationMatrix(tn, -px, -py, -pz);
    // The last factor acts on a point first: tn moves P to the origin, r turns, tp moves back.
    // Another order would turn about a different line.
    MultiplyInPlace(m_matrix, tp);
    MultiplyInPlace(m_matrix, r);
    MultiplyInPlace(m_matrix, tn);
}

void CICTransform3d::TransformXYZ(double& x, double& y, double& z) const
{
    const double* m = m_matrix;
    // All three results are computed before any is stored, because each needs the old x, y and z.
    const double nx = m[0] * x + m[1] * y + m[2] * z + m[3];
    const double ny = m[4] * x + m[5] * y + m[6] * z + m[7];
    const double nz = m[8] * x + m[9] * y + m[10] * z + m[11];
    x = nx;
    y = ny;
    z = nz;
}

void CICTransform3d::RotateAboutAxis(const CICGeomSegment3d* axis, double angle)
{
    const CICGeomPoint3d& p = axis->GetP1();
    const CICGeomPoint3d& q = axis->GetP2();
    RotateAboutAxis(p.x, p.y, p.z, q.x, q.y, q.z, angle);
}

void CICTransform3d::TransformPoint(CICGeomPoint3d* point) const
{
    TransformXYZ(point->x, point->y, point->z);
}
