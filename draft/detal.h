#pragma once
// The pattern piece: an ordered list of elements (contours, points and
// vectors, each with a kind giving its role), a text written along a base
// segment, and the cutting information. A draft piece's elements refer to
// draft records; a model piece's elements own their geometry.

#include "draft/detaldevicejob.h"
#include "draft/detalobject.h"
#include "geometry/geomsegment.h"

#include <QString>
#include <QStringList>

#include <functional>

class CICDetalContour;
class CICDetalModel;
class CICEnvironment;
class CICLineStyleNamed;

// The cutting information of a piece: class, counts of main and mirrored
// copies, fabric repeat allowances, alignment and allowed grain deviation.
class CICDetalInfo : public CObject
{
    KV_DECLARE_SERIAL(CICDetalInfo)
public:
    CICDetalInfo() = default;

    // Version word 1, alignment, mirrored warp, mirrored weft, deviation,
    // warp, weft, main count, mirrored count, class (wide when the Unicode
    // flag is set, else 8-bit; either form is read).
    void Serialize(CArchive& ar) override;
    // Class emptied, mirrored 0, main 1, the six values 0; the Unicode
    // flag stays.
    void Reset();
    // Every stored field; the two mirrored repeats change places, so a copy
    // of a copy has the first piece's values again.
    void CopyFrom(const CICDetalInfo& other);
    // Every stored field as it stands: a record's own copy of its piece
    // (kept for undo, or read twice from a file) is the same piece.
    void CopyKept(const CICDetalInfo& other);
    // Equal classes and counts, the six values within 0.0001, the mirrored
    // repeats crossed as the copy crosses them.
    int IsEqual(const CICDetalInfo& other) const;

    // Below this the grain direction is free.
    static constexpr double FREE_DEVIATION = -999.0;

    QString m_strClass;
    int32_t m_nMirroredCount = 0;
    int32_t m_nMainCount = 1;
    double m_dAlignment = 0.0;
    double m_dMirroredWeft = 0.0;
    double m_dMirroredWarp = 0.0;
    double m_dWeft = 0.0;
    double m_dWarp = 0.0;
    double m_dDeviation = 0.0;
    int32_t m_bUnicode = 0;   // not stored
};

class CICDetal : public CObject
{
    KV_DECLARE_SERIAL(CICDetal)
public:
    enum : unsigned { IDS_DISTORTED_NOTCH = 10049, IDS_DISTORTED_SLANT_NOTCH = 10050 };

    CICDetal();
    ~CICDetal() override;
    CICDetal(const CICDetal&) = delete;
    CICDetal& operator=(const CICDetal&) = delete;

    // Version word 1, int32 element count, the elements as objects, the
    // info. A load first clears the piece; a failed one keeps the elements
    // read so far and passes the archive exception on.
    void Serialize(CArchive& ar) override;

    void Clear();
    void DeleteObjects();

    virtual void GetLineRange(const CICGeomLine* line, double& from, double& to) const;
    virtual int UpdateBaseSegment();
    // Into a device job the piece reports its removed close notches and
    // the notches the device distorted to the job (AddReport).
    virtual void Draw(QPainter* dc, CICDrawVector* dv);
    // A report text with the piece's own values put in for its
    // placeholders; the base has none and asks the owner that lent it a
    // filler while it draws the piece, else leaves the text.
    virtual QString ExpandReport(const QString& text) const
    {
        return m_reportFiller ? m_reportFiller(text) : text;
    }
    // Lent by the draft object that holds the piece for the time it draws
    // (null takes it back); not copied.
    void SetReportFiller(std::function<QString(const QString&)> filler) { m_reportFiller = std::move(filler); }
    virtual void DrawName(QPainter* dc, CICDrawVector* dv);
    virtual QString GetName() const { return QString(); }
    // On a throwing element copy the elements copied so far stay.
    virtual void CopyFrom(const CICDetal* other);
    virtual int IsEqual(const CICDetal* other) const;
    virtual void Rotate(double angle, double cx, double cy);
    virtual void GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const;

    // The construction environment of the model the piece lies in, handed
    // to every element (those added later too); not stored, copied.
    void SetEnvironment(const CICEnvironment* environment);
    const CICEnvironment* GetEnvironment() const { return m_pEnvironment; }

    // Elements.
    int GetObjectCount() const { return int(m_elements.size()); }
    void AddObject(std::unique_ptr<CICDetalObject> element);
    // Appends a copy of element (of its class); its index.
    int AddCopy(const CICDetalObject* element);
    // CInvalidArgException outside 0..n-1.
    CICDetalObject* GetObjectAt(int i) const;
    void RemoveObjectAt(int i);
    int CountObjectsOfKind(const CRuntimeClass* kindClass) const;
    CICDetalObject* FindObjectOfKind(const CRuntimeClass* kindClass, int n) const;
    CICDetalContour* GetBorder() const;
    void RemoveObjectOfKind(const CRuntimeClass* kindClass, int n);
    void RemoveObjectsOfKind(const CRuntimeClass* kindClass);
    CICDetalObject* FindCoupon(const QString& text, int number) const;
    void SetBaseLineFlag(int value);
    void SetColour(const uint32_t* colour, int bordersOnly, int onlyColoured);
    void ApplyMarkStyles(const CICLineStyleNamed* style);
    void UpdateNotchesAndBaseLines();
    int GetMarkSegment(CICGeomSegment& segment) const;
    void UpdateContourLineParams(int value);
    int UpdateContourLineParamsFor(const CICGeomLine* line);
    void CollectRecords(CICDraftRecordArray& records) const;
    int GetPointCount() const;
    void GetPoints(std::vector<CICDPoint>& points) const;

    void Move(double dx, double dy);
    void Mirror(const CICGeomSegment* segment);
    void MoveToOrigin();

    // Spreads the piece along cuts (the draft piece's copy): per cut i its
    // segment, point names, openings and types at both ends, name pattern
    // and the draft records of its two points (records[2i], records[2i+1]).
    // Later cuts follow the opening of earlier ones.
    struct SpreadCuts
    {
        std::vector<std::unique_ptr<CICGeomSegment>> segments;
        QStringList names1, names2;
        std::vector<double> open1, open2;
        std::vector<int> types1, types2;
        QStringList patterns;
        CICDraftRecordArray records;
    };
    void Spread(SpreadCuts& cuts, int extendCut);

    // The distorted-notch lines of a contour written to a device that
    // changed the given segments (device coordinates), appended to report.
    static void ReportDistortedNotches(const CICDetalContour& contour, CICDrawVector* dv,
                                       const std::vector<CICDeviceSegment>& segments, QString& report);
    // Expands the first "_SUBSTR(SOURCE;DELIMITER;N;MODE)" of a label text;
    // separator is the list separator of the settings.
    static void ExpandSubstr(QString& text, QChar separator = QLatin1Char(';'));

    // The model piece of a draft piece: elements made standalone, unfolded
    // at bend points, a grain line when there is none, turned so that the
    // grain runs along +x and, with moveToOrigin, moved to the origin.
    // Faults are shown in message boxes.
    std::unique_ptr<CICDetalModel> CreateModel(const QString& name, int defaultDirection,
                                               const std::vector<double>& grainAngles, int moveToOrigin) const;
    // Grain direction of a line from (x1, y1) to (x2, y2): the arc cosine
    // of dx / d, negated when it points down; 0 for a horizontal line
    // (either way) and for points closer than 0.0001.
    static double GrainAngle(double x1, double y1, double x2, double y2);
    // Direction of the i-th BaseLine element; 0 without one.
    double GetGrainAngleOf(int i) const;
    void GetCentre(double* x, double* y, int borderOnly) const;
    void MirrorAboutGrain();
    // 0 when the fold is off the border (a message box with the name), else 1.
    int UnfoldAtBendPoints(const QString& name = QString());
    int RotateToLine(int toStretchLine);
    void ScaleAlongStretchLine(double kx, double ky, double cx, double cy);

    CICDetalInfo& GetInfo() { return m_info; }
    const CICDetalInfo& GetInfo() const { return m_info; }
    const CICGeomSegment& GetBaseSegment() const { return m_baseSegment; }

    QString m_strText;
    int32_t m_bReverseCut = 0;
    int32_t m_bUnicode = 0;

protected:
    // The text through the inscription dictionary when the draw parameters
    // ask for translated inscriptions.
    QString GetShownText(const CICDrawVector* dv) const;

    CICDetalObjectArray m_elements;
    CICGeomSegment m_baseSegment;
    CICDetalInfo m_info;

private:
    void CheckIndex(int i) const;
    // A new element takes the piece's environment when the piece has one.
    void Adopt(CICDetalObject& element) const;

    const CICEnvironment* m_pEnvironment = nullptr;
    std::function<QString(const QString&)> m_reportFiller;
};
