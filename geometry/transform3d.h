#pragma once
// A 4x4 row-major matrix that moves and rotates 3D geometry. Points are
// column vectors (x, y, z, 1); the translation is in the last column. Never
// stored.

#include "platform/cobject.h"

class CICGeomPoint3d;
class CICGeomSegment3d;

// All 0, then the diagonal 1.
void SetIdentityMatrix(double* m);

class CICTransform3d : public CObject
{
public:
    CICTransform3d() { SetIdentityMatrix(m_matrix); }
    CICTransform3d(const CICTransform3d&) = default;
    CICTransform3d& operator=(const CICTransform3d&) = default;
    ~CICTransform3d() override = default;

    // Replaces the matrix by the identity with this translation.
    void SetTranslation(double dx, double dy, double dz);
    // Composes a rotation by angle about the line through P and Q, acting on
    // a point before what the matrix held: M := M * T(P) * R * T(-P). A line
    // shorter than 0.0001 is divided by 0.0001 instead of normalised.
    void RotateAboutAxis(double px, double py, double pz, double qx, double qy, double qz, double angle);
    // About the line from the axis's P1 to its P2.
    void RotateAboutAxis(const CICGeomSegment3d* axis, double angle);
    // Rows 0..2 applied to (x, y, z, 1); row 3 is ignored.
    void TransformXYZ(double& x, double& y, double& z) const;
    void TransformPoint(CICGeomPoint3d* point) const;

    double m_matrix[16];
};
