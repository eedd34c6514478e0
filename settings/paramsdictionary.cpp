// The construction program's translation dictionary in its settings object.

#include "geometry/exception.h"
#include "settings/paramsvuredaruzaz.h"

void CICParamsVuredaruzaz::LoadDictionary()
{
    m_dictionary.Load(CICDictionary::FilePath(m_strSizeSignPath));
}

void CICParamsVuredaruzaz::SaveDictionary()
{
    // The configuration itself is written by now: a dictionary that cannot
    // be written is reported and the remaining files are still saved.
    // Without a size-sign folder there is no place for it.
    if (m_strSizeSignPath.isEmpty())
        return;
    try {
        m_dictionary.Save(CICDictionary::FilePath(m_strSizeSignPath));
    } catch (const CICException& e) {
        e.ReportError();
    }
}
