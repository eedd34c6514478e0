#pragma once
// The device dialogs: the list of output devices, the settings of one
// device and its serial-port settings. They edit a device list and its
// devices; the device-list command saves the list after OK.

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

class CICDevice;
class CICDeviceKit;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Serial-port settings (dialog 2263): speed, parity, data bits, stop bits
// and the output command.
class CICDlgPortParams : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgPortParams(QWidget* parent = nullptr);
    // Speed and data bits are selected by their text, parity and stop bits
    // by index.
    void Initialise();
    int exec() override;
    void accept() override;
    QComboBox* Combo(int id) const;
    QLineEdit* CommandEdit() const { return m_command; }

    int m_nSpeed = 9600;
    int m_nParity = 0;
    int m_nDataBits = 8;
    int m_nStopBits = 0;
    QString m_strCommand;

private:
    QComboBox* m_combos[4] = {};
    QLineEdit* m_command = nullptr;
};

// The settings of one device (dialog 3106). Lengths are shown in the
// device's units; OK stores them back after its checks.
class CICDlgDeviceParams : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { IDS_STRIP_OFFSET = 10033, IDS_EMPTY_NAME = 2174, IDS_NAME_TAKEN = 2173 };

    // otherNames: the names the device's name must differ from; none makes
    // the name read-only.
    CICDlgDeviceParams(CICDevice& device, const QStringList* otherNames, QWidget* parent = nullptr);
    ~CICDlgDeviceParams() override;

    // The device's values into the controls, then UpdateControls.
    void LoadFromDevice();
    // The controls into the device after the checks (numbers, strip offset,
    // name); false, with the message shown, when one fails.
    bool StoreToDevice();
    // Shows what the switches allow.
    void UpdateControls();
    void accept() override;
    void reject() override;

    // The buttons: units, calibration of X1, X2, Y1, Y2 (0-3), folder,
    // printer, port and viewer.
    void OnUnits();
    void OnCalibrate(int which);
    void OnFolder();
    void OnPrinter();
    void OnPort();
    void OnViewer();

    // Controls by their dialog ids.
    QWidget* Control(int id) const { return m_controls.value(id); }
    QLineEdit* Edit(int id) const;
    QAbstractButton* Button(int id) const;
    // Shown: not hidden by the rules (the dialog itself may be hidden).
    bool IsShown(int id) const;
    QString UnitName() const { return m_strUnitName; }

    // Port values until OK.
    int m_nPortSpeed = 9600, m_nPortParity = 0, m_nPortDataBits = 8, m_nPortStopBits = 0;
    QString m_strPortCommand;

private:
    struct Field;
    void Build();
    bool Checked(int id) const;
    QString LengthText(double dmm) const;
    bool ReadNumber(int id, double& value);
    // The control gets the focus, its page shown.
    void FocusOn(int id);

    CICDevice& m_device;
    bool m_bHasNames = false;
    QStringList m_otherNames;
    double m_dUnitFactor = 1.0;
    QString m_strUnitName;
    int m_nDecimals = 0;
    QHash<int, QWidget*> m_controls;
    // The labels that share a control's visibility.
    QHash<int, QList<QWidget*>> m_companions;
    std::vector<Field> m_fields;
    // The device as it was when the dialog opened: Cancel puts it back.
    std::unique_ptr<CICDevice> m_pOriginal;
};

// The list of devices (dialog 3107).
class CICDlgDeviceKit : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgDeviceKit(CICDeviceKit& kit, QWidget* parent = nullptr);

    // The names in list order; the selection stays on its index (the last
    // entry when beyond the end), none without one before.
    void FillList();
    // The list, its label and the configure and delete buttons only while
    // there is a device.
    void UpdateButtons();
    void OnAdd();
    void OnConfigure();
    void OnDelete();

    QListWidget* List() const { return m_list; }
    QPushButton* ButtonById(int id) const;
    QLabel* ListLabel() const { return m_label; }
    // The name a new device of the type gets: the type itself, else the
    // first "type(NN)" that no entry begins with (any case), up to 100.
    QString NewDeviceName(const QString& typeName) const;

private:
    bool RunParams(CICDlgDeviceParams& dialog);
    // The row of the selected entry, -1 without one.
    int SelectedRow() const;
    // The list index of the selected entry's device, -1 without one.
    int SelectedDevice() const;

    CICDeviceKit& m_kit;
    QListWidget* m_list = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_configure = nullptr;
    QPushButton* m_delete = nullptr;
};
