#pragma once
// "Единицы измерения": the choice of a length unit (0 decimillimetres,
// then millimetres, centimetres, metres, inches, decimetres) on a units
// variable of the caller; OK stores the chosen unit.

#include <QDialog>

class QButtonGroup;

class CICDlgUnits : public QDialog
{
    Q_OBJECT
public:
    CICDlgUnits(int* units, QWidget* parent = nullptr);
    void accept() override;
    QButtonGroup* Group() const { return m_group; }

private:
    int* m_pUnits;
    QButtonGroup* m_group = nullptr;
};
