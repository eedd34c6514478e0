#pragma once
// "Общие графические параметры": OpenGL, the model description at once,
// the 1:1 scale and Y corrections (each with its calibration) and the
// face-down flags of DOS markers and models. The caller gives the values
// and takes them back after OK. Both the construction program's environment
// page and the administration program's second folder page open it.

#include <QDialog>


class CICParams;
class QCheckBox;
class QLineEdit;

class CDlgScale1to1Calibration : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgScale1to1Calibration(QWidget* parent = nullptr);
    int exec() override;
    void accept() override;
    QLineEdit* ShouldEdit() const { return m_should; }
    QLineEdit* MeasuredEdit() const { return m_measured; }
    // factor x should / measured when both exceed 0.01 in absolute value,
    // else the factor as it was.
    static double CalibratedFactor(double factor, double should, double measured);
    double m_dFactor = 1.0;

private:
    QLineEdit* m_should = nullptr;
    QLineEdit* m_measured = nullptr;
};

class CICDlgCommonGraphicParams : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgCommonGraphicParams(QWidget* parent = nullptr);
    // The values are the caller's; Initialise shows them, OK reads them.
    void Initialise();
    int exec() override;
    void accept() override;
    // "Расчет" beside the 1:1 correction (0) or the Y correction (1): the
    // calibration dialog, whose factor replaces the field's on OK.
    void Calculate(int which);
    QLineEdit* CorrectionEdit(int which) const { return which == 0 ? m_scale : m_y; }

    // The dialog over the six values of the settings; true after OK, when
    // they are in the settings.
    static bool EditSettings(CICParams& params, QWidget* parent);

    int m_bOpenGL = 0;
    int m_bShowDescription = 0;
    double m_dScaleCorrection = 1.0;
    double m_dYCorrection = 1.0;
    int m_bDosMarkersFaceDown = 0;
    int m_bDosModelsFaceDown = 0;

private:
    QCheckBox* m_boxes[4] = {};
    QLineEdit* m_scale = nullptr;
    QLineEdit* m_y = nullptr;
};
