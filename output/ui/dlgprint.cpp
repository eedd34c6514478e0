/*
 * Runs three modal dialogs: the print parameters, the choice of pieces for a group print and the
 * digitizer settings. Each exec fills the controls first, and accept moves them back into the
 * members before it closes the dialog. The controls carry their numeric id as object name, and the
 * first and third dialogs look them up by it. These two also calculate factors alike: read the
 * controls, let the calibrate picker change a copy, show the members again. The print dialog
 * writes to its parameter object, and the group dialog to its selection, only in accept, so Cancel
 * leaves both untouched.
 */
#include "output/ui/dlgprint.h"

#include "model/model.h"
#include "output/ui/dialogparts.h"
#include "output/ui/outputpickers.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

// The object name is the id in decimal, for example "4004"; the Edit and Control lookups find a
// field only by this name.
QLineEdit* NewEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

QLabel* NewLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    if (id != 0)
        label->setObjectName(QString::number(id));
    return label;
}

using kv::outputui::ReadEdit;

} // namespace

// ---------------------------------------------------------------- print parameters

CICDlgPrtProp::CICDlgPrtProp(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры печати"));
    auto* common = new QGroupBox(QStringLiteral("Общие"), this);
    auto* commonLayout = new QVBoxLayout(common);
    const std::pair<int, const char*> boxes[3] = {
        {4003, "Рисовать фиксирующие метки"}, {4001, "Выводить в рамке"}, {4002, "Печатать номер страницы"}};
    for (const auto& [id, text] : boxes) {
        auto* box = new QCheckBox(QString::fromUtf8(text), common);
        box->setObjectName(QString::number(id));
        commonLayout->addWidget(box);
    }
    auto* margins = new QGroupBox(QStringLiteral("Поля(дмм)"), this);
    auto* marginLayout = new QGridLayout(margins);
    const std::pair<int, const char*> fields[4] = {{4004, "Левое"}, {4005, "Правое"}, {4006, "Верхнее"}, {4007, "Нижнее"}};
    // Two pairs of label and edit fill a row: i = 3 gives row 1 with the label in column 2 and the
    // edit in column 3.
    for (int i = 0; i < 4; ++i) {
        marginLayout->addWidget(NewLabel(margins, 0, QString::fromUtf8(fields[i].second)), i / 2, (i % 2) * 2);
        marginLayout->addWidget(NewEdit(margins, fields[i].first), i / 2, (i % 2) * 2 + 1);
    }
    auto* correction = new QGroupBox(QStringLiteral("Коррекция"), this);
    auto* grid = new QGridLayout(correction);
    int row = 0;
    grid->addWidget(NewLabel(correction, 0, QStringLiteral("Коррекция по Y")), row, 0);
    grid->addWidget(NewEdit(correction, 4729), row++, 1);
    auto* separate = new QCheckBox(QStringLiteral("Калибровать раздельно"), correction);
    separate->setObjectName(QStringLiteral("4615"));
    grid->addWidget(separate, row++, 0, 1, 4);
    // clicked fires for the user, not for setChecked. ToControls sets this box before the edits,
    // so with toggled the old edit texts could be read back over the members still to be shown.
    connect(separate, &QCheckBox::clicked, this, [this] {
        FromControls();
        UpdateCalibrationControls();
    });
    const char* names[4] = {"X1", "X2", "Y1", "Y2"};
    // Index i means the same factor throughout: label 4616 + i, edit 4209 + i, button 4546 + i and
    // the factors array in OnCalibrate. For i = 2 that is Y1 with 4618, 4211 and 4548.
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(NewLabel(correction, 4616 + i, QString::fromUtf8(names[i])), row, 0);
        grid->addWidget(NewEdit(correction, 4209 + i), row, 1);
        auto* calc = new QPushButton(QStringLiteral("..."), correction);
        calc->setObjectName(QString::number(4546 + i));
        calc->setEnabled(bool(kv::CurrentOutputPickers().calibrate));
        connect(calc, &QPushButton::clicked, this, [this, i] { OnCalibrate(i); });
        grid->addWidget(calc, row++, 2);
        // A base row follows each pair, placed by the shared row counter: X1 and X2 take rows 2
        // and 3 and their base row 4, Y1 and Y2 rows 5 and 6 and their base row 7.
        if (i == 1 || i == 3) {
            grid->addWidget(NewLabel(correction, i == 1 ? 4620 : 4621, QStringLiteral("На")), row, 0);
            grid->addWidget(NewEdit(correction, i == 1 ? 4622 : 4623), row, 1);
            grid->addWidget(NewLabel(correction, i == 1 ? 4597 : 4598, QStringLiteral("дмм")), row++, 2);
        }
    }
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(common);
    top->addWidget(margins);
    layout->addLayout(top);
    layout->addWidget(correction);
    layout->addWidget(kv::outputui::OkCancel(this));
}

// findChild searches the whole tree below the dialog, so controls inside the group boxes are found
// too; an unknown id gives null.
QWidget* CICDlgPrtProp::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

QLineEdit* CICDlgPrtProp::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

// Without a parameter object the dialog shows what the members already hold. The visibility update
// comes last because it reads the box that ToControls has just set.
void CICDlgPrtProp::OnInitDialog()
{
    if (m_pParams != nullptr) {
        const CICParamsCommon& p = *m_pParams;
        m_bFixingMarks = p.m_bPrintRegistrationMarks;
        m_bFrame = p.m_bPrintFrame;
        m_bPageNumbers = p.m_bPrintPageNumber;
        m_nBottom = p.m_nPrintBottomMargin;
        m_nLeft = p.m_nPrintLeftMargin;
        m_nRight = p.m_nPrintRightMargin;
        m_nTop = p.m_nPrintTopMargin;
        m_dYCorrection = p.m_dPrintYCorrection;
        m_dX1 = p.m_dPrinterCalibrateX1;
        m_dX2 = p.m_dPrinterCalibrateX2;
        m_dY1 = p.m_dPrinterCalibrateY1;
        m_dY2 = p.m_dPrinterCalibrateY2;
        m_bSeparate = p.m_nPrinterCalibrate;
        m_dXBase = p.m_dPrinterCalibrateXBase;
        m_dYBase = p.m_dPrinterCalibrateYBase;
    }
    ToControls();
    UpdateCalibrationControls();
}

int CICDlgPrtProp::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CICDlgPrtProp::ToControls()
{
    const std::pair<int, int> flags[4] = {{4003, m_bFixingMarks}, {4001, m_bFrame}, {4002, m_bPageNumbers}, {4615, m_bSeparate}};
    for (const auto& [id, on] : flags)
        static_cast<QCheckBox*>(Control(id))->setChecked(on != 0);
    const std::pair<int, int> ints[4] = {{4007, m_nBottom}, {4004, m_nLeft}, {4005, m_nRight}, {4006, m_nTop}};
    for (const auto& [id, value] : ints)
        Edit(id)->setText(QString::number(value));
    const std::pair<int, double> reals[7] = {{4729, m_dYCorrection}, {4209, m_dX1}, {4210, m_dX2}, {4211, m_dY1},
                                             {4212, m_dY2},          {4622, m_dXBase}, {4623, m_dYBase}};
    for (const auto& [id, value] : reals)
        Edit(id)->setText(kv::outputui::NumberText(value));
}

// Stops at the first edit that cannot be read. The flags and the edits before it are in the
// members by then: a failure at 4005 leaves 4007 and 4004 already stored and 4006 unread.
bool CICDlgPrtProp::FromControls()
{
    m_bFixingMarks = static_cast<QCheckBox*>(Control(4003))->isChecked();
    m_bFrame = static_cast<QCheckBox*>(Control(4001))->isChecked();
    m_bPageNumbers = static_cast<QCheckBox*>(Control(4002))->isChecked();
    m_bSeparate = static_cast<QCheckBox*>(Control(4615))->isChecked();
    for (const auto& [id, member] : {std::pair{4007, &m_nBottom}, std::pair{4004, &m_nLeft}, std::pair{4005, &m_nRight},
                                     std::pair{4006, &m_nTop}})
        if (!ReadEdit(Edit(id), *member))
            return false;
    // The calibration edits are read even while hidden, so their texts must be readable with
    // separate calibration off as well.
    for (const auto& [id, member] : {std::pair{4729, &m_dYCorrection}, std::pair{4209, &m_dX1}, std::pair{4210, &m_dX2},
                                     std::pair{4211, &m_dY1}, std::pair{4212, &m_dY2}, std::pair{4622, &m_dXBase},
                                     std::pair{4623, &m_dYBase}})
        if (!ReadEdit(Edit(id), *member))
            return false;
    return true;
}

void CICDlgPrtProp::UpdateCalibrationControls()
{
    const bool on = static_cast<QCheckBox*>(Control(4615))->isChecked();
    for (int id : {4616, 4617, 4618, 4619, 4209, 4210, 4211, 4212, 4620, 4621, 4622, 4623, 4546, 4547, 4548, 4549,
                   4597, 4598})
        if (QWidget* w = Control(id))
            w->setVisible(on);
}

void CICDlgPrtProp::OnCalibrate(int which)
{
    // Typed text has to reach the members first, because ToControls at the end overwrites every
    // edit from them.
    if (!FromControls())
        return;
    double* factors[4] = {&m_dX1, &m_dX2, &m_dY1, &m_dY2};
    // The picker works on a copy: when it returns false, the member keeps the factor read from the
    // edit.
    double factor = *factors[which];
    const auto& calibrate = kv::CurrentOutputPickers().calibrate;
    if (calibrate && calibrate(this, factor))
        *factors[which] = factor;
    ToControls();
}

void CICDlgPrtProp::accept()
{
    if (!FromControls())
        return;
    // The check runs on the members before the first write to the parameters: a left margin of -1
    // keeps the dialog open and the parameters as they were, while 0 passes.
    if (m_nBottom < 0 || m_nLeft < 0 || m_nRight < 0 || m_nTop < 0) {
        kv::MessageBox(QStringLiteral("Поля не могут быть отрицательными!"), kv::MsgOk | kv::MsgIconWarning);
        return;
    }
    if (m_pParams != nullptr) {
        CICParamsCommon& p = *m_pParams;
        p.m_bPrintRegistrationMarks = m_bFixingMarks;
        p.m_bPrintFrame = m_bFrame;
        p.m_bPrintPageNumber = m_bPageNumbers;
        p.m_nPrintBottomMargin = m_nBottom;
        p.m_nPrintLeftMargin = m_nLeft;
        p.m_nPrintRightMargin = m_nRight;
        p.m_nPrintTopMargin = m_nTop;
        p.m_dPrintYCorrection = m_dYCorrection;
        p.m_dPrinterCalibrateX1 = m_dX1;
        p.m_dPrinterCalibrateX2 = m_dX2;
        p.m_dPrinterCalibrateY1 = m_dY1;
        p.m_dPrinterCalibrateY2 = m_dY2;
        p.m_nPrinterCalibrate = m_bSeparate;
        p.m_dPrinterCalibrateXBase = m_dXBase;
        p.m_dPrinterCalibrateYBase = m_dYBase;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- group print

CICGroupPrintDlg::CICGroupPrintDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выберите лекала для вывода"));
    setProperty("helpContext", int(HELP_CONTEXT));
    auto* grid = new QGridLayout;
    const char* captions[3] = {"Размер", "Рост", "Полнота"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), 0, i);
        m_caption[i] = NewEdit(this, 4098 + i);
        m_caption[i]->setEnabled(false);
        grid->addWidget(m_caption[i], 1, i);
        m_split[i] = new QCheckBox(QStringLiteral("Разделить"), this);
        m_split[i]->setObjectName(QString::number(4658 + i));
        grid->addWidget(m_split[i], 2, i);
    }
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("4097"));
    // A click toggles one row without dropping the others. SelectAll relies on the mode too: with
    // single selection each newly selected row would clear the one before.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* all = new QPushButton(QStringLiteral("Выбрать все"), this);
    all->setObjectName(QStringLiteral("4644"));
    auto* none = new QPushButton(QStringLiteral("Отменить все"), this);
    none->setObjectName(QStringLiteral("4645"));
    connect(all, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { SelectAll(false); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    layout->addWidget(kv::outputui::OkCancel(this));
}

CICGroupPrintDlg::~CICGroupPrintDlg() = default;

// The splits start unchecked at each opening, so a tick from an earlier run does not carry over,
// and a split whose box is hidden comes back as 0.
void CICGroupPrintDlg::OnInitDialog()
{
    for (int i = 0; i < 3; ++i) {
        m_caption[i]->setText(m_strText[i]);
        m_split[i]->setVisible(m_nSplitShown[i] != 0);
        m_nSplitChecked[i] = 0;
        m_split[i]->setChecked(false);
    }
    // The list is emptied first, since a second exec on the same dialog would otherwise append the
    // names again. Without a model it stays empty.
    m_list->clear();
    QStringList names;
    if (m_pModel != nullptr)
        m_pModel->CollectPieceNames(names);
    m_list->addItems(names);
}

int CICGroupPrintDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CICGroupPrintDlg::SelectAll(bool on)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSelected(on);
}

void CICGroupPrintDlg::accept()
{
    if (m_pSelection != nullptr) {
        // The selection gets one entry per row in list order, whatever it held before: three
        // pieces with only the second selected give 0, 1, 0. An empty list gives an empty
        // selection.
        m_pSelection->assign(size_t(m_list->count()), 0);
        for (int i = 0; i < m_list->count(); ++i)
            (*m_pSelection)[size_t(i)] = m_list->item(i)->isSelected() ? 1 : 0;
    }
    // The split states are stored even when no selection target is set.
    for (int i = 0; i < 3; ++i)
        m_nSplitChecked[i] = m_split[i]->isChecked() ? 1 : 0;
    QDialog::accept();
}

// ---------------------------------------------------------------- digitizer

CICDlgDigitizerParams::CICDlgDigitizerParams(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройки планшета"));
    auto* grid = new QGridLayout;
    const struct
    {
        int edit;
        const char* label;
        int button;
    } rows[4] = {{1420, "Ширина", 0}, {1421, "Высота", 0}, {4000, "Масштаб ввода", 1418}, {4209, "Коррекция по оси Y", 4210}};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i].label), this), i, 0);
        grid->addWidget(NewEdit(this, rows[i].edit), i, 1);
        if (rows[i].button != 0) {
            auto* calc = new QPushButton(QStringLiteral("Рассчитать"), this);
            calc->setObjectName(QString::number(rows[i].button));
            calc->setEnabled(bool(kv::CurrentOutputPickers().calibrate));
            // Rows 2 and 3 become 0 and 1, the numbering OnCalculate expects: 0 for the input
            // scale, 1 for the Y correction.
            const int which = i - 2;
            connect(calc, &QPushButton::clicked, this, [this, which] { OnCalculate(which); });
            grid->addWidget(calc, i, 2);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(kv::outputui::OkCancel(this));
}

// Ids need to be unique only within one dialog, as the search starts at it: 4209 is the Y
// correction here and X1 in the print parameters.
QLineEdit* CICDlgDigitizerParams::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

void CICDlgDigitizerParams::Initialise()
{
    Edit(1420)->setText(QString::number(m_nWidth));
    Edit(1421)->setText(QString::number(m_nHeight));
    Edit(4000)->setText(kv::outputui::NumberText(m_dInputScale));
    Edit(4209)->setText(kv::outputui::NumberText(m_dYCorrection));
}

int CICDlgDigitizerParams::exec()
{
    Initialise();
    return QDialog::exec();
}

// The chain stops at the first unreadable edit: a bad height leaves the new width stored and the
// scale and correction unread.
bool CICDlgDigitizerParams::FromControls()
{
    return ReadEdit(Edit(1420), m_nWidth) && ReadEdit(Edit(1421), m_nHeight) && ReadEdit(Edit(4000), m_dInputScale)
           && ReadEdit(Edit(4209), m_dYCorrection);
}

void CICDlgDigitizerParams::OnCalculate(int which)
{
    if (!FromControls())
        return;
    // value refers to the member itself, while factor is the copy given to the picker and is
    // dropped when the picker returns false.
    double& value = which == 0 ? m_dInputScale : m_dYCorrection;
    double factor = value;
    const auto& calibrate = kv::CurrentOutputPickers().calibrate;
    if (calibrate && calibrate(this, factor))
        value = factor;
    Initialise();
}

void CICDlgDigitizerParams::accept()
{
    if (FromControls())
        QDialog::accept();
}
