#pragma once
// The masters that complete an object operand with its qualifier in
// parentheses: the section of a line between two points (or, aligning, a
// point with its alignment line and a second point or shift), and the
// treatment of a seam corner at a point.

#include "masters/masterbase.h"

class CICMasterTwoPointsOnLine : public CICMasterBase
{
public:
    enum : unsigned {
        IDS_SECTION_FIRST = 16601,
        IDS_SECTION_SECOND = 16602,
        IDS_ALIGN_FIRST = 19028,
        IDS_ALIGN_SECOND = 19029,
        IDS_ALIGN_TO_FIRST = 19030,
        IDS_ALIGN_TO_SECOND = 19031,
        IDS_NO_OBJECT = 5215,
        IDS_TOO_SMALL = 5084,
    };

    // alignment: the point mode; variant 1: the alignment "to which".
    CICMasterTwoPointsOnLine(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                             int alignment, int variant);
    QString GetClassName() const override { return QStringLiteral("CICMasterTwoPointsOnLine"); }

    // A line (section) or a point (alignment); another kind is shown its
    // message and the master ends at its reset.
    void SetLineObject(CICDraftObject* object) override;
    int Reset() override;
    void AcceptInput(const QString& text) override;
    int CanStepForward() const override { return 1; }
    int IsBusy() const override { return 0; }

private:
    // The answer NAME(FIRST;TEXT), or the name alone for an empty input.
    void Answer(QString answer);
    // Within the near distance of the line, by its side value and by its
    // distance.
    bool LiesOn(const CICDraftObject* point, const CICDraftObject* line) const;

    int m_bAlignment;
    unsigned m_nFirstPrompt;
    unsigned m_nSecondPrompt;
    CICDraftObject* m_pObject = nullptr;
    QString m_strObjectName;
    CICDraftObject* m_pFirst = nullptr;
    QString m_strFirstName;
    bool m_bRefused = false;
};

class CICMasterSeamAngle : public CICMasterBase
{
public:
    enum : unsigned {
        IDS_CORNER_TYPE = 16637,
        IDS_CUT_VALUE = 16638,
        IDS_INNER_POINT = 16640,
        IDS_CORNER_FIRST_POINT = 16641,
        IDS_PREVIOUS_OFFSET = 16642,
        IDS_NEXT_OFFSET = 16643,
        IDS_FIRST_WIDENING = 16848,
        IDS_SECOND_WIDENING = 16849,
        IDS_CUT_DIRECTION = 16856,
        IDS_BEND_CORNER = 3130,
        IDS_NOT_IN_PIECE = 5059,
    };

    using CICMasterBase::CICMasterBase;
    QString GetClassName() const override { return QStringLiteral("CICMasterSeamAngle"); }

    void SetPictureFolder(const QString& folder) override { m_strPictureFolder = folder; }
    void SetText(const QString& pointName) override { m_strPointName = pointName; }
    int Reset() override;
    void AcceptInput(const QString& text) override;
    int GetType() const { return m_nType; }

private:
    // The qualifier's value: refused with the calculator's error.
    void CheckValue(const QString& text);

    QString m_strPictureFolder;
    QString m_strPointName;
    int m_nType = 0;
    CICDraftObject* m_pInnerPoint = nullptr;
};
