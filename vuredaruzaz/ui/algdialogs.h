#pragma once
// Small dialogs used while an algorithm is written: the list of called
// modules, an operator's properties in the palette, the macro operation
// chooser and the text insertion.

#include "vuredaruzaz/ui/valuedialogs.h"

#include <QDialog>

class CVuredaruzazDoc;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The document's called modules (the algorithms it calls); "Удалить" and
// "Экспорт" act on the selected ones at once.
class CICDlgStrListValueModules : public CICDlgStrListValue
{
    Q_OBJECT
public:
    enum : unsigned { IDS_PROMPT = 3155, IDS_CAPTION = 3154, IDS_EXPORT_FOLDER = 16785, HELP_CONTEXT = 10023 };
    explicit CICDlgStrListValueModules(CVuredaruzazDoc* document, QWidget* parent = nullptr);
    // A module path without the algorithm folder in front (compared without
    // regard to case).
    static QString ShownPath(const QString& path, const QString& algorithmPath);
    // The paths of the document's called algorithms, in its order.
    static QStringList ModuleTexts(const CVuredaruzazDoc& document, const QString& algorithmPath);

    void RemoveSelected();
    void SelectAll();
    void ClearSelection();
    void ExportSelected();
    QPushButton* Button(int id) const;

protected:
    void OnInitDialog() override;

private:
    CVuredaruzazDoc* m_pDocument;
    QList<QPushButton*> m_buttons;
};

class CICDlgOperatorProperties : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgOperatorProperties(QWidget* parent = nullptr);
    void Initialise();
    int exec() override;
    void accept() override;
    // "Задать цвет" with the colour dialog's answer (tests) or the dialog.
    void PickColour(const uint32_t* chosen = nullptr);
    QCheckBox* HighlightBox() const { return m_highlight; }
    QLineEdit* Sample() const { return m_sample; }
    QPushButton* ColourButton() const { return m_colourButton; }

    int m_bMain = 0;
    uint32_t m_nColour = 0xFFFFFF;
    int m_bHighlight = 0;

private:
    void ShowColour();
    QCheckBox* m_main = nullptr;
    QCheckBox* m_highlight = nullptr;
    QLineEdit* m_sample = nullptr;
    QPushButton* m_colourButton = nullptr;
};

class CICDlgMacros : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { HELP_CONTEXT = 10024 };
    static constexpr int MACRO_COUNT = 11;
    static const unsigned kCaptionIds[MACRO_COUNT];
    explicit CICDlgMacros(QWidget* parent = nullptr);
    // Loads "MACRO<i>.bmp" of the picture folder; a missing file leaves its
    // button without a picture.
    void SetPictureFolder(const QString& folder);
    QPushButton* Button(int index) const { return m_buttons[index]; }
    int m_nChoice = -1;

private:
    QPushButton* m_buttons[MACRO_COUNT] = {};
};

class CDlgInsertString : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { HELP_CONTEXT = 10011 };
    explicit CDlgInsertString(QWidget* parent = nullptr);
    void Initialise();
    int exec() override;
    void accept() override;
    QLineEdit* Edit() const { return m_edit; }
    QCheckBox* BlankBox() const { return m_blank; }

    QString m_strText;
    int m_bLeadingBlank = 0;
    int m_bLeadingBlankInitial = 0;

private:
    QLineEdit* m_edit = nullptr;
    QCheckBox* m_blank = nullptr;
};
