#pragma once
// The choosers of a direction operand: arrows drawn around a centre turn a
// click into a compass word or a sense ("[+]", "[-]"), two arcs into the
// sense of a turn, and the vector master builds the V(...) and W(...)
// operands of a broken line. "Продлить линию" asks its direction from
// arrows along the line's tangent.

#include "masters/masteroperator.h"
#include "tabulon/tabulondefs.h"

// What the two direction choosers share: the object they were started for
// and the centre of their arrows.
class CICMasterChooser : public CICMasterBase
{
public:
    enum : unsigned { IDS_DIRECTION_PROMPT = 16698, IDS_CLICK_TOO_CLOSE = 16716 };

    CICMasterChooser(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                     CICDraftObject* object);
    int Reset() override;
    void OnChildAttached() override;
    double GetCentreX() const { return m_dCentreX; }
    double GetCentreY() const { return m_dCentreY; }

protected:
    // An input as typed text or as a click at x, y; false (and the message
    // shown) for a click too near the centre, which is ignored.
    struct Input
    {
        QString text;
        bool clicked = false;
        double x = 0.0;
        double y = 0.0;
    };
    bool ReadInput(const QString& text, Input* input);
    // The arrows or arcs are there: the direction is asked by a click.
    void AskDirection();
    // A choice made: typed, or clicked and confirmed at once by the
    // settings; otherwise it waits on the input line for Enter.
    void Chosen(const QString& result, const QString& line, bool confirmed);
    BYTE* OwnerRecord() const;

    QString m_strObjectName;
    double m_dCentreX = 0.0;
    double m_dCentreY = 0.0;
};

class CICMasterStraightDirection : public CICMasterChooser
{
public:
    // base: the base angle in radians when hasBase is set (two senses),
    // else four compass directions.
    CICMasterStraightDirection(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                               CICDraftObject* object, double base, bool hasBase);
    QString GetClassName() const override { return QStringLiteral("CICMasterStraightDirection"); }
    void ShowPrompt() override;
    void AcceptInput(const QString& text) override;
    int GetDirectionCount() const { return m_nDirections; }
    double GetBaseAngle() const { return m_dBase; }

private:
    int m_nDirections = 4;
    double m_dBase = 0.0;   // degrees
};

class CICMasterAngleDirection : public CICMasterChooser
{
public:
    using CICMasterChooser::CICMasterChooser;
    QString GetClassName() const override { return QStringLiteral("CICMasterAngleDirection"); }
    void ShowPrompt() override;
    void AcceptInput(const QString& text) override;
};

class CICMasterVector : public CICMasterBase
{
public:
    enum : unsigned {
        IDS_OFFSET_FIRST = 17548,
        IDS_OFFSET_Y = 17549,
        IDS_SECOND_POINT = 17550,
        IDS_MODE_OFFSET = 17551,
        IDS_MODE_POLAR = 17552,
        IDS_POLAR_DIRECTION = 17553,
        IDS_POLAR_DISTANCE = 17554,
    };
    enum Mode { kOffset = 0, kPolar = 1 };
    // The mode list is wide enough for its two long entries.
    static constexpr int MODE_LIST_WIDTH = 550;

    CICMasterVector(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host, double x,
                    double y, const QString& baseName);
    QString GetClassName() const override { return QStringLiteral("CICMasterVector"); }

    int Reset() override;
    void ShowPrompt() override;
    int IsComplete() const override { return m_nInputCount == 0 ? 1 : 0; }
    void AcceptInput(const QString& text) override;
    // Command 33009 while it runs: the mode from its list.
    void TakeDefaults() override { ChooseMode(); }
    void ChooseMode();

    // The mode all vector masters use while the program runs.
    static Mode GetMode();
    static void SetMode(Mode mode);

private:
    void Answer(const QString& result);

    double m_dAngle = 0.0;   // degrees: the base of the compass arrows
    double m_dBaseX;
    double m_dBaseY;
    QString m_strBaseName;
    QString m_strAngleText;
    bool m_bFirstIsObject = false;
};

class CICMasterExtendLineTotal : public CICMasterOperator
{
public:
    using CICMasterOperator::CICMasterOperator;
    QString GetClassName() const override { return QStringLiteral("CICMasterExtendLineTotal"); }
    void AcceptInput(const QString& text) override;
    void StepBack() override;

private:
    // The two senses along the line's tangent at the parameter.
    void StartChooser();

    double m_dParam = 0.0;
    double m_dTangent = 0.0;   // radians
};
