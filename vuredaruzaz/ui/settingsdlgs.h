#pragma once
// Small modal dialogs that edit one group of settings or ask for one value:
// the model colours, the additional drawing parameters of one set, the
// seam corner type and the choice of a standard size-sign set
// (the common graphic parameters and the unit: settings/ui).
// They change only what the caller gives them, and only on OK.

#include "settings/auxtables.h"
#include "settings/ui/dlgcommongraphic.h"
#include "settings/ui/dlgunits.h"
#include "views/linestyle.h"
#include "vuredaruzaz/ui/dlggridbase.h"

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class CICDrawParams;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class CICDlgColors : public QDialog
{
    Q_OBJECT
public:
    static constexpr int COLOUR_COUNT = 32;
    // colours: the model colour list (0x00BBGGRR); OK writes it back.
    explicit CICDlgColors(std::vector<uint32_t>* colours, QWidget* parent = nullptr);
    void accept() override;
    // The "..." button of colour i; with chosen the colour dialog's answer
    // (tests), else the standard colour dialog.
    void PickColour(int index, const uint32_t* chosen = nullptr);
    uint32_t Colour(int index) const { return m_shown[size_t(index)]; }
    bool IsChanged() const { return m_bChanged; }

private:
    void Paint(int index);
    std::vector<uint32_t>* m_pColours;
    std::vector<uint32_t> m_shown;
    std::vector<QLineEdit*> m_edits;
    bool m_bChanged = false;
};

class CDlgAddGraphicParams : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgAddGraphicParams(QWidget* parent = nullptr);
    void Initialise();
    int exec() override;
    // Refused (the dialog stays) when a number is out of its range.
    void accept() override;
    // The edit of a control id (lengths in mm, percents, zoom values).
    QLineEdit* Edit(int id) const;
    QCheckBox* Box(int id) const;

    CICDrawParams* m_pDrawParams = nullptr;
    double m_dLengthFactor = 10.0;
    // The two zoom settings of the common settings.
    double* m_pMaxZoom = nullptr;
    double* m_pZoomStep = nullptr;
    // "Настройки перевода": the caller's translation settings; the button
    // is disabled without it.
    std::function<void(QWidget*)> m_onTranslation;

private:
    std::vector<std::pair<int, QLineEdit*>> m_edits;
    std::vector<std::pair<int, QCheckBox*>> m_boxes;
};

class CDlgSeamAngles : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgSeamAngles(QWidget* parent = nullptr);
    // Loads the pictures "angle0.bmp" to "angle25.bmp" of the folder.
    void SetPictureFolder(const QString& folder);
    int GetType() const { return m_nType; }
    QPushButton* Button(int id) const { return m_buttons[size_t(id - 1148)]; }

private:
    std::vector<QPushButton*> m_buttons;
    int m_nType = 0;
};

class CDlgChoiseStandart : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { HELP_CONTEXT = 10036 };
    explicit CDlgChoiseStandart(QWidget* parent = nullptr);
    // Lists the "*.grd" files of m_strFolder (exec does it).
    void Fill();
    int exec() override;
    // Without a selection OK does nothing.
    void accept() override;
    QListWidget* List() const { return m_list; }
    QString m_strFolder;
    QString m_strSetName;

private:
    QListWidget* m_list = nullptr;
};

// The basting line styles in a grid: number and dash lengths per row.
class CICDlgLineStyles : public CICDlgGrid
{
    Q_OBJECT
public:
    enum : unsigned { IDS_CAPTION = 4782, HELP_CONTEXT = 98548 };
    explicit CICDlgLineStyles(std::vector<CICLineStyleNamed>* styles, QWidget* parent = nullptr);
    // Append and insert add an empty row without asking the table.
    void InsertRecord() override;
    void AppendRecord() override;
    // The rows are checked (rows without a number go; a row without a
    // pattern keeps the dialog open), then the styles are rebuilt in order.
    void accept() override;
    CICDataSetLineStyleDictionary& Table() { return m_table; }

private:
    std::vector<CICLineStyleNamed>* m_pStyles;
    CICDataSetLineStyleDictionary m_table;
};
