#pragma once
// Small pieces the input, measuring and direction masters share: object
// kinds by name, mouse-position texts, the output length unit, evaluations
// on a chosen draft, the sector of a click around a centre and the
// hand-over of a child's answer.

#include <QString>

class CICDraft;
class CICDraftObject;
class CICGeomLine;
class CICGeomPoint;
class CICInterpretator;
class CICMasterBase;

namespace kv::masters {

// The name before a qualifier in parentheses, trimmed.
QString NameBeforeQualifier(const QString& text);
const CICGeomLine* LineOf(const CICDraftObject* object);
const CICGeomPoint* PointOf(const CICDraftObject* object);
// A plane or 3D point (line) that holds its geometry.
bool IsPointLike(const CICDraftObject* object);
bool IsLineLike(const CICDraftObject* object);
// The record the marks of an object go to: its own when it is an object
// of the interpreter's draft, else none (the draft's current one).
unsigned char* MarkRecordOf(CICInterpretator& interpreter, const CICDraftObject* object);

// A position the draft view hands over: a letter, "(", x, the separator,
// y, ")". False for any other text.
bool ParsePosition(const QString& text, QChar separator, double* x, double* y);
// The text looks like a position (it came from a click).
bool IsPositionText(const QString& text);

// The output length unit of the settings.
struct OutputUnits
{
    double factor = 1.0;
    QString name;
    int decimals = 2;
};
OutputUnits GetOutputUnits();
// The document's length unit: the one its draft's denomination names.
OutputUnits GetDocumentUnits(const CICDraft* draft);
// A length in internal units as "%lf %s" in the output unit.
QString FormatLength(double length, const OutputUnits& units);

// The calculator evaluates on the draft and is set back to the document's
// current draft afterwards, also when the evaluation fails.
double CalculateOn(CICInterpretator& interpreter, CICDraft* draft, const QString& text);
double MeasureAngleOn(CICInterpretator& interpreter, CICDraft* draft, const QString& text);

// The centre of a chooser: a point itself, the middle of a line, the
// middle of a piece's extent. False for other objects.
bool CentreOf(const CICDraftObject* object, double* x, double* y);

// The sector 0 .. n-1 of a click at (x, y) around the centre, sector 0
// around the base direction (degrees), sectors 360 / n wide.
int DirectionSector(double cx, double cy, double x, double y, double baseDegrees, int n);

// The algorithm row that made the object (the draft's "Nop"); -1 when
// the object is not in the draft or no row made it.
int CreatingRow(CICDraft* draft, const CICDraftObject* object);

// The master finishes and its parent, when it still waits, gets the
// answer as its next input.
void FinishWithAnswer(CICMasterBase& master, QString answer);

// A result given: with the repeat flag and no parent the master starts
// again; otherwise the result goes into the current row in insert mode and
// to the parent that waits for it.
void RepeatOrAnswer(CICMasterBase& master, const QString& result);

// The object of that name in the search draft; when it is missing there
// and fallback is set, the document's gradation draft is searched too and
// becomes the search draft when it holds the name.
CICDraftObject* FindWithGradation(CICMasterBase& master, CICDraft*& searchDraft, const QString& name, bool fallback);

} // namespace kv::masters
