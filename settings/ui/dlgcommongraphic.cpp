/*
 * Runs two dialogs: one edits six graphic settings, the other works out a correction factor from
 * an intended and a measured length. EditSettings copies the settings into the dialog's public
 * members, exec shows them in the controls, accept reads the controls back, and the settings
 * change only after that. A calibration works on the text of one correction box, so its factor
 * reaches the members only when the outer dialog is accepted too.
 */
#include "settings/ui/dlgcommongraphic.h"

#include "settings/params.h"
#include "settings/ui/dialogparts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// ------------------------------------------------------------ calibration

CDlgScale1to1Calibration::CDlgScale1to1Calibration(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Расчет калибровки масштаба 1:1"));
    auto* grid = new QGridLayout;
    m_should = kv::DialogEdit(this, 4123);
    m_measured = kv::DialogEdit(this, 4124);
    grid->addWidget(new QLabel(QStringLiteral("Как должно быть"), this), 0, 0);
    grid->addWidget(m_should, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Как получилось"), this), 1, 0);
    grid->addWidget(m_measured, 1, 1);
    // Zero lies under the 0.01 limit of CalibratedFactor, so OK on untouched boxes returns the
    // factor unchanged.
    m_should->setText(QStringLiteral("0"));
    m_measured->setText(QStringLiteral("0"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(kv::DialogOkCancel(this));
}

int CDlgScale1to1Calibration::exec()
{
    return QDialog::exec();
}

double CDlgScale1to1Calibration::CalibratedFactor(double factor, double should, double measured)
{
    // The limit keeps a zero or tiny measured length out of the division. With a factor of 1, an
    // intended 100 and a measured 80 give 100 * 1 / 80 = 1.25.
    if (std::fabs(should) > 0.01 && std::fabs(measured) > 0.01)
        return should * factor / measured;
    return factor;
}

void CDlgScale1to1Calibration::accept()
{
    double should = 0, measured = 0;
    // The first box that fails stops the test, so the user sees one message at a time and the
    // dialog stays open. m_dFactor is both the starting value and the result.
    if (!kv::TakeNumberBox(m_should, &should) || !kv::TakeNumberBox(m_measured, &measured))
        return;
    m_dFactor = CalibratedFactor(m_dFactor, should, measured);
    QDialog::accept();
}

// ------------------------------------------------------------ common graphic parameters

CICDlgCommonGraphicParams::CICDlgCommonGraphicParams(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Общие графические параметры"));
    auto* layout = new QVBoxLayout(this);
    // Initialise and accept list their values in this same order and pair them with the boxes by
    // index; a change here must be made in all three places.
    const std::pair<int, const char*> boxes[4] = {{4627, "OpenGL"},
                                                  {4628, "В окне выбора модели сразу показывать ее описание"},
                                                  {4717, "DOS-раскладки созданы лицом вниз"},
                                                  {4718, "DOS-модели созданы лицом вниз"}};
    for (int i = 0; i < 4; ++i) {
        m_boxes[i] = new QCheckBox(QString::fromUtf8(boxes[i].second), this);
        m_boxes[i]->setObjectName(QString::number(boxes[i].first));
        layout->addWidget(m_boxes[i]);
    }
    auto* grid = new QGridLayout;
    m_scale = kv::DialogEdit(this, 4207);
    m_y = kv::DialogEdit(this, 4209);
    const std::pair<const char*, QLineEdit*> rows[2] = {{"Поправка для масштаба 1:1", m_scale},
                                                        {"Коррекция по оси Y", m_y}};
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i].first), this), i, 0);
        grid->addWidget(rows[i].second, i, 1);
        auto* calc = new QPushButton(QStringLiteral("Расчет"), this);
        // Gives 4208 and 4210, each one above the id of the edit in its row (4207 and 4209).
        calc->setObjectName(QString::number(4208 + 2 * i));
        grid->addWidget(calc, i, 2);
        // The row number is captured by value, since the loop variable is gone by the time of a
        // click.
        connect(calc, &QPushButton::clicked, this, [this, i] { Calculate(i); });
    }
    layout->addLayout(grid);
    layout->addLayout(kv::DialogOkCancel(this));
}

void CICDlgCommonGraphicParams::Initialise()
{
    const int values[4] = {m_bOpenGL, m_bShowDescription, m_bDosMarkersFaceDown, m_bDosModelsFaceDown};
    for (int i = 0; i < 4; ++i)
        m_boxes[i]->setChecked(values[i] != 0);
    m_scale->setText(kv::NumberBoxText(m_dScaleCorrection));
    m_y->setText(kv::NumberBoxText(m_dYCorrection));
}

int CICDlgCommonGraphicParams::exec()
{
    // Done here and not in the constructor, because the caller sets the members between
    // construction and exec.
    Initialise();
    return QDialog::exec();
}

void CICDlgCommonGraphicParams::Calculate(int which)
{
    QLineEdit* edit = CorrectionEdit(which);
    // The starting factor is the box's current text, not the member, so a number typed but not yet
    // confirmed counts and repeated calibrations build on each other. A text that is no number
    // ends here with its message.
    double factor = 1.0;
    if (!kv::TakeNumberBox(edit, &factor))
        return;
    CDlgScale1to1Calibration dialog(this);
    dialog.m_dFactor = factor;
    // The text holds at most five decimals, and accept later reads that text, not the full factor.
    if (dialog.exec() == QDialog::Accepted)
        edit->setText(kv::NumberBoxText(dialog.m_dFactor));
}

void CICDlgCommonGraphicParams::accept()
{
    // Both numbers go to locals before any member is set, so a bad Y box does not leave a new
    // scale beside old values.
    double scale = 0, y = 0;
    if (!kv::TakeNumberBox(m_scale, &scale) || !kv::TakeNumberBox(m_y, &y))
        return;
    m_dScaleCorrection = scale;
    m_dYCorrection = y;
    int* values[4] = {&m_bOpenGL, &m_bShowDescription, &m_bDosMarkersFaceDown, &m_bDosModelsFaceDown};
    for (int i = 0; i < 4; ++i)
        *values[i] = m_boxes[i]->isChecked() ? 1 : 0;
    QDialog::accept();
}

bool CICDlgCommonGraphicParams::EditSettings(CICParams& params, QWidget* parent)
{
    CICDlgCommonGraphicParams dialog(parent);
    // The same six pairs are copied in both directions, and some names differ: m_dYCorrection goes
    // with m_dYScaleFactor. A new setting needs a line in each block.
    dialog.m_bOpenGL = params.m_bOpenGL;
    dialog.m_bShowDescription = params.m_bModelDescriptionShow;
    dialog.m_dScaleCorrection = params.m_dScaleCorrection;
    dialog.m_dYCorrection = params.m_dYScaleFactor;
    dialog.m_bDosMarkersFaceDown = params.m_bDosMarkerFaceDown;
    dialog.m_bDosModelsFaceDown = params.m_bDosModelFaceDown;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    params.m_bOpenGL = dialog.m_bOpenGL;
    params.m_bModelDescriptionShow = dialog.m_bShowDescription;
    params.m_dScaleCorrection = dialog.m_dScaleCorrection;
    params.m_dYScaleFactor = dialog.m_dYCorrection;
    params.m_bDosMarkerFaceDown = dialog.m_bDosMarkersFaceDown;
    params.m_bDosModelFaceDown = dialog.m_bDosModelsFaceDown;
    return true;
}
