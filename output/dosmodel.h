#pragma once
// Model files of the older DOS version: a graded model with its size and
// height grid, the form number of every valid combination and the pattern
// pieces, each as one base form with grading increments or with every form
// stored whole. CICDosModel reads such a file into memory; grading the
// pieces and turning them into pattern pieces of a model is the import's
// job. The valid combinations of older files may live in a DOS set file
// (DosSetPath folder) or in the shared "sets.dat" (Kroveta2Path folder).

#include "platform/cobject.h"

#include <QByteArray>
#include <QStringList>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class CICDosModel;
class CICDetalContourModel;
class CICDetalModel;
class CICModel;

// A point of a piece; the type drives grading and conversion.
struct CMPoint
{
    int type = 0;
    int x = 0;
    int y = 0;
};

// Contour kinds of a form.
enum : int {
    DOS_CONTOUR_OUTLINE = 0,
    DOS_CONTOUR_INNER = 1,     // sub-kind says which element
    DOS_CONTOUR_BASELINE = 2,  // two points per base line
    DOS_CONTOUR_KEPT = 3,      // kept in the file, not converted
    DOS_CONTOUR_CROSSES = 4,
};

struct CICDosContourDesc
{
    int kind = 1;
    int subKind = 0;
};

// One form (size and height) of a piece.
class CGradForm : public CObject
{
public:
    int m_nSize = 0;
    int m_nHeight = 0;
    int m_nReserved = 0;   // always 0
    std::vector<std::vector<CMPoint>> m_arContours;
    std::vector<CICDosContourDesc> m_arDescs;   // one per contour
};

// A piece ("лекало") of a DOS model.
class CICDosLek : public CObject
{
    KV_DECLARE_DYNAMIC(CICDosLek)
public:
    ~CICDosLek() override;

    // Appends a base contour of pointCount zero points and its descriptor.
    virtual void AddContour(int kind, int pointCount, int subKind);
    // Base contour i; null when out of range.
    virtual std::vector<CMPoint>* GetContour(int index);
    // Stores a point into a base contour; an index outside the contour
    // throws CInvalidArgException.
    virtual void SetPoint(const CMPoint& point, int contour, int index);
    virtual int GetPointCount(int contour, int size, int height) const;
    // The graded form of a combination (the caller owns it); null for an
    // invalid combination.
    virtual CGradForm* MakeForm(int size, int height);
    // x times xFactor, y times yFactor, rounded half away from zero.
    virtual void Scale(double xFactor, double yFactor);

    // The form of a combination, made by MakeForm on first demand and kept
    // (a null one too).
    CGradForm* FindForm(int size, int height);
    // A form already kept; null when there is none.
    const CGradForm* FindForm(int size, int height) const;
    // Fills an empty pattern piece with the elements of the form of that
    // size and height: outline, crosses, base line, marking lines,
    // annotations, matchings and marking crosses, turned so that its grain
    // runs along x. Nothing without a form. CInvalidArgException for an
    // element with too few points.
    void ConvertToDetal(CICDetalModel& piece, int size, int height);
    // One contour of a form as the lines and point lists of a contour
    // model; an outline first starts at its first key point (in place).
    static void BuildContourModel(std::vector<CMPoint>& points, CICDetalContourModel& contour, bool outline);

    std::vector<CGradForm*> m_arForms;   // owned
    CICDosModel* m_pModel = nullptr;     // not owned
    QString m_strName;
    QString m_strCode;                   // at most 5 characters
    int m_nMainCount = 0;
    int m_nMirrorCount = 0;
    int m_nCut1 = 0;                     // first cutting value
    int m_nIndex = 0;                    // index in the model's piece list
    double m_dAngle1 = 0;                // degrees, read only
    double m_dAngle2 = 0;
    double m_dCut2 = 0, m_dCut3 = 0, m_dCut4 = 0, m_dCut5 = 0, m_dCut6 = 0;
    int m_nFixX = 0;                     // fixed point of the last whole form
    int m_nFixY = 0;

protected:
    CICDosLek() = default;
    void ClearForms();
};

// Shared by the standard and vector kinds: base contours with descriptors.
class CICDosBaseLek : public CICDosLek
{
    KV_DECLARE_DYNAMIC(CICDosBaseLek)
public:
    // The base form graded to the combination.
    CGradForm* MakeForm(int size, int height) override;
    std::vector<CMPoint>* GetContour(int index) override;
    void SetPoint(const CMPoint& point, int contour, int index) override;
    int GetPointCount(int contour, int size, int height) const override;

    std::vector<std::vector<CMPoint>> m_arContours;
    std::vector<CICDosContourDesc> m_arDescs;

protected:
    CICDosBaseLek() = default;
    void AddBaseContour(int kind, int pointCount, int subKind);
    void ScaleBase(double xFactor, double yFactor);
    // The increments of contour c for the combination: x and y per size
    // step and per height step, and the steps a and b; false: no form.
    virtual bool GradingOf(int size, int height, size_t c, std::array<std::vector<int>, 4>& increments, int* a,
                           int* b) const = 0;
};

// One base form plus four increments per point.
class CICDosStdLek : public CICDosBaseLek
{
    KV_DECLARE_DYNAMIC(CICDosStdLek)
public:
    CICDosStdLek() = default;
    void AddContour(int kind, int pointCount, int subKind) override;
    void Scale(double xFactor, double yFactor) override;

    // Per contour, per point: x and y per size step, x and y per height step.
    std::vector<std::array<std::vector<int>, 4>> m_arIncrements;

protected:
    bool GradingOf(int size, int height, size_t c, std::array<std::vector<int>, 4>& increments, int* a,
                   int* b) const override;
};

// One base form plus an increment pair per point and grading step.
class CICDosVekLek : public CICDosBaseLek
{
    KV_DECLARE_DYNAMIC(CICDosVekLek)
public:
    explicit CICDosVekLek(int stepCount = 0) : m_nSteps(stepCount) {}
    void AddContour(int kind, int pointCount, int subKind) override;
    void Scale(double xFactor, double yFactor) override;

    int m_nSteps = 0;
    // Per contour: x and y increments, the entry of point p and step g at
    // p * m_nSteps + g.
    std::vector<std::array<std::vector<int>, 2>> m_arIncrements;

protected:
    bool GradingOf(int size, int height, size_t c, std::array<std::vector<int>, 4>& increments, int* a,
                   int* b) const override;
};

// Every form stored whole.
class CICDosPackLek : public CICDosLek
{
    KV_DECLARE_DYNAMIC(CICDosPackLek)
public:
    CICDosPackLek() = default;
    int GetPointCount(int contour, int size, int height) const override;
    CGradForm* MakeForm(int size, int height) override;
    void Scale(double xFactor, double yFactor) override;
};

class CICDosModel : public CObject
{
    KV_DECLARE_DYNAMIC(CICDosModel)
public:
    enum { MAX_SIZES = 100, MAX_HEIGHTS = 20, MAX_FORMS_IN_USE = 140 };

    CICDosModel();
    ~CICDosModel() override;
    CICDosModel(const CICDosModel&) = delete;
    CICDosModel& operator=(const CICDosModel&) = delete;

    // Reads the whole file; returns 0. Every failure throws CICException
    // and leaves the model as it was.
    int Read(const QString& path, const QString& title);

    void ScalePieces(double xFactor, double yFactor);
    int FindSizeIndex(int size) const;
    // For "158-164" the number after the dash is compared.
    int FindHeightIndex(int height) const;
    // -1 when the size or height is not listed, 1 for the set "0000", else
    // the table entry (0: invalid combination).
    int GetFormNumber(int size, int height) const;
    // The 0-based grading step of form number f.
    int GetStepIndex(int formNumber) const;
    void RemoveAllPieces();

    std::vector<CICDosLek*> m_arPieces;   // owned
    int m_nLayout = 0;                    // 1: forms stored whole
    int m_nBaseSize = 0;
    int m_nMinSize = 0;
    int m_nMaxSize = 0;
    int m_nBaseHeight = 0;
    int m_nMaxHeight = 0;
    int m_nMinHeight = 0;
    int m_nBaseFullness = 0;
    int m_nHeightStep = 6;
    int m_nSizeStep = 4;
    int m_nSizeCount = 0;
    int m_nHeightCount = 0;
    int m_nPieceCount = 0;
    std::array<QString, MAX_SIZES> m_arSizes;
    std::array<QString, MAX_HEIGHTS> m_arHeights;
    QString m_strSetCode;
    QByteArray m_tag;                     // as read, at most 18 bytes
    QByteArray m_tag20000810;
    QByteArray m_tag20010401;
    QString m_strName;
    int m_nFormCount = 0;
    int m_nFormsInUseCount = 0;
    int m_arFormTable[MAX_HEIGHTS][MAX_SIZES] = {};   // [height][size]
    int m_nBaseForm = 0;
    std::array<int, MAX_FORMS_IN_USE> m_arFormsInUse = {};

    // Folders of the DOS set files and of "sets.dat" as stored in the
    // settings; taken from the program's settings when it has them.
    QString m_strDosSetPath;
    QString m_strKroveta2Path;

    bool InFormsInUse(int formNumber) const;

private:
    void Swap(CICDosModel& other);
};

// Decimal integer of a text: leading blanks, an optional sign, digits up to
// the first other character; 0 without digits.
int DosTextToInt(const QString& text);

// Grades a base contour a size steps and b height steps: key points move
// by their increments, the others follow the key points around them; a
// folded outline is mirrored about its fold.
void GradeContour(int a, int b, const std::vector<CMPoint>& base, const std::array<std::vector<int>, 4>& increments,
                  std::vector<CMPoint>& out);
// P mirrored in the line through A and B (P itself when it lies on A).
CMPoint MirrorPoint(const CMPoint& a, const CMPoint& b, const CMPoint& p);

namespace kv {

// The DOS model file converted into the model: its grid as the main set's
// grading information, one trio per valid size and height with every
// piece graded and converted, scaled by kx and ky when both are above 0.
// 0 when filled. A file the reader refuses throws the reader's CICException
// (2022, 2239, 10044) unreported; the model is left as it was.
int ImportDosModel(CICModel& model, const QString& file, double kx, double ky, const QString& name);

} // namespace kv
