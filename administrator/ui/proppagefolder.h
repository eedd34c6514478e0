#pragma once
// The folder pages of the administration sheet: each shows a list of the
// settings object's folder values and copies them back on OK.

#include <QString>
#include <QWidget>
#include <vector>

class CICParams;
class QLineEdit;

class CICPropPageFolder : public QWidget
{
    Q_OBJECT
public:
    struct Entry
    {
        const char* valueName;   // the registry name, shown as the label
        QString CICParams::*member;
    };

    CICPropPageFolder(CICParams& params, std::vector<Entry> entries, QWidget* parent = nullptr);
    // Copies the edited values into the settings object.
    void Apply();
    QLineEdit* Edit(const char* valueName) const;

private:
    CICParams& m_params;
    std::vector<Entry> m_entries;
    std::vector<QLineEdit*> m_edits;
};

// Folders of the programs and their files.
class CICPropPageFolder1 : public CICPropPageFolder
{
    Q_OBJECT
public:
    enum { IDD = 4255 };
    explicit CICPropPageFolder1(CICParams& params, QWidget* parent = nullptr);
};

// Folders of the models, markers and exchange, and the databases.
class CICPropPageFolder2 : public CICPropPageFolder
{
    Q_OBJECT
public:
    enum { IDD = 4730 };
    explicit CICPropPageFolder2(CICParams& params, QWidget* parent = nullptr);
};
