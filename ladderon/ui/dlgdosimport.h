#pragma once
// "Импорт DOS-набора": the DOS set file, the list of the set names it
// holds and the scale factor of its values.

#include <QDialog>

class QLineEdit;
class QListWidget;

class CDlgDosImport : public QDialog
{
    Q_OBJECT
public:
    enum : int {
        IDC_PATH = 1038,
        IDC_BROWSE = 1039,
        IDC_LIST = 1040,
        IDC_FACTOR = 1042,
        IDC_OK = 4025,
        IDS_NOTHING_CHOSEN = 103,
        IDP_PARSE_REAL = 61715,
        kHelpContext = 98317,
    };
    explicit CDlgDosImport(QWidget* parent = nullptr);

    void OnInitDialog();
    // Reads the records of the path into the program's record list (a file
    // that does not open keeps the records read before) and lists the set
    // names.
    void LoadFile();
    // "...": the file dialog over every file.
    void OnBrowse();
    void OnButtonOk();

    // After OK.
    QString m_strName;
    double m_dFactor = 0.01;

    QLineEdit* PathEdit() const { return m_path; }
    QListWidget* List() const { return m_list; }
    QLineEdit* FactorEdit() const { return m_factor; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_path = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit* m_factor = nullptr;
    // The path the listed records came from.
    QString m_strLoaded;
    bool m_bInit = false;
};
