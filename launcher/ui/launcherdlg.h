#pragma once

#include "launcher/moduletable.h"

#include <QDialog>
#include <QFont>

#include <array>

class CDIBStatic;
class QPushButton;

// The launcher window: one button per module of the suite and a help button
// beside most of them.
class CLauncherDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kFirstModuleButton = 1148;
    static constexpr int kFirstHelpButton = 1025;
    // F1: the launcher's page (the window's help id, 0x20000 + dialog 102).
    static constexpr unsigned kHelpContext = 0x20000 + 102;

    // Without a login every module is shown, none allowed.
    explicit CLauncherDlg(QWidget* parent = nullptr);
    CLauncherDlg(const QString& userName, const CModuleTable::Rights& rights, QWidget* parent = nullptr);
    // "САПР КРОВЕТА 325": the string-table title and the version text.
    static QString Caption();

    // The button of a row (0 to 9) and the help button with its id (1025 to
    // 1033).
    QPushButton* ModuleButton(int row) const { return m_moduleButtons.at(row); }
    QPushButton* HelpButton(int id) const { return m_helpButtons.at(id - kFirstHelpButton); }
    bool IsModuleBold(int row) const;
    const CModuleTable& ModuleTable() const { return m_table; }

    void OnModuleButton(int id);
    // A second launcher was started: the window, minimised or hidden behind
    // others, is shown again in the middle of its screen and activated.
    void ComeForward();
    // The help page of a help button: ProgramPath + its page. The pages are
    // the installation's; a button whose page is not there opens nothing.
    QString HelpPagePath(int id) const;

protected:
    void accept() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();
    void OnHelp(int id);

    QString m_strUser;
    CModuleTable::Rights m_rights{};
    CModuleTable m_table;
    std::array<QPushButton*, CModuleTable::kRows> m_moduleButtons{};
    std::array<QPushButton*, 9> m_helpButtons{};
    CDIBStatic* m_pPicture = nullptr;
    QFont m_boldFont;
    int m_bFlat = 1;
};
