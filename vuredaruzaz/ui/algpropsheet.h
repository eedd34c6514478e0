#pragma once
// The property sheet of the algorithm parameters: one page, the table of
// the initial variables of "Новый алгоритм", over a table the caller fills
// from the document and takes back after OK.

#include <QDialog>

class CICDataSet;
class CICPropPageInitAlg;
class CVuredaruzazDoc;

class CICAlgoritthmPropSheet : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { IDS_CAPTION = 3025, HELP_CONTEXT = 0x10000 + 32843 };

    explicit CICAlgoritthmPropSheet(QWidget* parent = nullptr);
    ~CICAlgoritthmPropSheet() override;

    // Set before the sheet is shown (neither is owned).
    void SetInitVars(CICDataSet* table) { m_pInitVars = table; }
    void SetDocument(CVuredaruzazDoc* document) { m_pDocument = document; }
    CVuredaruzazDoc* GetDocument() const { return m_pDocument; }
    CICPropPageInitAlg* Page() const { return m_pPage; }

    int exec() override;
    // Whether the page changed the table.
    bool IsModified() const;

private:
    CICPropPageInitAlg* m_pPage;
    CICDataSet* m_pInitVars = nullptr;
    CVuredaruzazDoc* m_pDocument = nullptr;
};
