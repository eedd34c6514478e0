/*
 * Lets the user pick two grading tables, a fullness for each and two numbers, and gathers them in
 * m_result. A table button opens CDlgChoiseTable; its answer goes into m_result first, then
 * FillFullnessList reloads that side's combo box from it. Later fullness picks are stored by the
 * combo box's own signal, whereas the two numbers are read and stored in accept. The set is held
 * by reference and must outlive the dialog.
 */
#include "ladderon/ui/dlgaverage.h"

#include "geometry/exception.h"
#include "ladderon/ui/dialogparts.h"
#include "ladderon/ui/dlgchoise.h"
#include "ladderon/ui/ladderonhelp.h"
#include "model/ladderon.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CICDlgAverage::CICDlgAverage(const CICLadderon& set, QWidget* parent) : QDialog(parent), m_set(set)
{
    setObjectName(QStringLiteral("136"));
    setWindowTitle(QStringLiteral("Усреднить по полнотам"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int s = 0; s < 2; ++s) {
        // Each side takes two grid rows: s = 0 gets 0 and 1, s = 1 gets 2 and 3, so the two
        // numbers below start at row 4.
        const int row = s * 2;
        grid->addWidget(new QLabel(QStringLiteral("Таблица %1").arg(s + 1), this), row, 0);
        m_text[s] = new QLineEdit(this);
        m_text[s]->setObjectName(QString::number(IDC_TEXT1 + s));
        m_text[s]->setReadOnly(true);
        m_text[s]->setMinimumWidth(320);
        grid->addWidget(m_text[s], row, 1);
        m_index[s] = new QLineEdit(QStringLiteral("-1"), this);
        m_index[s]->setObjectName(QString::number(IDC_INDEX1 + s));
        m_index[s]->setReadOnly(true);
        m_index[s]->setMaximumWidth(50);
        grid->addWidget(m_index[s], row, 2);
        auto* choose = new QPushButton(QStringLiteral("..."), this);
        choose->setObjectName(QString::number(IDC_CHOOSE1 + s));
        // Without this, Enter in a line edit could press this button, as the dialog's first
        // auto-default one, instead of OK.
        choose->setAutoDefault(false);
        grid->addWidget(choose, row, 3);
        connect(choose, &QPushButton::clicked, this, [this, s] { OnBnClickedBtnTable(s + 1); });
        grid->addWidget(new QLabel(QStringLiteral("Полнота %1").arg(s + 1), this), row + 1, 0);
        m_fullness[s] = new QComboBox(this);
        m_fullness[s]->setObjectName(QString::number(IDC_FULLNESS1 + s));
        grid->addWidget(m_fullness[s], row + 1, 1);
        connect(m_fullness[s], &QComboBox::currentIndexChanged, this, [this, s](int index) {
            if (s == 0)
                m_result.fullness1 = index;
            else
                m_result.fullness2 = index;
        });
    }
    grid->addWidget(new QLabel(QStringLiteral("Коэффициент"), this), 4, 0);
    m_factor = new QLineEdit(QStringLiteral("0.5"), this);
    m_factor->setObjectName(QString::number(IDC_FACTOR));
    grid->addWidget(m_factor, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Делитель"), this), 5, 0);
    m_divisor = new QLineEdit(QStringLiteral("0"), this);
    m_divisor->setObjectName(QString::number(IDC_DIVISOR));
    grid->addWidget(m_divisor, 5, 1);
    layout->addLayout(grid);
    layout->addLayout(ladderon::MakeOkCancel(this, 1, 2, QStringLiteral("Cancel")).row);

    ladderon::AddHelpKey(this, kHelpContext);
}

void CICDlgAverage::OnBnClickedBtnTable(int side)
{
    // Sides are 1 and 2 here while the arrays count from 0, hence side - 1 below.
    if (side != 1 && side != 2)
        throw CICException(QStringLiteral("In OnBnClickedBtnTable sIndex = %d"), side);
    CDlgChoiseTable choice(this);
    choice.m_pLadderon = &m_set;
    choice.m_nTable = m_set.GetCurrentTableIndex();
    if (choice.exec() != QDialog::Accepted)
        return;
    const int chosen = choice.m_nTable;
    (side == 1 ? m_result.table1 : m_result.table2) = chosen;
    m_index[side - 1]->setText(QString::number(chosen));
    // OK with no line selected gives -1, which is stored and shown as the index; the table text is
    // then cleared.
    if (chosen >= 0 && chosen < m_set.GetTableCount()) {
        const CICGradTableInfo& t = *m_set.GetTable(chosen);
        using P = CICGradTableInfo;
        // The bases are indices into the set's lists; value() gives an empty string for an index
        // outside its list, so the caption is still built.
        m_text[side - 1]->setText(kv::Sprintf(QStringLiteral("%s [%s-%s-%s]"), t.GetName(),
                                              m_set.GetSizes().value(t.GetBase(P::paramSize)),
                                              m_set.GetHeights().value(t.GetBase(P::paramHeight)),
                                              m_set.GetFullnesses().value(t.GetBase(P::paramFullness))));
    } else {
        m_text[side - 1]->clear();
    }
    FillFullnessList(side);
}

void CICDlgAverage::FillFullnessList(int side)
{
    QComboBox* list = m_fullness[side - 1];
    const int table = side == 1 ? m_result.table1 : m_result.table2;
    // clear and addItems can move the current index on their own, which would send passing values
    // to the handler that writes m_result. With signals blocked, the final index has to be stored
    // by hand at the end.
    list->blockSignals(true);
    list->clear();
    list->addItems(m_set.GetFullnesses());
    int index = -1;
    if (table >= 0 && table < m_set.GetTableCount()) {
        // With five fullnesses, a base of 2 preselects row 2, while 5 or a negative base leaves
        // nothing selected and stores -1.
        const int base = m_set.GetTable(table)->GetBase(CICGradTableInfo::paramFullness);
        if (base >= 0 && base < list->count())
            index = base;
    }
    list->setCurrentIndex(index);
    list->blockSignals(false);
    (side == 1 ? m_result.fullness1 : m_result.fullness2) = index;
}

void CICDlgAverage::accept()
{
    bool okFactor = false, okDivisor = false;
    const double factor = kv::ParseDouble(m_factor->text().trimmed(), &okFactor);
    const double divisor = kv::ParseDouble(m_divisor->text().trimmed(), &okDivisor);
    // With both numbers bad the focus goes to the factor; the divisor gets it only when the factor
    // parsed.
    if (!okFactor || !okDivisor) {
        kv::MessageBoxId(IDP_PARSE_REAL, kv::MsgOk | kv::MsgIconWarning);
        (okFactor ? m_divisor : m_factor)->setFocus();
        return;
    }
    // Stored only once both have parsed, so a rejected OK leaves the earlier numbers in place.
    m_result.factor = factor;
    m_result.divisor = divisor;
    QDialog::accept();
}
