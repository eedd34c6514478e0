#pragma once
// Settings objects whose folders (configuration, problems, size signs) lie
// in the throw-away folder of the hive fixture.

#include "settings/paramscommon.h"
#include "settings/tests/hivefixture.h"

#include <QDir>

class ParamsFolderTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        for (const char* folder : {"cfg", "problem", "signs"})
            ASSERT_TRUE(QDir(m_dir.path()).mkdir(QString::fromLatin1(folder)));
    }

    void Prepare(CICParamsCommon& params) const
    {
        params.m_strCfgPath = m_dir.filePath(QStringLiteral("cfg"));
        params.m_strProblemPath = m_dir.filePath(QStringLiteral("problem"));
        params.m_strSizeSignPath = m_dir.filePath(QStringLiteral("signs"));
    }
};
