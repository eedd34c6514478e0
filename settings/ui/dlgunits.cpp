/*
 * Offers six length units as radio buttons whose ids in the button group are the unit values
 * themselves, so accept() can store the checked id directly in the caller's variable.
 */
#include "settings/ui/dlgunits.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The variable is read here and written in accept(), so it must outlive the dialog.
CICDlgUnits::CICDlgUnits(int* units, QWidget* parent) : QDialog(parent), m_pUnits(units)
{
    setWindowTitle(QStringLiteral("Единицы измерения"));
    auto* layout = new QVBoxLayout(this);
    m_group = new QButtonGroup(this);
    // The place in this array is the unit value, and the number beside the text serves only as
    // object name: decimetres are unit 5, not 4716.
    const std::pair<int, const char*> radios[6] = {{1029, "Децимиллиметры"}, {1030, "Миллиметры"},
                                                   {1031, "Сантиметры"},     {1032, "Метры"},
                                                   {1033, "Дюймы"},          {4716, "Дециметры"}};
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(radios[i].second), this);
        radio->setObjectName(QString::number(radios[i].first));
        m_group->addButton(radio, i);
        layout->addWidget(radio);
    }
    // A value outside 0 to 5 has no button, and then no radio starts checked.
    if (QAbstractButton* b = m_group->button(*units))
        b->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    // accept() is virtual, so this connection reaches the override that stores the unit.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CICDlgUnits::accept()
{
    *m_pUnits = m_group->checkedId();
    QDialog::accept();
}
