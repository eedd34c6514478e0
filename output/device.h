#pragma once
// The output device base: a plotter, a cutter or an export format that plays
// a recorded vector job item by item as its command stream and reads such a
// stream back into jobs. A device is also the stored bundle of its user's
// settings (the device list keeps them in "flowout.cfg").
//
// Lengths are in 0.1 mm (dmm) unless said otherwise; device units are dmm
// times the device factor. Every command goes through the device's file
// object, an open QIODevice (a file, a port or a buffer) that the caller
// hands over with SetFile; a write that does not take all its bytes throws
// CICException, so a short write fails the whole output.

#include "geometry/dpoint.h"
#include "geometry/exception.h"
#include "output/flowitems.h"
#include "settings/flowparcelparams.h"
#include "views/linestyle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>

class CICFlow;
class CICFlowObject;
class CICFlowParcel;
class CICGeomObject;
class CICGeomPoint;
class CICGeomSegment;
class CICGeomSplain;
class QIODevice;

// What the devices read of the program settings; the program fills it
// before it drives a device, tests set it directly.
struct CICDeviceSettings
{
    QString programPath;              // "ProgramPath": folder of head and tail files
    int noAddGabaritsToHPGLFile = 0;  // the plain HPGL header leaves out "PS"
    int isoMoveKnifeToKrest = 0;      // ISO crosses move the knife to the point first

    static CICDeviceSettings& Current();
};

class CICDevice : public CObject
{
    KV_DECLARE_SERIAL(CICDevice)
public:
    enum : unsigned {
        IDS_CANNOT_OPEN_FOR_READING = 2142,
        IDS_CANNOT_WRITE = 2293,
        IDS_UNKNOWN_DEVICE = 2171,
        IDS_SHORT_WIDTH = 19620,
        IDS_SHORT_LENGTH = 19621,
        IDS_SHORT_FRAGMENT = 19622,
        IDS_REFUSED_ON_LOAD = 19623,
    };
    static constexpr int kVersion = 21;
    static constexpr int kCommandBufferSize = 262144;
    // Output is handed to the file object in pieces of this size.
    static constexpr qsizetype kFlushSize = 65536;

    // Kind flags: 4 an export format, 16 pen speed and acceleration editable.
    enum KindFlag { KindExport = 4, KindPenSpeed = 16 };
    // Option bits.
    enum Option {
        OptNewLines = 1,
        OptRemoveCoincident = 2,
        OptSmoothLines = 4,
        OptFragmentCheck = 8,
        OptNoExtents = 16,
        OptOverwrite = 32,
        OptSimplifiedHpgl = 64,
        OptJoinSmooth = 128,
        OptLineWidth = 256,
        OptVerticalWidth = 512,
        OptHorizontalWidth = 1024,
        OptSeparateGraphics = 2048,
        OptWithPieces = 4096,
    };
    enum Target { TargetPrinter = 0, TargetFolder = 1, TargetPort = 2 };
    // Separator sides and dash patterns by index.
    enum Side { SideBottom = 0, SideLeft = 1, SideRight = 2, SideTop = 3 };

    CICDevice();
    ~CICDevice() override;
    CICDevice(const CICDevice&) = delete;
    CICDevice& operator=(const CICDevice&) = delete;

    // Version word 21 and the settings in their stored order; loading takes
    // every older version, a field the version lacks keeps the value its
    // gate gives (or the kind's default). Each level below adds a word 1.
    void Serialize(CArchive& ar) override;
    // The settings of another device of any kind (through its stored form).
    void CopySettingsFrom(CICDevice& other);

    // ---- the lengths a job is laid out by: strip width, strip length and
    // fragment, each used while its switch is on
    enum Band { BandWidth = 0, BandLength = 1, BandFragment = 2 };
    static constexpr int kBandCount = 3;
    // Strips or fragments shorter than 1 mm would cut a job into
    // countless pieces.
    static constexpr double kMinBandLength = 10.0;
    static bool IsBandLengthAllowed(double length) { return length >= kMinBandLength && length < HUGE_VAL; }
    bool IsBandOn(Band band) const;
    double& BandSize(Band band);
    double BandSize(Band band) const { return const_cast<CICDevice*>(this)->BandSize(band); }
    // The message refusing a length of the band, shown in the units.
    static CICException BandLengthError(Band band, double length, int units);
    // BandLengthError of the first band that is on with a refused length.
    void CheckBandLengths() const;
    // What the last load refused (a band length it replaced), one message
    // each; the device list reports them.
    QStringList m_refusedOnLoad;

    // ---- the operations of the kinds
    virtual void WriteExtents() {}
    virtual void DrawCleave(const CICGeomObject& line);
    virtual void PrepareFlow(CICFlow& job) { (void)job; }
    virtual void BeginDetal(int number) { (void)number; }
    virtual void BeginContour() {}
    virtual void DrawGeom(const CICGeomObject& line);
    virtual void DrawSpline(const CICGeomSplain& spline) { (void)spline; }
    virtual void DrawSegment(const CICGeomSegment& segment) { (void)segment; }
    virtual void DrawCross(const CICGeomPoint& point, double a, double b) { (void)point; (void)a; (void)b; }
    virtual void SetPenWidth(double millimetres) { (void)millimetres; }
    virtual void SelectPen(int pen) { (void)pen; }
    virtual void EndStrip() {}
    virtual void BeginRead() {}
    virtual void ReadCommand() {}
    // 1 when the command read last starts a new page (shift set), else 0.
    virtual int ParseCommand(double& pageShift) { (void)pageShift; return 0; }
    virtual void EndPage(int flag) { (void)flag; }
    // HPGL and STD kinds: moves the job by (dx, dy) leaving a 1 dmm mark at
    // its old lower-left corner; nothing when both are within ±1.
    virtual void ApplyOffset(CICFlow& job, double dx, double dy) { (void)job; (void)dx; (void)dy; }
    // The file's pages into jobs of the parcel (emptied first); 2142 when
    // the file cannot be opened, the parcel then holds one empty job.
    virtual void ImportFile(CICFlowParcel& parcel, const QString& path);
    virtual void OutputFlowObject(CICFlowObject& item);
    virtual void WriteHeader() {}
    // With head and tail files on, the head file's bytes unchanged; 2142
    // when it cannot be read.
    virtual void CopyHeadFile();
    // With head and tail files on, the tail file's bytes after the job when
    // the file is there; the STD kind's files end with their records.
    virtual void CopyTailFile();

    // The extension of output files when none is set ("plt" for HPGL).
    virtual QString DefaultExtension() const { return QString(); }

    // ---- conversions
    void ResetOutputState();
    CICDPoint ToDevice(double x, double y) const
    {
        if (!m_bSeparateCalibration)
            return CICDPoint(x * m_dFactor, y * m_dFactor);
        const CICDPoint p = Calibrated(x, y);
        return CICDPoint(p.x * m_dFactor, p.y * m_dFactor);
    }
    CICDPoint ToDeviceFeed(double x, double y) const;
    CICDPoint FromDevice(double x, double y) const;
    CICDPoint FromDeviceFeed(double x, double y) const;
    // Points and lengths read back from a file lie within this many dmm of
    // the origin (10 km): a number beyond, or none, is damage, and the
    // command that carries it is skipped.
    static constexpr double kMaxReadLength = 1e8;
    // FromDevice of a point a file gives; false, with nothing set, when it
    // lies beyond kMaxReadLength.
    bool ReadPoint(double x, double y, CICDPoint& point) const;
    // FromDeviceFeed of a fed length a file gives, the same way.
    bool ReadFeedLength(double x, double& length) const;
    // Width and height of the current job in device units.
    CICDSize GetJobExtents() const;
    // Where the pen parks after the output: the park shifts in device
    // units, from the job's right and top edges when those options are on.
    CICDPoint ParkPoint() const;
    // The whole file; empty when it is empty. 2142 when it cannot be read.
    static QByteArray ReadWholeFile(const QString& path);
    void SetNewLines(bool on) { SetOption(OptNewLines, on); }
    bool GetNewLines() const { return HasOption(OptNewLines); }
    bool HasOption(int bit) const { return (m_nOptions & bit) != 0; }
    void SetOption(int bit, bool on) { m_nOptions = on ? (m_nOptions | bit) : (m_nOptions & ~bit); }

    // ---- output: the file object and the job being written or read
    void SetFile(QIODevice* file) { m_pFile = file; }
    QIODevice* GetFile() const { return m_pFile; }
    void SetCurrentJob(CICFlow* job) { m_pJob = job; }
    CICFlow* GetCurrentJob() const { return m_pJob; }
    // Writes what the device holds back to its file object (at the end of
    // an output; the kinds write through a buffer).
    void Flush();
    // The path the stream goes to, for messages.
    QString m_strFileName;

    // ---- the head file: ProgramPath and the name, which must stay inside
    // that folder. Empty when the check fails.
    QString HeadFilePath() const;
    QString TailFilePath() const;
    // The head file's path; 2142 with the path when the name fails the
    // check.
    QString RequireHeadFile() const;

    // ---- the stored settings
    QString m_strName;
    double m_dFactor = 1.0;
    double m_dFeedFactor = 1.0;
    int m_bSeparateCalibration = 0;
    double m_dX1 = 1.0, m_dX2 = 1.0, m_dXLength = 16000.0;
    double m_dY1 = 1.0, m_dY2 = 1.0, m_dYLength = 10000.0;
    int m_nUnits = 2;
    int m_nOutputTarget = TargetPrinter;
    QString m_strPrinter;
    QString m_strFolder;
    QString m_strPort;
    int m_nPortSpeed = 9600;
    int m_nPortParity = 0;        // index: None, Odd, Even, Mark, Space
    int m_nPortDataBits = 8;
    int m_nPortStopBits = 0;      // index: 1, 1.5, 2
    QString m_strPortCommand;
    int m_bHeadTail = 0;
    QString m_strHeadFile;
    QString m_strTailFile;
    QString m_strExtension;
    QString m_strViewer;
    double m_dWidth = 16000.0;
    int m_bSplitByWidth = 0;
    double m_dLength = 150000.0;
    int m_bSplitByLength = 0;
    int m_bFragmentation = 0;
    double m_dFragment = 4000.0;
    double m_dFragmentBottom = 0.0;
    double m_dFragmentLeft = 0.0;
    double m_dStripLeft = 0.0;
    int m_bSeparator[4] = {1, 1, 1, 1};   // by Side
    int m_bDash[4] = {0, 0, 0, 0};
    CICLineStyle m_dash[4];
    double m_dSeparatorWidth = 0.0;
    int m_bPaperFeed = 0;
    int m_bFeedByFL = 0;
    double m_dFeedReserve = 100.0;
    int m_nSortByPen = 0;         // 0 none, 1 ascending, 2 descending
    int m_nSlowDown = 0;
    int m_nRotateStrips = 0;      // 0 none, 1 all but the first, 2 even, 3 odd
    int m_nPenSpeed = 60;
    int m_nPenAcceleration = 60;
    int m_bMovePen = 0;
    int m_bNewOrigin = 0;
    int m_bRelativeRight = 1;
    int m_bRelativeTop = 0;
    double m_dParkX = 100.0;
    double m_dParkY = 0.0;
    int m_bPenFilter = 0;
    QString m_strFirstPen = QStringLiteral("1");
    QString m_strLastPen = QStringLiteral("2");
    double m_dToolOffsetX = 0.0;
    double m_dToolOffsetY = 0.0;
    int m_bBlockKnifeLift = 0;
    double m_dBlockAngle = 0.0;
    int m_bMonochrome = 1;
    double m_dMinLineWidth = 1.0;
    double m_dVerticalWidth = 5.0, m_dVerticalMinLength = 50.0;
    double m_dHorizontalWidth = 5.0, m_dHorizontalMinLength = 50.0;
    double m_dNotchShift = 0.0;
    double m_dTolerance = 1.0;
    CICFlowParcelParams m_jobParams;
    int m_nOptions = OptOverwrite;

    // ---- run-time
    // Smooth lines go as chords to a device that does not take them (the
    // output driver's choice; off, such lines write nothing).
    bool m_bSplineChords = false;
    QString m_strTypeName;
    int m_nKindFlags = 1;
    QString m_strPenFilter;       // the pen that passes the filter now

protected:
    // What the HPGL and STD kinds do for ApplyOffset.
    static void ApplyOffsetMark(CICFlow& job, double dx, double dy);
    // The word of a level below the base: written 1, read and ignored.
    static void SerializeLevelWord(CArchive& ar);

    // Buffered output; every command goes through here.
    void Write(const char* data, qsizetype size);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    void Write(const char* text);
    // Straight to the file object, every byte or CICException 2293.
    void WriteThrough(const char* data, qsizetype size);
    // Room for a short command formatted in place (at most 128 bytes):
    // the place to write it, then Commit with its end.
    char* Reserve()
    {
        if (!m_out || m_outSize + 128 > kFlushSize)
            MakeRoom();
        return m_out.get() + m_outSize;
    }
    void Commit(const char* end) { m_outSize = end - m_out.get(); }
    // A command of the buffer being read: bytes up to and including the
    // terminator or 0xFF (kept only up to the buffer's size).
    void ReadTerminated(char terminator);
    // The next byte of the input; false at its end.
    bool ReadByte(char& c);

    QIODevice* m_pFile = nullptr;
    CICFlow* m_pJob = nullptr;
    // Output waiting for the file object: written at Flush and when full.
    std::unique_ptr<char[]> m_out;
    qsizetype m_outSize = 0;
    QByteArray m_command;         // the command read last
    bool m_bPenUp = true;
    int m_nCurrentPen = 0;
    double m_dCurrentWidth = 0.0;
    double m_dCurrentX = 0.0, m_dCurrentY = 0.0;

private:
    // The separate calibration of a point (dmm), before any factor.
    CICDPoint Calibrated(double x, double y) const;
    // The line being dispatched and its kind, while OutputFlowObject runs
    // (its drawing operations ask about the same line).
    mutable const CICGeomObject* m_pShapeOf = nullptr;
    mutable GeomKind m_shape = GeomKind::Other;
    GeomKind ShapeOf(const CICGeomObject* line) const;
    void MakeRoom();
    void SerializeStore(CArchive& ar);
    void SerializeLoad(CArchive& ar);
    // The chords of a smooth line as segments.
    void DrawChords(const CICGeomSplain& spline);
    // The extra strokes of a segment of special width (bit 512 or 1024).
    void DrawWideSegment(const CICGeomSegment& segment, bool vertical);
};

// Integers of device commands: the device units rounded half away from zero.
// (RoundToInt of the geometry kernel, inline for the output loops.)
inline long DeviceRound(double value)
{
    const double r = value > 0 ? value + 0.5 : value - 0.5;
    if (!(r < 2147483647.0))
        return r != r ? 0 : 2147483647L;   // NaN, or beyond the int range
    return r <= -2147483648.0 ? -2147483648L : long(int(r));
}
// "%ld" of a value into text; returns the end.
char* AppendLong(char* out, long value);
