#pragma once
// The objects a draft's records own: the common base with its kind tests
// and copy helpers, the geometry wrapper, the variable, the text sign and
// the picture. A draft object knows its record and draft, so it can give its
// name and reach the document; it draws through the drawing layer.

#include "draft/draftrecordref.h"
#include "geometry/geomobject.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomtypefilter.h"
#include "platform/smallblocks.h"
#include "tabulon/dataobject.h"
#include "views/dib.h"

#include <QString>
#include <QStringList>
#include <cstring>
#include <memory>
#include <vector>

class QPainter;
class CICDraft;
class CICDraftObject;
class CICDrawVector;
class CICGeomLine;
class CICGeomSurface;

using CICDraftObjectArray = std::vector<std::unique_ptr<CICDraftObject>>;
using CICDraftRecordArray = std::vector<BYTE*>;

// A new object of the geometry's class copying it (null for null).
std::unique_ptr<CICGeomObject> CopyGeomObject(const CICGeomObject* source);

// Order number of a piece that has none.
constexpr int DETAL_NOT_NUMBERED = 2147483647;

// The type filter below the draft reads the owned geometry and a piece's
// order number through CICDraftObjectView.
class CICDraftObject : public CICDataObject, public CICDraftObjectView
{
    KV_DECLARE_SERIAL(CICDraftObject)
public:
    CICDraftObject();
    ~CICDraftObject() override;
    CICDraftObject(const CICDraftObject&) = delete;
    CICDraftObject& operator=(const CICDraftObject&) = delete;
    // A run frees the whole draft and makes it again: objects made one
    // after another then sit one after another, and a free is a list push.
    static void* operator new(size_t size) { return kv::AllocateSmallBlock(size); }
    static void operator delete(void* block, size_t size) noexcept { kv::FreeSmallBlock(block, size); }

    // Takes the source's draft and record and a copy of its geometry.
    void CopyData(CICDataObject* source) override;
    int CompareTo(CICDataObject* other) override;
    virtual void Draw(QPainter* dc, CICDrawVector* dv);
    virtual void DrawGl(CICDrawVector* dv);
    virtual int GetExtraFlag() const { return 0; }
    virtual QString GetInfoText();

    void SetRecord(CICDraft* draft, BYTE* record);
    // The record while it is still in the draft, else null.
    BYTE* GetRecord() const;
    CICDraft* GetDraft() const { return m_record.GetDraft(); }
    const CICDraftRecordRef& GetRecordRef() const { return m_record; }
    // Column 1 of the record; empty without one.
    QString GetName() const;
    // The same read in place where the record holds it (else in spare).
    QStringView GetNameView(QString& spare) const;

    CICGeomObject* GetGeom() const { return m_pGeom.get(); }
    CICGeomObject* GetOwnedGeom() const override { return m_pGeom.get(); }
    // Pieces give their order number, other objects none.
    bool GetPieceOrder(int32_t* order) const override
    {
        if (!IsDetal())
            return false;
        *order = GetDetalOrderNumber();
        return true;
    }
    // Deletes the owned geometry and takes the given one.
    void SetGeom(CICGeomObject* geom);
    void SetGeom(std::unique_ptr<CICGeomObject> geom);

    // Distance between two objects (a piece measured from its border);
    // the parameters of the nearest points go to tThis and tOther.
    double DistanceTo(CICDraftObject* other, double* tThis, double* tOther, int withinEnds);
    // The surface that column 9 of the record refers to, else null.
    CICGeomSurface* GetSurfaceGeom() const;

    // Kind tests.
    int IsPoint() const;
    int IsLine() const;
    int IsPoint3d() const;
    int IsLine3d() const;
    int IsSurface() const;
    int IsSpatial() const;
    int IsPicture() const;
    int IsSheet() const;
    int IsSign() const;
    int IsVariable() const;
    // Pieces answer 1.
    virtual int IsDetal() const { return 0; }

    // Copy helpers of the operators; see each for its result.
    int AddRecordTo(CICDraftRecordArray* records) const;
    int AddCopyTo(CICDraftObjectArray* objects) const;
    int AddLineCopyWithEnds(const CICDraftObject* start, const CICDraftObject* end, CICDraftObjectArray* objects) const;
    int AddLine3dCopyWithEnds(const CICDraftObject* start, const CICDraftObject* end, CICDraftObjectArray* objects) const;
    void AddLinePieceCopy(double t1, double t2, CICDraftObjectArray* objects, const double* dx = nullptr,
                          const double* dy = nullptr, const double* angle = nullptr,
                          const CICGeomPoint* centre = nullptr) const;
    // A new object of this class copying this one (geometry included).
    std::unique_ptr<CICDraftObject> MakeCopy() const;

    // What the draft asks of pieces; other objects answer the defaults.
    virtual int GetDetalOrderNumber() const { return DETAL_NOT_NUMBERED; }
    // 1 when the piece uses the record (a contour line, point or vector).
    virtual int UsesRecord(const BYTE* record) const { (void)record; return 0; }
    // A line of the draft was edited: 1 when a contour uses it.
    virtual int UpdateContourLineParamsFor(const CICGeomLine* line) { (void)line; return 0; }
    // The line parameters of every contour, kept before such an edit so that
    // a step back puts them back; empty when no contour uses the line.
    virtual std::vector<double> GetContourLineParams(const CICGeomLine* line) const
    {
        (void)line;
        return {};
    }
    virtual void SetContourLineParams(const std::vector<double>& params) { (void)params; }
    // After a post: a piece takes its record's name and rebuilds itself.
    virtual void AfterPostInDraft() {}
    // Gives the record's colour (0x00BBGGRR) to the object's drawing; the
    // geometry refers to the object's own copy of it.
    virtual void ApplyColour(uint32_t colour);
    // The object draws with its kind's pen again although its record keeps
    // the colour; later posts of the record leave it so, until a colour is
    // applied again.
    void ClearColour();
    bool IsColourCleared() const { return m_nColourState == ColourCleared; }
    const uint32_t* GetColour() const { return m_nColourState == ColourApplied ? &m_nColour : nullptr; }
    // The border point nearest to p by |dx| + |dy|; false without a border.
    virtual bool GetNearestBorderPoint(const CICGeomPoint& p, CICGeomPoint* out) const;
    // The middle of the object's extent; false when it has none.
    virtual bool GetExtentMiddle(double* x, double* y) const;

protected:
    std::unique_ptr<CICGeomObject> m_pGeom;
    // Holds the draft also without a record.
    CICDraftRecordRef m_record;
    uint32_t m_nColour = 0;
    // A fresh object takes its record's colour at the next post; a cleared
    // one keeps drawing without it.
    enum ColourState : int { ColourUnset, ColourApplied, ColourCleared };
    int m_nColourState = ColourUnset;
};

class CICDraftGeomObject : public CICDraftObject
{
    KV_DECLARE_SERIAL(CICDraftGeomObject)
public:
    CICDraftGeomObject() = default;
    explicit CICDraftGeomObject(std::unique_ptr<CICGeomObject> geom);

    virtual void Rotate(double angle, double cx, double cy);
    virtual void MovePolar(double distance, double direction);
    virtual void Move(double dx, double dy);
    void Mirror(const CICGeomSegment* axis);
};

// Two texts a draft object keeps in one block beside the draft's objects
// (see AllocateSmallBlock): freeing the draft then touches no heap block of
// its own for them, an object whose texts are both empty owns no block, and
// the pair takes two words of the object.
class CICDraftTextPair
{
public:
    CICDraftTextPair() = default;
    CICDraftTextPair(QStringView first, QStringView second) { Assign(first, second); }
    CICDraftTextPair(const CICDraftTextPair& other) { Assign(other.FirstView(), other.SecondView()); }
    CICDraftTextPair& operator=(const CICDraftTextPair& other)
    {
        if (this != &other) {
            CICDraftTextPair copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~CICDraftTextPair() { kv::FreeSmallBlock(m_pUnits, Bytes(size_t(m_nFirst) + size_t(m_nSecond))); }

    QStringView FirstView() const { return QStringView(m_pUnits, m_nFirst); }
    QStringView SecondView() const { return QStringView(m_pUnits + m_nFirst, m_nSecond); }
    // Null strings for empty texts.
    QString First() const { return m_nFirst > 0 ? FirstView().toString() : QString(); }
    QString Second() const { return m_nSecond > 0 ? SecondView().toString() : QString(); }
    void SetFirst(QStringView text)
    {
        CICDraftTextPair copy(text, SecondView());
        Swap(copy);
    }
    void SetSecond(QStringView text)
    {
        CICDraftTextPair copy(FirstView(), text);
        Swap(copy);
    }

private:
    static size_t Bytes(size_t length) { return length * sizeof(char16_t); }
    void Assign(QStringView first, QStringView second);
    void Swap(CICDraftTextPair& other) noexcept
    {
        std::swap(m_pUnits, other.m_pUnits);
        std::swap(m_nFirst, other.m_nFirst);
        std::swap(m_nSecond, other.m_nSecond);
    }

    char16_t* m_pUnits = nullptr;
    int32_t m_nFirst = 0;
    int32_t m_nSecond = 0;
};

class CICDraftVariable : public CICDraftObject
{
    KV_DECLARE_SERIAL(CICDraftVariable)
public:
    CICDraftVariable() = default;
    // Views: the texts are copied into the pair, no string is shared.
    CICDraftVariable(double value, QStringView comment, QStringView formula = {});

    // Value (8 bytes) and comment; the formula text is not stored.
    void Serialize(CArchive& ar) override;
    void CopyData(CICDataObject* source) override;
    int CompareTo(CICDataObject* other) override;
    QString GetInfoText() override;

    void SetValue(double value) { m_dValue = value; }
    double GetValue() const { return m_dValue; }
    void SetComment(const QString& text) { m_texts.SetSecond(text); }
    QString GetComment() const { return m_texts.Second(); }
    void SetFormulaText(const QString& text) { m_texts.SetFirst(text); }
    QString GetFormulaText() const { return m_texts.First(); }

private:
    double m_dValue = 0.0;
    // The formula text first, then the comment.
    CICDraftTextPair m_texts;
};

class CICDraftObjectSign : public CICDraftObject
{
    KV_DECLARE_SERIAL(CICDraftObjectSign)
public:
    void CopyData(CICDataObject* source) override;
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    QString GetInfoText() override;

    // A new text may fail anew: its errors are shown again.
    void SetSourceText(const QString& text)
    {
        m_strSource = text;
        m_arReportedErrors.clear();
    }
    const QString& GetSourceText() const { return m_strSource; }
    const QString& GetShownText() const { return m_strShown; }
    // Anchor point with the offsets; 0 (point unchanged) when the anchor is
    // neither a point, a line nor a piece.
    int GetAnchorPoint(CICGeomPoint* point) const;
    int RefersToRecord(const BYTE* record) const;
    // Shown text := source text with each "%VAR expr%" replaced by its value.
    void UpdateText();
    void CollectVariableNames(const QString& text);

    void SetAnchor(CICDraft* draft, BYTE* record) { m_anchor = CICDraftRecordRef(draft, record); }
    BYTE* GetAnchor() const { return m_anchor.Get(); }
    void AddExtraRecord(CICDraft* draft, BYTE* record) { m_arExtraRecords.emplace_back(draft, record); }
    int GetExtraRecordCount() const { return int(m_arExtraRecords.size()); }
    // The extra record i (null once it left the draft); a bad index raises
    // the invalid-argument exception.
    BYTE* GetExtraRecord(int i) const;
    const QString& GetExtraText(int i) const;
    void SetExtraText(int i, const QString& text);
    const QStringList& GetVariableNames() const { return m_arVariableNames; }

    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    double m_dAngle = 0.0;

private:
    CICDraftObject* AnchorObject() const;
    // Adds the formula or variable names of one "%VAR" expression.
    void AddNamesOf(const QString& expression, bool variablesToo);
    // Reports a calculation error once per text (output window when an
    // interpreter is attached).
    void ReportCalcError(const QString& message);

    QString m_arExtraTexts[4];
    QString m_strSource;
    QString m_strShown;
    CICDraftRecordRef m_anchor;
    std::vector<CICDraftRecordRef> m_arExtraRecords;
    QStringList m_arVariableNames;
    // Texts whose calculation error was already shown.
    QStringList m_arReportedErrors;
};

class CICDraftObjectBMP : public CICDraftObject
{
    KV_DECLARE_SERIAL(CICDraftObjectBMP)
public:
    CICDraftObjectBMP();
    void CopyData(CICDataObject* source) override;
    void Draw(QPainter* dc, CICDrawVector* dv) override;

    // 1 when the picture file was read.
    int LoadPicture(const QString& path);
    void UpdateFrame();
    void MovePicture(double dx, double dy);
    // Turns the bitmap into the bounding box of the turned picture; mode is
    // the colour (R + G·256 + B·65536) of the corners it leaves uncovered.
    void RotatePicture(double angle, int mode);

    CDib& GetDib() { return m_dib; }
    const CICGeomSegment& GetFrameSegment(int i) const;
    void SetScale(double scale) { m_dScale = scale; }
    double GetScale() const { return m_dScale; }
    void SetOrigin(double x, double y) { m_origin.x = x; m_origin.y = y; }
    const CICGeomPoint& GetOrigin() const { return m_origin; }

private:
    CDib m_dib;
    CICGeomSegment m_frame[4];
    double m_dScale = 1.0;
    CICGeomPoint m_origin;
};
