#pragma once
// HPGL devices: the command stream of pen plotters, ink plotters and
// cutters, and the reading of such a stream back into jobs. Eight dialects
// differ in their defaults, their head and tail files and, for two of them,
// their initialisation header.

#include "output/device.h"

class CICDeviceHPGL : public CICDevice
{
    KV_DECLARE_SERIAL(CICDeviceHPGL)
public:
    CICDeviceHPGL();

    // The base settings and a word 1.
    void Serialize(CArchive& ar) override;

    void WriteExtents() override;
    void DrawSpline(const CICGeomSplain& spline) override;
    void DrawSegment(const CICGeomSegment& segment) override;
    void DrawCross(const CICGeomPoint& point, double a, double b) override;
    void SetPenWidth(double millimetres) override;
    void SelectPen(int pen) override;
    void EndStrip() override;
    void ReadCommand() override;
    int ParseCommand(double& pageShift) override;
    void EndPage(int flag) override;
    void ApplyOffset(CICFlow& job, double dx, double dy) override { ApplyOffsetMark(job, dx, dy); }
    void WriteHeader() override;
    QString DefaultExtension() const override { return QStringLiteral("plt"); }

    void PenUp();
    void PenDown();
    // "PA", "PU" and "PD" with a position, each written only when the
    // position differs from the current one, which it then becomes.
    void MoveAbs(double x, double y);
    void MoveUpTo(double x, double y);
    void DrawTo(double x, double y);

protected:
    enum class Header { Plain, FlyPen, PenPlotter };
    Header m_header = Header::Plain;
    // The dialects' common defaults: head and tail files, medium width,
    // split by width and the fragment offset from the bottom.
    void SetDialect(const char* typeName, int kindFlags, const char* head, const char* tail, double width);

private:
    // "PA", "PU" or "PD" by the second letter.
    void MoveCommand(char pen, double x, double y);
    void SegmentTo(const CICDPoint& start, const CICDPoint& end);
};

// The dialects: each stores the HPGL fields and one more word 1.
#define KV_DECLARE_HPGL_DIALECT(cls)                    \
    class cls : public CICDeviceHPGL                    \
    {                                                   \
        KV_DECLARE_SERIAL(cls)                          \
    public:                                             \
        cls();                                          \
        void Serialize(CArchive& ar) override;          \
    };

KV_DECLARE_HPGL_DIALECT(CICDeviceHPGL430)
KV_DECLARE_HPGL_DIALECT(CICDeviceHPGL500)
KV_DECLARE_HPGL_DIALECT(CICDeviceHPGLAlgotex)
KV_DECLARE_HPGL_DIALECT(CICDeviceHPGLEncad)
KV_DECLARE_HPGL_DIALECT(CICDeviceHPGLCalcomp)
KV_DECLARE_HPGL_DIALECT(CICDeviceHPGLSummaCut)
KV_DECLARE_HPGL_DIALECT(CICDeviceHPGLFlyPen)
KV_DECLARE_HPGL_DIALECT(CICDeviceHPGLPen)

#undef KV_DECLARE_HPGL_DIALECT

// A number of a command's text as the C library's atof reads it: blanks,
// an optional sign, digits with a point and an exponent; 0 for none.
double CommandNumber(const char* from, const char* to);
// CommandNumber that a reader converts to an int (a pen, a piece number, a
// machine code): false when it lies beyond int (or is no number).
bool CommandInt(const char* from, const char* to, int& value);
// Whether a command begins with the letters, ignoring case.
bool CommandStartsWith(const QByteArray& command, const char* prefix);
