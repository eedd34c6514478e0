#pragma once
// The sample skirt block graded over the shipped standard set, wired as the
// document wires it: the set written through its own writer into a
// throw-away size-sign folder (the build reloads it from there), the
// sample's rows, formulas and measurement document, drafted in centimetres.
// Shared by the model tests and the model benchmark.

#include "model/tests/skirtscene.h"

#include "model/sampleskirt.h"
#include "model/standardset.h"

#include <QTemporaryDir>

namespace kv::test {

struct SampleSkirtScene : BuildScene
{
    SampleSkirtScene()
    {
        CICModelLadderon::SetFolderSource([this] { return setFolder.path(); });
        CICLadderon standard;
        kv::FillStandardSet(standard);
        standard.SaveToFile(setFolder.filePath(kv::StandardSetName() + QStringLiteral(".grd")));

        kv::InstallOperatorBodies();
        catalogue.Build();
        registered = kv::RegisterOperators(catalogue);
        algorithm.m_strName = QStringLiteral("Юбка.cnstr");
        Wire();
        draft.SetDenomination(3);   // centimetres
        interp.UpdateCalculatorUnits();
        sample = kv::ReadSampleSkirt();
        kv::FillSampleSkirt(sample, algorithm, formulas, model, nullptr);
        // The values of the base figure, as an opened document has them.
        CICModelLadderon& set = model.GetMainLadderon();
        formulas.InsertSizeSignsForTrio(set.GetIndex(CICModelLadderon::baseSize),
                                        set.GetIndex(CICModelLadderon::baseHeight),
                                        set.GetIndex(CICModelLadderon::baseFullness));
    }
    ~SampleSkirtScene() { CICModelLadderon::SetFolderSource(nullptr); }
    SampleSkirtScene(const SampleSkirtScene&) = delete;
    SampleSkirtScene& operator=(const SampleSkirtScene&) = delete;

    QTemporaryDir setFolder;
    kv::SampleAlgorithm sample;
    bool registered = false;
};

} // namespace kv::test
