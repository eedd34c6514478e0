#pragma once
// A throw-away size-sign folder holding the sample set as "Женский.grd",
// installed as the folder of ".grd" and ".accord" files while it lives.

#include "model/model.h"
#include "model/tests/ladderonsample.h"
#include "settings/paramaccordance.h"

#include <QTemporaryDir>

class SampleSetFolder
{
public:
    SampleSetFolder()
    {
        CICModelLadderon::SetFolderSource([this] { return m_dir.path(); });
        CICParamAccordance::SetFolderSource([this] { return m_dir.path(); });
        CICLadderon set;
        set.Reset();
        FillSampleSet(set);
        set.SaveToFile(m_dir.filePath(QStringLiteral("Женский.grd")));
    }
    ~SampleSetFolder()
    {
        CICModelLadderon::SetFolderSource(nullptr);
        CICParamAccordance::SetFolderSource(nullptr);
    }
    SampleSetFolder(const SampleSetFolder&) = delete;
    SampleSetFolder& operator=(const SampleSetFolder&) = delete;

    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
