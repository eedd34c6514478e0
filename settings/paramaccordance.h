#pragma once
// Parameter correspondence tables: a named set of four two-column tables of
// name pairs (sizes, heights, fullnesses, other names) that map a name in
// one naming (Name2) to the same thing in the other (Name1). One set is one
// file, "<name>.accord", in the size-sign folder.

#include "platform/cobject.h"
#include "tabulon/dataset.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// One table of name pairs: Name1, Name2, 23 empty rows when made.
class CICDataSetAccordance : public CICDataSet
{
public:
    enum { colName1 = 0, colName2 = 1 };
    static constexpr int m_nEmptyRows = 23;

    CICDataSetAccordance();
    ~CICDataSetAccordance() override;
};

class CICParamAccordance : public CObject
{
    KV_DECLARE_SERIAL(CICParamAccordance)
public:
    enum : unsigned {
        IDS_CANNOT_OPEN_FOR_WRITING = 2004,
        IDS_CANNOT_CREATE_FOLDER = 2143,
        IDS_NAME1 = 3576,
        IDS_NAME2 = 3577,
    };
    enum Table { tabSizes = 0, tabHeights = 1, tabFullnesses = 2, tabOthers = 3, numTables = 4 };
    static constexpr uint16_t m_nCurVersion = 2;

    CICParamAccordance();
    ~CICParamAccordance() override;
    CICParamAccordance(const CICParamAccordance&) = delete;
    CICParamAccordance& operator=(const CICParamAccordance&) = delete;

    // The folder of the files (SizeSignPath of the settings). The settings
    // object installs where it is read; until then there is no folder and
    // nothing loads or saves.
    using FolderSource = std::function<QString()>;
    static void SetFolderSource(FolderSource source);
    static QString GetFolder();

    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    CICDataSetAccordance* GetTable(int table) const;
    CICDataSetAccordance* GetSizes() const { return GetTable(tabSizes); }
    CICDataSetAccordance* GetHeights() const { return GetTable(tabHeights); }
    CICDataSetAccordance* GetFullnesses() const { return GetTable(tabFullnesses); }
    CICDataSetAccordance* GetOthers() const { return GetTable(tabOthers); }

    // The file of the current name; false when the name is not a plain file
    // name inside the folder (the name comes from users and from files).
    bool GetFilePath(QString& path) const;

    void ClearTables();
    // 1 when the file was read; 0 when it is missing or unreadable, and then
    // the name and tables are as they were.
    int Load();
    // Throws CICException 2143 (folder) or 2004 (file) on failure.
    void Save();
    // Throws the file exception when the file cannot be removed.
    void Delete();

    // Size, height and fullness of a model trio (CICModelTrioDef) through the
    // first three tables, stopping at the first value that no row has. A
    // template, so that the settings know nothing of the model's classes.
    template <class Trio>
    void TranslateTrio(Trio& trio)
    {
        for (int i = 0; i < Trio::numValues; ++i) {
            QString value = trio.GetValue(i);
            if (!TranslateInTable(i, CICDataSetAccordance::colName2, CICDataSetAccordance::colName1, value))
                return;
            trio.SetValue(i, value);
        }
    }
    int TranslateToName1(QString& text);
    int TranslateToName2(QString& text);
    QString TranslateOther(const QString& text);

    // Looks text up in column `from` of one table (from row 0, comment rows
    // included, exact text); a hit makes that row current and replaces the
    // text by column `to` of it.
    int TranslateInTable(int table, int from, int to, QString& text);

    void Serialize(CArchive& ar) override;

private:
    // The first of the sizes, heights and fullnesses tables that has text.
    int TranslateName(QString& text, int from, int to);
    void RecreateTables();

    QString m_strName;
    std::unique_ptr<CICDataSetAccordance> m_pTables[numTables];
};
