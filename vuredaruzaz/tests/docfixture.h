// The document settings a test of the construction document starts from:
// a built operator catalogue, a user, and temporary and algorithm folders
// inside a throw-away folder; the recorded messages cleared.
#pragma once

#include "platform/messages.h"
#include "settings/operatorcatalogue.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class DocSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_catalogue.Build();
        auto& s = CVuredaruzazDoc::Settings();
        s = CICDocSettings();
        s.catalogue = &m_catalogue;
        s.userName = QStringLiteral("Иванова");
        s.tmpPath = Path("tmp");
        s.algorithmPath = Path("alg");
        QDir().mkpath(s.tmpPath);
        QDir().mkpath(s.algorithmPath);
        kv::CurrentRecordingService()->Clear();
    }
    void TearDown() override { CVuredaruzazDoc::Settings() = CICDocSettings(); }
    QString Path(const QString& name) const { return m_tmp.filePath(name); }
    // The texts of the messages shown so far.
    static QStringList Shown()
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }

    QTemporaryDir m_tmp;
    CICOperatorDefinitions m_catalogue;
};
