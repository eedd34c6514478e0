#pragma once
// What piece output needs of a drawing target that records a device job.
// The recording target of the output layer implements it beside
// CICDrawVector; pieces find it with DeviceJobOf and treat every other
// target as a screen or printer.

#include "geometry/drawvector.h"

#include <QString>

#include <vector>

class CICDrawVector;

// A segment of a device job, in device coordinates.
struct CICDeviceSegment
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class CICDetalDeviceJob
{
public:
    virtual ~CICDetalDeviceJob() = default;
    // A marker where one contour of the job begins.
    virtual void AddContourBegin() = 0;
    // Whether the device wants solid lines instead of dash pieces.
    virtual bool IsNoDash() const = 0;
    // Pieces recorded so far (the number reported with removed notches).
    virtual int CountPieces() const = 0;
    // Merges the job's short pieces of the current piece into their
    // neighbours; each changed segment is appended to changed.
    virtual void MergeShortPieces(double maxLength, std::vector<CICDeviceSegment>& changed) = 0;
    // A line for the user about the job (notches removed as too close, a
    // notch the device distorted); whoever sends the job shows them.
    virtual void AddReport(const QString& text) = 0;
};

inline CICDetalDeviceJob* DeviceJobOf(CICDrawVector* dv)
{
    return dynamic_cast<CICDetalDeviceJob*>(dv);
}
