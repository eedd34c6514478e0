#pragma once
// Investronica devices: the command files of the cutting machine and of the
// plotter, and the ISO programs for the automatic cutting table or the
// plotter; each writes jobs and reads its own files back.

#include "output/device.h"

#include "geometry/geomsplain.h"

class CICDeviceInves : public CICDevice
{
    KV_DECLARE_SERIAL(CICDeviceInves)
public:
    static constexpr int kBlockLimit = 246;

    CICDeviceInves();
    // The base settings and a word 1 (the kinds add none).
    void Serialize(CArchive& ar) override;

    // The pen number is the tool; widths are not written.
    void SelectPen(int pen) override { SelectTool(pen); }
    void SetPenWidth(double) override {}
    void SelectTool(int tool) { m_nTool = tool; }
    int GetTool() const { return m_nTool; }

    // Cutter and plotter: the command's length joins the block count; past
    // the limit, or for a negative length, the block end is written first
    // and the count starts again.
    void CheckBlockLength(int length);

protected:
    // The kinds' shared point list of a cutter or plotter command: "P", the
    // count, then X and Y of each point, up to the ";". False when it does
    // not fit.
    bool ReadPointList(const char* text, const char* end, std::vector<CICDPoint>& points) const;
    // A segment for two points, a spline through more.
    void AddPointList(const std::vector<CICDPoint>& points, bool notch);
    // The command read last without its leading line feed.
    QByteArray CommandText() const;

    // The block check, then the command.
    void WriteChecked(const char* text, qsizetype size);
    void WriteChecked(const QByteArray& text) { WriteChecked(text.constData(), text.size()); }
    // "C0;\n" for the cutter, "C4;\n" for the plotter.
    virtual const char* BlockEnd() const { return ""; }

    int m_nTool = 1;
    int m_nBlockBytes = 0;
    // "X%ldY%ld" of a point in device units.
    static char* AppendPoint(char* out, const CICDPoint& p);
    // A command over points in device units: the code, "P" and the count,
    // each point, ";" and a line feed; with breakLines a line feed after
    // every fourth point that is neither the first nor the last.
    static QByteArray PointListCommand(const char* code, const std::vector<CICDPoint>& points, bool breakLines);
    // The device points of a segment's ends and of a spline's nodes.
    std::vector<CICDPoint> DevicePoints(const CICGeomSegment& segment) const;
    std::vector<CICDPoint> DevicePoints(const CICGeomSplain& spline) const;
};

class CICDeviceInvesCutter : public CICDeviceInves
{
    KV_DECLARE_SERIAL(CICDeviceInvesCutter)
public:
    CICDeviceInvesCutter();
    void DrawCleave(const CICGeomObject& line) override;
    void BeginDetal(int number) override;
    void DrawSpline(const CICGeomSplain& spline) override;
    void DrawSegment(const CICGeomSegment& segment) override;
    void DrawCross(const CICGeomPoint& point, double a, double b) override;
    void EndStrip() override;
    void ReadCommand() override { ReadTerminated(';'); }
    int ParseCommand(double& pageShift) override;
    void WriteHeader() override;

protected:
    const char* BlockEnd() const override { return "C0;\n"; }
};

class CICDeviceInvesPlotter : public CICDeviceInves
{
    KV_DECLARE_SERIAL(CICDeviceInvesPlotter)
public:
    CICDeviceInvesPlotter();
    void DrawSpline(const CICGeomSplain& spline) override;
    void DrawSegment(const CICGeomSegment& segment) override;
    void EndStrip() override;
    void ReadCommand() override { ReadTerminated(';'); }
    int ParseCommand(double& pageShift) override;
    void EndPage(int flag) override;
    void WriteHeader() override;

protected:
    const char* BlockEnd() const override { return "C4;\n"; }

private:
    const char* PenCode() const { return m_nTool == 1 ? "C518" : "C262"; }
    void WriteFeed(double length);
};

class CICDeviceInvesIso : public CICDeviceInves
{
    KV_DECLARE_SERIAL(CICDeviceInvesIso)
public:
    CICDeviceInvesIso();
    void DrawCleave(const CICGeomObject& line) override;
    void BeginDetal(int number) override;
    void BeginContour() override { m_bContourStart = 1; }
    void DrawSpline(const CICGeomSplain& spline) override;
    void DrawSegment(const CICGeomSegment& segment) override;
    void DrawCross(const CICGeomPoint& point, double a, double b) override;
    void EndStrip() override;
    void ReadCommand() override { ReadTerminated('*'); }
    int ParseCommand(double& pageShift) override;
    void WriteHeader() override;
    void BeginRead() override;
    QString DefaultExtension() const override { return QStringLiteral("iso"); }
    // A line feed after a command when option bit 1 is set.
    void WriteNewLine();

protected:
    // One command and its line end.
    void WriteLine(const char* text, qsizetype size);
    // Adds the collected nodes to the job: a spline from three, a segment
    // from two; the collector keeps the last node.
    void FlushCollector();

    int m_nPiece = 1;
    int m_bContourStart = 1;
    CICGeomSplain m_collector;
};

class CICDeviceInvesIsoPlotter : public CICDeviceInvesIso
{
    KV_DECLARE_SERIAL(CICDeviceInvesIsoPlotter)
public:
    CICDeviceInvesIsoPlotter();
};
