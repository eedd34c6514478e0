/*
 * Shows the export switches as check boxes and hands their states back through m_values. One index
 * ties together the id in kControls, the caption, the box and the value, so a new switch must
 * enter all of them at the same place. exec fills the boxes from m_values and accept reads them
 * back.
 */
#include "output/ui/dlgdxfexportparams.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

const int CICDlgDxfExportParams::kControls[COUNT] = {1411, 1410, 1412, 1413, 1415, 1423, 1425,
                                                     1426, 1427, 1428, 1429, 1430, 1431};

CICDlgDxfExportParams::CICDlgDxfExportParams(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры экспорта в dxf"));
    static const char* const texts[COUNT] = {
        "Делить по лекалам",
        "Делить по размерам",
        "Сплайнировать плавные линии",
        "Надсечки в контуре",
        "Не выделять точками промежуточные точки",
        "Классы и названия деталей передавать по номеру",
        "Посимвольный перевод",
        "Составное имя детали",
        "Модель в имени детали",
        "Класс в имени детали",
        "Скозной номер в имени детали",
        "Деталь в имени детали",
        "Экспортировать пустой файл норм",
    };
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < COUNT; ++i) {
        m_boxes[size_t(i)] = new QCheckBox(QString::fromUtf8(texts[i]), this);
        m_boxes[size_t(i)]->setObjectName(QString::number(kControls[i]));
        // The name parts sit under the composite name.
        if (i >= 8 && i <= 11)
            m_boxes[size_t(i)]->setContentsMargins(20, 0, 0, 0);
        layout->addWidget(m_boxes[size_t(i)]);
    }
    // The handler hangs on clicked, which setChecked does not emit. With toggled, ShowValues could
    // run it in mid-loop, and the boxes from 8 on, not yet set, would overwrite their values.
    connect(m_boxes[7], &QCheckBox::clicked, this, [this] {
        for (int i = 0; i < COUNT; ++i)
            m_values[size_t(i)] = m_boxes[size_t(i)]->isChecked() ? 1 : 0;
        EnableNameParts();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CICDlgDxfExportParams::exec()
{
    ShowValues();
    return QDialog::exec();
}

void CICDlgDxfExportParams::ShowValues()
{
    // A nonzero value shows as checked and comes back from accept as 1, so a 5 turns into 1.
    for (int i = 0; i < COUNT; ++i)
        m_boxes[size_t(i)]->setChecked(m_values[size_t(i)] != 0);
    EnableNameParts();
}

void CICDlgDxfExportParams::EnableNameParts()
{
    // The name parts keep their ticks while disabled: with box 7 off and box 8 ticked, accept
    // stores 0 and 1.
    const bool composite = m_boxes[7]->isChecked();
    for (int i = 8; i <= 11; ++i)
        m_boxes[size_t(i)]->setEnabled(composite);
}

void CICDlgDxfExportParams::accept()
{
    for (int i = 0; i < COUNT; ++i)
        m_values[size_t(i)] = m_boxes[size_t(i)]->isChecked() ? 1 : 0;
    QDialog::accept();
}
