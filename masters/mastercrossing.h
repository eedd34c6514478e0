#pragma once
// "Пересечение линий" and "Пересечение дуг" without asking which crossing:
// a single crossing of two lines is taken at once, and a click near one
// of several gives its number.

#include "masters/masteroperator.h"

class CICMasterOperatorCrossing : public CICMasterOperator
{
public:
    using CICMasterOperator::CICMasterOperator;
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorCrossing"); }
    void AcceptInput(const QString& text) override;
};

class CICMasterOperatorCircleCrossing : public CICMasterOperator
{
public:
    using CICMasterOperator::CICMasterOperator;
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorCircleCrossing"); }
    void AcceptInput(const QString& text) override;
};
