#pragma once
// Masters that work on what an object already is: the values behind a
// sign of the draft (edited in a dialog, or shown with the mouse through
// the click master), and the way back to the row that made an object.

#include "masters/masterbase.h"

class CICMasterEditBindVar : public CICMasterBase
{
public:
    enum : unsigned { IDS_CHANGE_VALUE = 16826, IDS_NAME = 4771, IDS_NEW_POSITION = 2284 };

    // The sign's name, a click text ("1(x;y)" or "2(x;y)", or empty) and
    // the two value texts proposed (empty on a first start).
    CICMasterEditBindVar(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                         const QString& sign, const QString& click, const QString& first, const QString& second);
    QString GetClassName() const override { return QStringLiteral("CICMasterEditBindVar"); }
    // The whole work: the dialog, the values written, the run again.
    int Reset() override;

private:
    QString m_strSign;
    QString m_strClick;
    QString m_strFirst;
    QString m_strSecond;
};

class CICMasterMouseClick : public CICMasterBase
{
public:
    CICMasterMouseClick(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                        const QString& prompt);
    QString GetClassName() const override { return QStringLiteral("CICMasterMouseClick"); }
    int Reset() override;
    void AcceptInput(const QString& text) override;

    // The value editing to start again with the click.
    void SetRestart(const QString& sign, const QString& first, const QString& second, int choice);

private:
    QString m_strPrompt;
    int m_bRestart = 0;
    QString m_arTexts[3];
    int m_nChoice = 1;
};

class CICMasterGotoObject : public CICMasterBase
{
public:
    enum : unsigned {
        IDS_PROMPT = 3027,
        IDS_TITLE = 3023,
        IDS_NOT_A_KIND = 5082,
        ID_FORMULA_WINDOW = 32791,
        ID_SIZE_SIGN_WINDOW = 32841,
    };
    using CICMasterBase::CICMasterBase;
    QString GetClassName() const override { return QStringLiteral("CICMasterGotoObject"); }
    int Reset() override;
    void ShowPrompt() override;
    int IsComplete() const override { return 1; }
    void AcceptInput(const QString& text) override;
};
