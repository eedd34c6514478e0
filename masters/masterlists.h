#pragma once
// Small masters that fill the input line: a possible value of the operand
// being entered, a designation of a size sign, formula or variable, a
// standard piece name, the name of any object, and the calculator.

#include "masters/masterbase.h"

class CICMasterDefaultValues : public CICMasterBase
{
public:
    enum : unsigned { ID_CANCEL_MASTER = 32882 };

    // The operand's values of the settings' table, or the rows given.
    CICMasterDefaultValues(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host,
                           int operatorId, int operandNumber, const QStringList& rows = QStringList(),
                           bool givenRows = false);
    QString GetClassName() const override { return QStringLiteral("CICMasterDefaultValues"); }
    void SetText(const QString& caption) override { m_strCaption = caption; }
    int Reset() override;

private:
    QStringList Rows() const;

    int m_nOperatorId;
    int m_nOperandNumber;
    QString m_strCaption;
    QStringList m_arRows;
    bool m_bGivenRows;
};

class CICMasterAddDesignation : public CICMasterBase
{
public:
    enum : unsigned { IDS_PROMPT = 16595, IDS_TITLE = 16596 };
    using CICMasterBase::CICMasterBase;
    QString GetClassName() const override { return QStringLiteral("CICMasterAddDesignation"); }
    // The partly typed name that the designation completes.
    void SetText(const QString& text) override { m_strInitial = text; }
    int Reset() override;

private:
    QString m_strInitial;
};

class CICMasterAddDetalName : public CICMasterBase
{
public:
    using CICMasterBase::CICMasterBase;
    QString GetClassName() const override { return QStringLiteral("CICMasterAddDetalName"); }
    int Reset() override;
};

class CICMasterAnyObjectFromDraft : public CICMasterBase
{
public:
    using CICMasterBase::CICMasterBase;
    QString GetClassName() const override { return QStringLiteral("CICMasterAnyObjectFromDraft"); }
    void SetText(const QString& prompt) override { m_strPrompt = prompt; }
    int Reset() override;
    void AcceptInput(const QString& text) override;

private:
    QString m_strPrompt;
};

class CICMasterCalc : public CICMasterBase
{
public:
    enum : unsigned { IDS_PROMPT = 3010 };
    using CICMasterBase::CICMasterBase;
    QString GetClassName() const override { return QStringLiteral("CICMasterCalc"); }
    int Reset() override;
    void AcceptInput(const QString& text) override;
};
