#pragma once
// The measuring masters: the straight distance between two objects and the
// distance along a line or a piece's border. Each turns its picks into a
// measurement text of the calculator (|A;B|, |3d:A;B|, ?|A;B|,
// |P1;P2;LINE|), reports its value and hands the text on: to the parent, or
// in insert mode to the operand of the current algorithm row.

#include "masters/masterbase.h"

#include <vector>

class CICMasterMeasure : public CICMasterBase
{
public:
    CICMasterMeasure(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                     CICDraftObject* start);

protected:
    // The object of the name; the first name of a measurement is also
    // looked for in the gradation draft, which then serves the rest.
    CICDraftObject* Find(const QString& name, bool first);
    // Copies of the objects' geometry in place of the temporary objects.
    void Mark(const std::vector<const CICDraftObject*>& objects);
    // A measurement in space: asked for (Ctrl) or of a spatial object, and
    // only with every object on a round sheet.
    bool IsSpatialMeasurement(const std::vector<const CICDraftObject*>& objects, bool asked) const;
    // The views keep the measuring lines when the settings say so; the
    // master measures again (repeat) or gives the text on and ends.
    void FinishMeasurement(const QString& text);
    // The report line of the measurement text with its value.
    void Report(const QString& line);
    // Ctrl held when the measurement began.
    int IsCtrlDown() const;

    CICDraftObject* m_pStart = nullptr;
};

class CICMasterDistance : public CICMasterMeasure
{
public:
    enum : unsigned { IDS_TITLE = 3009, IDS_FIRST = 3012, IDS_SECOND = 3013 };
    using CICMasterMeasure::CICMasterMeasure;
    QString GetClassName() const override { return QStringLiteral("CICMasterDistance"); }
    int Reset() override;
    void ShowPrompt() override;
    void AcceptInput(const QString& text) override;

private:
    int m_b3d = 0;
    int m_bTemporarySegment = 0;
    QString m_strSecondExpression;
    CICDraftObject* m_pFirst = nullptr;
    CICDraftObject* m_pSecond = nullptr;
};

class CICMasterDistanceCurve : public CICMasterMeasure
{
public:
    enum : unsigned {
        IDS_TITLE = 3014,
        IDS_FIRST = 3016,
        IDS_SECOND = 3017,
        IDS_LINE = 3028,
        IDS_OFF_LINE = 5201,
    };
    using CICMasterMeasure::CICMasterMeasure;
    QString GetClassName() const override { return QStringLiteral("CICMasterDistanceCurve"); }
    int Reset() override;
    void ShowPrompt() override;
    void AcceptInput(const QString& text) override;

private:
    enum Step { kLine, kFirstPoint, kSecondPoint };
    Step StepAt(int input) const;
    void AcceptOperand(const QString& text);
    void Measure(const QString& text);

    int m_nLineStep = 2;
    int m_nFirstStep = 0;
    int m_nSecondStep = 1;
    int m_b3d = 0;
    bool m_bStartLine = false;
    CICDraftObject* m_pFirst = nullptr;
    CICDraftObject* m_pSecond = nullptr;
    CICDraftObject* m_pLine = nullptr;
};
