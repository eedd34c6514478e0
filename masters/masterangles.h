#pragma once
// The angle measuring masters: between two lines at a point, by three
// points, and the direction of a line at a point (or of a line from one
// point to another, or of a piece), optionally turned by a sector chosen
// with the mouse. Their texts are the calculator's angle measurements
// between backslashes.

#include "masters/mastermeasure.h"

class CICMasterAngleBase : public CICMasterMeasure
{
public:
    enum : unsigned { IDS_SENSE = 16591, IDS_ACUTE = 33027, IDS_OBTUSE = 33028, IDS_ACUTE_LETTER = 16996,
                      IDS_OBTUSE_LETTER = 16998, IDS_ANGLE_TITLE = 3020 };
    using CICMasterMeasure::CICMasterMeasure;

protected:
    // Asks acute or obtuse: from a list when the settings say so.
    void AskSense();
    // The text's value reported; the text goes on as a measurement.
    void MeasureAngle(const QString& text);
    // "\A;B;C;S\" with the sense when one is given.
    static QString AngleText(const QStringList& names, const QString& sense);
};

class CICMasterAngle : public CICMasterAngleBase
{
public:
    enum : unsigned { IDS_TITLE = 3020, IDS_FIRST_LINE = 3022, IDS_SECOND_LINE = 3024, IDS_POINT = 3021 };
    CICMasterAngle(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host)
        : CICMasterAngleBase(interpreter, document, host, nullptr)
    {
    }
    QString GetClassName() const override { return QStringLiteral("CICMasterAngle"); }
    int Reset() override;
    void AcceptInput(const QString& text) override;

private:
    CICDraftObject* m_pFirst = nullptr;
    CICDraftObject* m_pSecond = nullptr;
    CICDraftObject* m_pPoint = nullptr;
};

class CICMasterAngle3P : public CICMasterAngleBase
{
public:
    enum : unsigned { IDS_TITLE = 16587, IDS_FIRST = 16588, IDS_VERTEX = 16589, IDS_THIRD = 16590 };
    using CICMasterAngleBase::CICMasterAngleBase;
    QString GetClassName() const override { return QStringLiteral("CICMasterAngle3P"); }
    int Reset() override;
    void ShowPrompt() override;
    void AcceptInput(const QString& text) override;

private:
    CICDraftObject* m_arPoints[3] = {};
};

class CICMasterDirection : public CICMasterMeasure
{
public:
    enum : unsigned { IDS_TITLE = 16592, IDS_LINE = 16593, IDS_POINT = 16594, IDS_DIRECTION = 16698,
                      IDS_CLICK_TOO_CLOSE = 16716 };
    // line: the line (or first point) given at start; point: the point
    // given with it.
    CICMasterDirection(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                       CICDraftObject* line, CICDraftObject* point);
    QString GetClassName() const override { return QStringLiteral("CICMasterDirection"); }
    int Reset() override;
    void ShowPrompt() override;
    void AcceptInput(const QString& text) override;
    int GetDirectionCount() const { return m_nDirections; }
    double GetBaseAngle() const { return m_dBase; }

private:
    void Chosen(const QString& result, bool confirmed);

    CICDraftObject* m_pLine = nullptr;
    CICDraftObject* m_pFirstPoint = nullptr;
    CICDraftObject* m_pSecondPoint = nullptr;
    CICDraftObject* m_pStartPoint = nullptr;
    int m_nDirections = 4;
    double m_dBase = 0.0;   // degrees
    double m_dCentreX = 0.0;
    double m_dCentreY = 0.0;
};
