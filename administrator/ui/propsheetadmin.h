#pragma once

#include <QDialog>
#include <memory>

class CICParamsCommon;
class CICPropPageFolder;
class CICPropPageUsers;
class QTabWidget;

// The administration program's settings sheet: two folder pages and the
// users page. It remembers the active draw-parameter set and the page it
// opens on; closing with OK stores the settings, any other end reloads them.
class CICPropSheetAdmin : public QDialog
{
    Q_OBJECT
public:
    enum { PageFolder1 = 0, PageFolder2 = 1, PageUsers = 2, PageCount = 3 };

    // Without settings the program's settings object is used (or one of
    // the sheet's own when the program has none).
    explicit CICPropSheetAdmin(QWidget* parent = nullptr, CICParamsCommon* params = nullptr);
    ~CICPropSheetAdmin() override;

    QTabWidget* Pages() const { return m_pages; }
    CICPropPageFolder* FolderPage(int index) const;
    CICPropPageUsers* UsersPage() const { return m_users; }
    int ActivePageIndex() const { return m_nActivePage; }
    int DrawParamsType() const { return m_nDrawParamsType; }

    void done(int result) override;

private:
    void OnPageShown(int index);

    std::unique_ptr<CICParamsCommon> m_ownParams;
    CICParamsCommon* m_params;
    QTabWidget* m_pages;
    CICPropPageFolder* m_folders[2];
    CICPropPageUsers* m_users;
    int m_nActivePage = 0;
    int m_nDrawParamsType = 0;
    // The folder page shown last, -1 before one is shown.
    int m_nLastFolderPage = -1;
};
