#pragma once
// The grading rule table that comes with an AAMA DXF file (".rul", 8-bit
// text): the sizes, the sample size and numbered rules with one (dx, dy)
// per size relative to the sample size.

#include "platform/cobject.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class CICDxfRule : public CObject
{
    KV_DECLARE_DYNCREATE(CICDxfRule)
public:
    int32_t m_nNumber = 0;
    // dx, dy of size 0, then of size 1, ...: size i at 2i and 2i + 1.
    std::vector<double> m_arDeltas;
};

class CICDxfRuleTable : public CObject
{
    KV_DECLARE_DYNCREATE(CICDxfRuleTable)
public:
    CICDxfRuleTable() = default;
    CICDxfRuleTable(const CICDxfRuleTable&) = delete;
    CICDxfRuleTable& operator=(const CICDxfRuleTable&) = delete;

    // Adds what the file holds to the table (callers clear first); 0 without
    // a message when the file cannot be opened, else 1.
    int Read(const QString& path);
    void Clear();
    // The first rule with the number, or null.
    CICDxfRule* FindRule(int number) const;

    // The rule table of a DXF file: its name with ".rul" beside it. Files
    // from systems that ignore case (A.DXF with A.RUL) find theirs too.
    static QString PathBeside(const QString& dxfPath);

    // The minimal table for one sample size, as written beside a DXF file
    // that has none; false when the file cannot be written.
    static bool WriteMinimal(const QString& path, const QString& sampleSize);

    QStringList m_arSizes;
    QString m_strSampleSize;
    std::vector<std::unique_ptr<CICDxfRule>> m_arRules;
};
