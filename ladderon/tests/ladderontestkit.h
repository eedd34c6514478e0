#pragma once
// What the editor's tests share: the editor's string table, a document
// host and a stand-in view that keeps the nine range choices and the table
// name as the form does.

#include "ladderon/ladderondoc.h"
#include "model/ladderon.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ladderontest {

// The editor's texts for every test of the executable.
class StringsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { kv::SetStringTableProgram(QStringLiteral("ladderon")); }
};
inline ::testing::Environment* const kStrings = ::testing::AddGlobalTestEnvironment(new StringsEnvironment);

class Host : public CLadderonDocHost
{
public:
    QString UserName() const override { return user; }
    bool PromptSaveFileName(QString& name, unsigned titleId) override
    {
        asked.append(name);
        titles.append(titleId);
        if (answer.isEmpty())
            return false;
        name = answer;
        return true;
    }
    void AddToRecentFileList(const QString& path) override { recent.append(path); }

    QString user = QStringLiteral("Иванова");
    QString answer;   // empty: Cancel
    QStringList asked;
    QList<unsigned> titles;
    QStringList recent;
};

// The form's state: the current table's ranges and name as last shown,
// changed by the test as a user changes the lists.
class View : public CLadderonDocView
{
public:
    explicit View(CLadderonDoc& doc) : m_doc(doc) { doc.AddView(this); }
    ~View() override { m_doc.RemoveView(this); }
    void CommitToTable() override
    {
        CICLadderon& set = m_doc.GetSet();
        CICGradTableInfo& table = *set.GetTable(set.GetCurrentTableIndex());
        for (int p = 0; p < 3; ++p)
            table.SetRange(p, min[p], max[p], base[p]);
        table.SetName(name);
        set.StoreCurrentTable();
        ++commits;
    }
    void OnUpdate() override
    {
        const CICLadderon& set = m_doc.GetSet();
        const CICGradTableInfo& table = *set.GetTable(set.GetCurrentTableIndex());
        for (int p = 0; p < 3; ++p) {
            min[p] = table.GetMin(p);
            max[p] = table.GetMax(p);
            base[p] = table.GetBase(p);
        }
        name = table.GetName();
        ++updates;
    }
    int min[3] = {}, max[3] = {}, base[3] = {};
    QString name;
    int commits = 0;
    int updates = 0;

private:
    CLadderonDoc& m_doc;
};

inline kv::RecordingMessageService& Messages()
{
    return *kv::CurrentRecordingService();
}

inline QStringList Shown()
{
    QStringList texts;
    for (const auto& entry : Messages().shown)
        texts.append(entry.text);
    return texts;
}

// Sizes, heights and fullnesses as given; entry (d1, d2, d3, v) per row.
inline void SetLists(CICLadderon& set, const QStringList& sizes, const QStringList& heights, const QStringList& fullnesses)
{
    set.SetSizeCount(int(sizes.size()));
    set.SetHeightCount(int(heights.size()));
    set.SetFullnessCount(int(fullnesses.size()));
    for (int i = 0; i < sizes.size(); ++i)
        set.SetParam1Value(i, sizes[i]);
    for (int i = 0; i < heights.size(); ++i)
        set.SetParam2Value(i, heights[i]);
    for (int i = 0; i < fullnesses.size(); ++i)
        set.SetParam3Value(i, fullnesses[i]);
}

} // namespace ladderontest
