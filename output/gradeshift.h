#pragma once
// Carrying a point along with two moved grade points: the similarity
// (scale and turn) that takes the segment between them to its new place.

struct CICGradeVector
{
    double x = 0;
    double y = 0;
};

// Scale k and the cosine and sine of the turn that take s to o; the sine's
// sign is the one whose image of s lands within 0.1 of o. False when
// |s| · |o| is within 0.0001 of 0 (nothing written then).
bool GradeSimilarity(CICGradeVector s, CICGradeVector o, double* k, double* c, double* t);

// Q carried along with the grade points P1 and P2 moved by D1 and D2:
// P1' + k R(θ) (Q − P1); Q moved by the average of D1 and D2 when the
// segment or its image has no length.
CICGradeVector GradeShiftBetween(CICGradeVector q, CICGradeVector p1, CICGradeVector p2, CICGradeVector d1,
                                 CICGradeVector d2);
