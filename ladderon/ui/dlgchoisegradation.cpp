/*
 * Collects a minimum and a maximum for size, height and fullness plus two permissions, and turns
 * them into the trios that Trios() hands out. FillRangeLists loads the combo boxes at the first
 * show or the first build, whichever comes first. BuildTrios then reads the controls and replaces
 * m_arTrios; the given-sizes check box, the size button and OK all go through it. Column p means
 * the same parameter throughout: 0 size, 1 height, 2 fullness.
 */
#include "ladderon/ui/dlgchoisegradation.h"

#include "ladderon/ui/dialogparts.h"
#include "ladderon/ui/ladderonhelp.h"
#include "model/ladderon.h"
#include "model/model.h"
#include "model/ui/dlgtrio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CICDlgChoiseGradation::CICDlgChoiseGradation(CICLadderon& set, QWidget* parent) : QDialog(parent), m_set(set)
{
    setObjectName(QStringLiteral("137"));
    setWindowTitle(QStringLiteral("Dialog"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Параметры размножения"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Минимальный"), group), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Максимальный"), group), 2, 0);
    for (int p = 0; p < 3; ++p) {
        m_labels[p] = new QLabel(QStringLiteral("Параметр%1").arg(p + 1), group);
        m_labels[p]->setObjectName(QString::number(IDC_LABEL1 + p));
        grid->addWidget(m_labels[p], 0, p + 1);
        m_min[p] = new QComboBox(group);
        m_max[p] = new QComboBox(group);
        for (QComboBox* list : {m_min[p], m_max[p]}) {
            // NoInsert keeps typed text out of the list, so its rows stay in step with the set's
            // own lists, whose indices BuildTrios passes on.
            list->setEditable(true);
            list->setInsertPolicy(QComboBox::NoInsert);
        }
        m_min[p]->setObjectName(QString::number(IDC_MIN1 + p));
        m_max[p]->setObjectName(QString::number(IDC_MAX1 + p));
        grid->addWidget(m_min[p], 1, p + 1);
        grid->addWidget(m_max[p], 2, p + 1);
    }
    layout->addWidget(group);
    m_invalid = new QCheckBox(QStringLiteral("Разрешить недопустимые сочетания"), this);
    m_invalid->setObjectName(QString::number(IDC_ALLOW_INVALID));
    m_outside = new QCheckBox(QStringLiteral("Разрешить выходить за границы типовых фигур"), this);
    m_outside->setObjectName(QString::number(IDC_ALLOW_OUTSIDE));
    m_given = new QCheckBox(QStringLiteral("Размножение по заданным размерам"), this);
    m_given->setObjectName(QString::number(IDC_BY_GIVEN_SIZES));
    m_choose = new QPushButton(QStringLiteral("Выбрать размеры"), this);
    m_choose->setObjectName(QString::number(IDC_CHOOSE_SIZES));
    m_choose->setAutoDefault(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_invalid, m_outside, m_given, m_choose})
        layout->addWidget(w);
    layout->addLayout(ladderon::MakeOkCancel(this).row);
    // clicked does not fire for setChecked, so code that sets the box must call the slot itself to
    // update the other controls.
    connect(m_given, &QCheckBox::clicked, this, &CICDlgChoiseGradation::OnGradeByGivenSizes);
    connect(m_choose, &QPushButton::clicked, this, &CICDlgChoiseGradation::OnChooseSizes);

    ladderon::AddHelpKey(this, kHelpContext);
}

CICDlgChoiseGradation::~CICDlgChoiseGradation() = default;

void CICDlgChoiseGradation::showEvent(QShowEvent* event)
{
    if (!m_bInit)
        FillRangeLists();
    QDialog::showEvent(event);
}

QCheckBox* CICDlgChoiseGradation::Check(int id) const
{
    // An id other than these three gives null.
    return id == IDC_ALLOW_INVALID ? m_invalid : id == IDC_ALLOW_OUTSIDE ? m_outside
           : id == IDC_BY_GIVEN_SIZES ? m_given : nullptr;
}

void CICDlgChoiseGradation::FillRangeLists()
{
    m_bInit = true;
    m_labels[0]->setText(m_set.GetParam1Name());
    m_labels[1]->setText(m_set.GetParam2Name());
    m_labels[2]->setText(m_set.GetParam3Name());
    const QStringList* lists[3] = {&m_set.GetSizes(), &m_set.GetHeights(), &m_set.GetFullnesses()};
    // Positions of the set's base values in those lists; both ends of a range start there, so a
    // base at row 4 first gives the range 4 to 4.
    const int bases[3] = {m_set.FindSize(m_set.GetParam1Base()), m_set.FindHeight(m_set.GetParam2Base()),
                          m_set.FindFullness(m_set.GetParam3Base())};
    for (int p = 0; p < 3; ++p)
        for (QComboBox* list : {m_min[p], m_max[p]}) {
            list->clear();
            list->addItems(*lists[p]);
            list->setCurrentIndex(bases[p]);
        }
}

void CICDlgChoiseGradation::BuildTrios()
{
    // Before the first show the boxes are empty and their index is -1, so they are filled first;
    // the later show then leaves the selection alone.
    if (!m_bInit)
        FillRangeLists();
    CLadderonGradationRange range;
    // The first box adds 1 and the second 2, so both checked give 3.
    range.flags = (m_invalid->isChecked() ? 1 : 0) | (m_outside->isChecked() ? 2 : 0);
    range.sizeMin = m_min[0]->currentIndex();
    range.sizeMax = m_max[0]->currentIndex();
    range.heightMin = m_min[1]->currentIndex();
    range.heightMax = m_max[1]->currentIndex();
    range.fullnessMin = m_min[2]->currentIndex();
    range.fullnessMax = m_max[2]->currentIndex();
    m_nFlags = range.flags;
    m_arTrios = BuildGradationTrios(m_set, range);
}

// The pointers are borrowed from m_arTrios and must not be used after the next BuildTrios, which
// replaces its contents.
std::vector<CICTrio*> CICDlgChoiseGradation::Trios() const
{
    std::vector<CICTrio*> trios;
    for (const auto& trio : m_arTrios)
        trios.push_back(trio.get());
    return trios;
}

void CICDlgChoiseGradation::OnGradeByGivenSizes()
{
    BuildTrios();
    // The size button and the range controls are enabled in turn, so the ranges cannot be changed
    // by hand while the box is checked.
    const bool on = m_given->isChecked();
    m_choose->setEnabled(on);
    for (int p = 0; p < 3; ++p) {
        m_min[p]->setEnabled(!on);
        m_max[p]->setEnabled(!on);
    }
    m_invalid->setEnabled(!on);
    m_outside->setEnabled(!on);
}

void CICDlgChoiseGradation::OnChooseSizes()
{
    BuildTrios();
    std::vector<CICTrio*> trios = Trios();
    // The dialog gets pointers to these same trios, so their colours are saved by position and put
    // back if it is not accepted.
    std::vector<uint32_t> colours;
    for (const CICTrio* trio : trios)
        colours.push_back(trio->m_nColor);
    CICDlgChoiseTrio dialog(this);
    dialog.m_pLadderon = &m_set;
    dialog.m_TrioDef = CICModelTrioDef(m_set.GetParam1Base(), m_set.GetParam2Base(), m_set.GetParam3Base());
    dialog.m_nBaseSize = m_set.FindSize(m_set.GetParam1Base());
    dialog.m_nBaseHeight = m_set.FindHeight(m_set.GetParam2Base());
    dialog.m_nBaseFullness = m_set.FindFullness(m_set.GetParam3Base());
    dialog.m_bMultiChoise = 1;
    dialog.m_arTrios = trios;
    if (dialog.exec() != QDialog::Accepted)
        for (size_t i = 0; i < trios.size(); ++i)
            trios[i]->m_nColor = colours[i];
}

// Changing a combo box does not rebuild anything by itself, so the trios are built here from the
// ranges as they stand at OK.
void CICDlgChoiseGradation::accept()
{
    BuildTrios();
    QDialog::accept();
}
