#pragma once
// "Параметры экспорта в dxf": the thirteen stored DXF export switches, in
// the order of the settings. The caller fills the values before exec and
// reads them after OK.

#include <QDialog>

#include <array>

class QCheckBox;

class CICDlgDxfExportParams : public QDialog
{
    Q_OBJECT
public:
    enum { IDD = 222, COUNT = 13, IDC_COMPOSITE_NAME = 1426 };
    // The control ids, in the order of the values.
    static const int kControls[COUNT];

    explicit CICDlgDxfExportParams(QWidget* parent = nullptr);

    void accept() override;
    int exec() override;
    // The values into the boxes (exec does it first).
    void ShowValues();
    QCheckBox* Box(int index) const { return m_boxes[size_t(index)]; }

    std::array<int, COUNT> m_values{};

private:
    // The four name parts only with a composite name.
    void EnableNameParts();

    std::array<QCheckBox*, COUNT> m_boxes{};
};
