/*
 * Gives the CICDocOutputHost callbacks bodies that do nothing, so a test double derived from it
 * overrides just the callbacks its scenario reaches. A refusal is told through the return value
 * alone, as 0, false or a null dialog. Out parameters are never written, so a caller must look at
 * the result before it reads them.
 */
#pragma once

#include "vuredaruzaz/docexports.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// An output host that declines every question and shows nothing; tests
// answer the questions they are about in a class of their own on top.
class QuietOutputHost : public CICDocOutputHost
{
public:
    int ChooseExportKind() override { return 0; }
    bool AskPassword(QString*) override { return false; }
    bool ChooseSizeSigns(CVuredaruzazDoc&) override { return false; }
    void BuildModel(CVuredaruzazDoc&, int) override {}
    void SendCommand(unsigned) override {}
    void CloseModelViews(CVuredaruzazDoc&) override {}
    // Null means there is no dialog to run; code that asks for one has to check before using it.
    std::unique_ptr<CICFileDialog> MakeFileDialog(bool, const QString&, const QString&) override { return nullptr; }
    bool ChooseClient(QString*) override { return false; }
    bool ChooseFromList(const QString&, const QString&, const QStringList&, int*) override { return false; }
    bool EditText(const QString&, QString*) override { return false; }
    bool ChooseTrio(CICModel&, CICModelTrio**) override { return false; }
    bool MarkTrios(CICModel&) override { return false; }
    bool ChoosePieces(const CICModel&, const QStringList&, std::vector<int>&) override { return false; }
    void ShowFolder(const QString&) override {}
    bool ChoosePicture(const QString&, QString*) override { return false; }
    bool ChooseStandardFormulas(QString*) override { return false; }
};
