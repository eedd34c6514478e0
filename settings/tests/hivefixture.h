/*
 * Redirects the two hives of kv::RegStore into a temporary folder through static calls before the
 * test body, and sets both paths again in TearDown, which gtest runs before m_dir is destroyed and
 * its folder deleted.
 */
#pragma once
// Points both hives at files of a throw-away folder for one test.

#include "platform/regstore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class HiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, m_dir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")));
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, m_dir.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
    }

    void TearDown() override
    {
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, QString());
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, QString());
    }

    QTemporaryDir m_dir;
};
