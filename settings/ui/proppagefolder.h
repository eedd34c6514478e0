#pragma once
// The folder pages: the suite's folders, editor programs and database
// files as text fields, each with a "..." button that picks a folder or a
// file. The fields go into the settings object in OnOK; writing them to
// the registry is the settings object's. "Программа" is shown only.

#include "settings/ui/proppage.h"

#include <vector>

class CICParams;

class CICPropPageFolder : public CICPropPage
{
    Q_OBJECT
public:
    struct Entry
    {
        int id;                    // the field
        const char* label;
        const char* valueName;     // the registry value
        QString CICParams::*member;
        int button;                // 0: none
        unsigned titleId;          // the picker's title
        const char* filter;        // null: a folder picker
        bool marks;                // typing marks the page modified
    };

    CICPropPageFolder(CICParams& params, unsigned idd, std::vector<Entry> entries, QWidget* parent = nullptr);
    bool OnOK() override;
    // Same as OnOK, for the administration sheet.
    void Apply() { OnOK(); }
    QLineEdit* Edit(int id) const { return CICPropPage::Edit(id); }
    QLineEdit* Edit(const char* valueName) const;

protected:
    void OnInitDialog() override;

    CICParams& m_params;
    std::vector<Entry> m_entries;
};

class CICPropPageFolder1 : public CICPropPageFolder
{
    Q_OBJECT
public:
    enum { IDD = 4255, IDC_PROGRAM = 4291, IDC_SHORTCUTS = 4783 };
    explicit CICPropPageFolder1(CICParams& params, QWidget* parent = nullptr);
    // Four shortcuts from the settings as they are (not the fields).
    void CreateShortcuts();
};

class CICPropPageFolder2 : public CICPropPageFolder
{
    Q_OBJECT
public:
    // "Графические данные": the common graphic parameters of the settings.
    enum { IDD = 4730, IDC_COMMON_GRAPHIC = 4694 };
    explicit CICPropPageFolder2(CICParams& params, QWidget* parent = nullptr);
};
