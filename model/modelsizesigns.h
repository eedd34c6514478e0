#pragma once
// The interpreter's view of the size-sign set in use: the current set of
// the document's model as the formula table sees it, its trio list, and the
// trios of a model file for choosing the sizes of a module.

#include "interpreter/interpreter.h"

#include <functional>

class CICFormulas;
class CICModel;
class CICModelLadderon;
class CICParamAccordance;

class CICModelSizeSigns : public CICInterpreterSizeSigns
{
public:
    CICModelSizeSigns(CICModel& model, CICFormulas& formulas) : m_model(model), m_formulas(formulas) {}

    bool HasGradingTables() const override;
    void GetBaseTrio(QString* size, QString* height, QString* fullness) const override;
    void GetIndexRanges(int* minSize, int* maxSize, int* minHeight, int* maxHeight, int* minFullness,
                        int* maxFullness) const override;
    // An index outside the value list gives an empty text.
    QString GetParamValue(int param, int index) const override;
    QString GetParamName(int param) const override;
    int GetBaseSizeIndex() const override;
    int GetBaseFullnessIndex() const override;
    // With the set's own flags (presence check, nearest table).
    bool HasTableForTrio(int sizeIndex, int heightIndex, int fullnessIndex) const override;
    QStringList GetTrioHeights() const override;
    // Enabled trios with the given colours.
    void SetTrioList(const std::vector<Trio>& trios) override;
    // Reloads the set, allows invalid combinations, leaving the figure
    // bounds and grading by the given sizes (in the model and the set) and
    // empties the trio list.
    bool PrepareForModelTrios() override;
    bool InsertSizeSignsForTrio(int sizeIndex, int heightIndex, int fullnessIndex) override;
    double GetSizeSignValue(const QString& designation) const override;
    // The combinations of the set whose trio, translated by the
    // correspondence table when one is named, the model file holds. False
    // (with the loader's message) when the file cannot be read.
    bool LoadModelTrios(const QString& modelFile, const QString& accordance, int value,
                        std::vector<Trio>* trios) override;

    // Reads a model or DXF file into a model whose set is a reloaded copy of the
    // set in use (file, scale 10.0, value, correspondence tables); installed
    // by the import code, which lies above the models. False, with its own
    // message, when the file cannot be read.
    using ModelLoader = std::function<bool(const QString& file, double scale, int value, CICParamAccordance& accordance,
                                           CICModel& into)>;
    static void SetModelLoader(ModelLoader loader);

private:
    CICModelLadderon* Set() const;

    CICModel& m_model;
    CICFormulas& m_formulas;
};
