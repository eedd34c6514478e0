#pragma once
// The model build of the program: the progress window while the trios are
// built ("Прервать" asks before it stops the build), and the model window
// shown through the main window's command once the build has ended.

#include "vuredaruzaz/docbuildhost.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <memory>

class CICProgressWnd;
class QWidget;

class CAppModelBuildHost : public CICDocModelBuildHost
{
public:
    enum : unsigned { IDS_PROGRESS_TITLE = 3006, IDS_PROGRESS_CANCEL = 2058, IDS_PROGRESS_CONFIRM = 4383 };

    CAppModelBuildHost(CVuredaruzazDoc& doc, bool& show, QWidget* parent);
    ~CAppModelBuildHost() override;

    void ShowModel() override { m_show = true; }
    void BeginProgress(int count) override;
    bool ShowProgress(const QString& text) override;
    bool StepProgress() override;
    bool PumpProgress() override;
    void EndProgress() override;

    // The window while the trios are built (null otherwise).
    CICProgressWnd* GetProgressWindow() const { return m_progress.get(); }

private:
    bool& m_show;
    QWidget* m_pParent;
    std::unique_ptr<CICProgressWnd> m_progress;
};

// The comparison of trios in the program: the model build above keeping
// every trio's draft, and the trio choice dialog over the main set
// (appgradation.cpp).
class CAppTrioComparisonHost : public CICTrioComparisonHost
{
public:
    CAppTrioComparisonHost(CVuredaruzazDoc& doc, QWidget* parent) : m_doc(doc), m_pParent(parent) {}
    void BuildModel() override;
    bool ChooseTrios(const std::vector<CICTrio*>& marks, const CICModelTrioDef& given, QString* fullness) override;
    void RefreshViews() override;

private:
    CVuredaruzazDoc& m_doc;
    QWidget* m_pParent;
};
