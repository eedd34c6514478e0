#pragma once
// The two wizards that start a new algorithm: from scratch (file, size-sign
// set, base trio, first sheet, first point) or as a copy of an old one. They
// only collect and check the answers; the application makes the document.

#include "model/model.h"
#include "vuredaruzaz/wizardrules.h"

#include <QDialog>
#include <QList>

class CICWizard;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

class CICWizardPage : public QWidget
{
    Q_OBJECT
public:
    CICWizardPage(CICWizard* wizard, const QString& title, unsigned help);
    const QString& Title() const { return m_strTitle; }
    unsigned HelpContext() const { return m_nHelp; }
    // The page is shown; its data may be refreshed.
    virtual void OnSetActive() {}
    // Next (or Finish on the last page): false keeps the page.
    virtual bool OnWizardNext() { return true; }

    bool m_bFirstPage = false;

protected:
    // A refused answer: beep, the message, the focus on the field.
    static void Refuse(const QString& message, QWidget* focus);
    CICWizard* m_pWizard;

private:
    QString m_strTitle;
    unsigned m_nHelp;
};

class CICWizard : public QDialog
{
    Q_OBJECT
public:
    CICWizard(int unitsCode, QWidget* parent = nullptr);
    const CICWizardUnits& Units() const { return m_units; }

    virtual QString GetDefaultFileName(const QString& folder);
    virtual QString GetSummary();
    QString GetNewFilePath() const;

    // The page order, as it stands.
    void AddPage(CICWizardPage* page);
    void RemovePage(CICWizardPage* page);
    bool HasPage(const CICWizardPage* page) const { return m_pages.contains(const_cast<CICWizardPage*>(page)); }
    const QList<CICWizardPage*>& Pages() const { return m_pages; }
    CICWizardPage* CurrentPage() const { return m_pages.value(m_nCurrent); }
    // The buttons: Next moves on after the page's check; on the last page it
    // is Finish and ends the wizard with OK.
    bool Next();
    void Back();
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finish; }

    int exec() override;
    // Shows the first page (exec does it; tests call it).
    void Start();

    // Where the file page starts (the remembered folder, else
    // AlgorithmPath).
    QString m_strInitialFolder;
    class CICWizardPageFileNew* m_pFilePage = nullptr;

protected:
    void ShowCurrent();

    CICWizardUnits m_units;
    QList<CICWizardPage*> m_pages;
    int m_nCurrent = 0;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
};

class CICWizardPageFileNew : public CICWizardPage
{
    Q_OBJECT
public:
    enum : unsigned { IDS_LABEL = 10020, IDS_CHOOSE_FOLDER = 2147 };
    explicit CICWizardPageFileNew(CICWizard* wizard);
    void OnSetActive() override;
    bool OnWizardNext() override;
    void ChooseFolder();
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QString Name() const;
    QString Folder() const;
    QString m_strFullPath;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_folder = nullptr;
    bool m_bInitialised = false;
};

class CICWizardPageFileAlgOld : public CICWizardPage
{
    Q_OBJECT
public:
    enum : unsigned { IDS_LABEL = 16753, IDS_LINK = 16752, IDS_EMPTY = 16732, IDS_TITLE = 16734, IDS_FILTER = 2207 };
    explicit CICWizardPageFileAlgOld(CICWizard* wizard);
    void OnSetActive() override;
    bool OnWizardNext() override;
    // The algorithm open dialog: the path is emptied first, so Cancel leaves
    // it empty.
    void ChooseFile();
    QString Path() const;

private:
    QLineEdit* m_path = nullptr;
};

class CICWizardPageSizesign : public CICWizardPage
{
    Q_OBJECT
public:
    enum : unsigned { IDS_LOAD_FAILED = 3173, IDS_NO_TABLE = 16755 };
    explicit CICWizardPageSizesign(CICWizard* wizard);
    // The trio, sheet, first-point and final pages, which Next puts back.
    void SetLaterPages(const QList<CICWizardPage*>& pages) { m_later = pages; }
    void OnSetActive() override;
    bool OnWizardNext() override;
    // The chooser of a standard set (CDlgChoiseStandart) and the loading of
    // the chosen set; a set that fails leaves none chosen.
    void ChooseSet();
    void LoadSet(const QString& name);
    CICModelLadderon& Ladderon() { return m_ladderon; }
    QString SetName() const { return m_ladderon.m_strName; }
    QString m_strSetFolder;

private:
    CICModelLadderon m_ladderon;
    QLineEdit* m_name = nullptr;
    QList<CICWizardPage*> m_later;
};

class CICWizardPageTrio : public CICWizardPage
{
    Q_OBJECT
public:
    enum : unsigned { IDS_NO_COMBINATION = 16754 };
    CICWizardPageTrio(CICWizard* wizard, CICModelLadderon* ladderon);
    void OnSetActive() override;
    bool OnWizardNext() override;
    QListWidget* List(int i) const { return m_lists[i]; }
    QLabel* Label(int i) const { return m_labels[i]; }

private:
    CICModelLadderon* m_pLadderon;
    QLabel* m_labels[3] = {};
    QListWidget* m_lists[3] = {};
};

class CICWizardPageSheet : public CICWizardPage
{
    Q_OBJECT
public:
    explicit CICWizardPageSheet(CICWizard* wizard);
    bool OnWizardNext() override;
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* HeightEdit() const { return m_height; }
    double Width() const;
    double Height() const;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
};

class CICWizardPageFirstPoint : public CICWizardPage
{
    Q_OBJECT
public:
    explicit CICWizardPageFirstPoint(CICWizard* wizard);
    bool OnWizardNext() override;
    int Position() const;
    void SetPosition(int index);
    QLineEdit* NameEdit() const { return m_name; }

private:
    QButtonGroup* m_group = nullptr;
    QLineEdit* m_name = nullptr;
};

class CICWizardPageFinal : public CICWizardPage
{
    Q_OBJECT
public:
    explicit CICWizardPageFinal(CICWizard* wizard);
    void OnSetActive() override;
    QString Text() const;

private:
    QLabel* m_text = nullptr;
};

class CICWizardAlgNew : public CICWizard
{
    Q_OBJECT
public:
    explicit CICWizardAlgNew(int unitsCode, QWidget* parent = nullptr);
    QString GetSummary() override;
    CICModelLadderon& GetModelLadderon() { return m_pSizesign->Ladderon(); }
    QString GetSheetOperand() const;
    QString GetFirstPointOperand() const;
    void GetFirstPointPosition(double* x, double* y) const;

    CICWizardPageFileNew* FilePage() const { return m_pFile; }
    CICWizardPageSizesign* SizesignPage() const { return m_pSizesign; }
    CICWizardPageTrio* TrioPage() const { return m_pTrio; }
    CICWizardPageSheet* SheetPage() const { return m_pSheet; }
    CICWizardPageFirstPoint* FirstPointPage() const { return m_pPoint; }
    CICWizardPageFinal* FinalPage() const { return m_pFinal; }

private:
    CICWizardPageFileNew* m_pFile;
    CICWizardPageTrio* m_pTrio = nullptr;
    CICWizardPageSheet* m_pSheet;
    CICWizardPageFirstPoint* m_pPoint;
    CICWizardPageFinal* m_pFinal;
    CICWizardPageSizesign* m_pSizesign;
};

class CICWizardAlgFrom : public CICWizard
{
    Q_OBJECT
public:
    explicit CICWizardAlgFrom(int unitsCode, QWidget* parent = nullptr);
    QString GetSummary() override;
    QString GetOldFilePath() const { return m_pOld->Path(); }
    CICWizardPageFileAlgOld* OldPage() const { return m_pOld; }
    CICWizardPageFileNew* FilePage() const { return m_pFile; }

private:
    CICWizardPageFileAlgOld* m_pOld;
    CICWizardPageFileNew* m_pFile;
    CICWizardPageFinal* m_pFinal;
};

namespace WizardRules {
// "Создать новый алгоритм на базе старого": the old file copied to the new
// path, never over an existing file.
bool CopyOldAlgorithm(const QString& oldPath, const QString& newPath);
}
