#pragma once
// The scenes of a model build through the interpreter, shared by the model
// tests and the model benchmark: a graded size-sign set of 4 sizes × 3
// heights × 2 fullnesses, a model, formula table and interpreter wired as
// the document wires them, and the operators' skirt block with its
// measures made into formulas over the size signs.

#include "model/tests/modelbuildfixture.h"

#include "draft/detalmodel.h"

#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "interpreter/operatorregistry.h"
#include "model/formulas.h"
#include "model/model.h"
#include "operators/bodyprotocol.h"
#include "settings/operatorcatalogue.h"
#include "tabulon/field.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

#include <algorithm>
#include <iterator>
#include <utility>

namespace kv::test {

constexpr int kGradedSizes = 4, kGradedHeights = 3, kGradedFullnesses = 2;

// Sizes 44..50, heights 158..170, fullnesses 1..2, base 46-164-1; signs
// "S0".. with one table over the whole range.
inline void FillGradedSet(CICModelLadderon& ref, int signs = 12)
{
    CICLadderon& set = ref.GetLadderon();
    set.Reset();
    set.SetSizeName(QStringLiteral("Размер"));
    set.SetHeightName(QStringLiteral("Рост"));
    set.SetFullnessName(QStringLiteral("Полнота"));
    set.SetSizeCount(kGradedSizes);
    set.SetHeightCount(kGradedHeights);
    set.SetFullnessCount(kGradedFullnesses);
    for (int i = 0; i < kGradedSizes; ++i)
        set.SetParam1Value(i, QString::number(44 + 2 * i));
    for (int i = 0; i < kGradedHeights; ++i)
        set.SetParam2Value(i, QString::number(158 + 6 * i));
    for (int i = 0; i < kGradedFullnesses; ++i)
        set.SetParam3Value(i, QString::number(1 + i));
    set.SetAllCombinations(1);
    set.SetSizeSignCount(signs);
    for (int i = 0; i < signs; ++i)
        set.GetSizeSigns().SetTexts(i, QStringLiteral("Признак %1").arg(i), QStringLiteral("S%1").arg(i));
    CICGradTableInfo* table = set.GetTable(0);
    table->SetRange(CICGradTableInfo::paramSize, 0, kGradedSizes - 1, 1);
    table->SetRange(CICGradTableInfo::paramHeight, 0, kGradedHeights - 1, 1);
    table->SetRange(CICGradTableInfo::paramFullness, 0, kGradedFullnesses - 1, 0);
    for (int i = 0; i < signs; ++i)
        table->SetEntry(i, {1.0 + i * 0.1, 0.5, 0.2, 40.0 + i});
    set.SelectTable(0);
    ref.m_bOwnCopy = 1;
    ref.SetAllowInvalidCombinations(1);
    const int idx[] = {CICModelLadderon::baseSize, 1, CICModelLadderon::minSize, 0, CICModelLadderon::maxSize,
                       kGradedSizes - 1, CICModelLadderon::baseHeight, 1, CICModelLadderon::minHeight, 0,
                       CICModelLadderon::maxHeight, kGradedHeights - 1, CICModelLadderon::baseFullness, 0,
                       CICModelLadderon::minFullness, 0, CICModelLadderon::maxFullness, kGradedFullnesses - 1};
    for (size_t i = 0; i < std::size(idx); i += 2)
        ref.SetIndex(idx[i], idx[i + 1]);
}

// A model, its formula table and an interpreter over one draft, wired as
// the document wires them; the catalogue is built by the scene.
struct BuildScene
{
    void Wire()
    {
        algorithm.CreateFields(&catalogue);
        draft.CreateFields();
        draft.AppendStandardVariables();
        draft.SetDenomination(2);
        interp.SetDocument(&document);
        interp.SetCatalogue(&catalogue);
        interp.PushAlgorithm(&algorithm);
        interp.SetDraft(&draft);
        formulas.RecreateData(0);
        interp.SetFormulas(&formulas, formulas.GetCalcTrioVariables());
        interp.UpdateCalculatorUnits();
        formulas.SetCalculator(&interp.Calculator());
        formulas.SetDraft(&draft);
        formulas.SetModel(&model);
        formulas.SetOwnLadderon(&model.GetMainLadderon());
    }
    CICModel model;
    CICOperatorDefinitions catalogue;
    CICAlgorithm algorithm;
    CICDraft draft;
    QuietDocument document;
    CICInterpretator interp;
    CICFormulas formulas;
};

// The skirt block: the operators' sample with its measures (mm) made into
// formulas over three size signs (hip girth Сб, waist girth Ст, skirt
// length Дю; the set keeps 20 signs in all). At the base trio (size 46,
// height 164, fullness 1) every formula gives the sample's own number.
struct SkirtScene : BuildScene
{
    explicit SkirtScene(const QString& path)
    {
        FillGradedSet(model.GetMainLadderon(), CICLadderon::kInitialSizeSigns);
        CICLadderon& set = model.GetMainLadderon().GetLadderon();
        CICSizeSign& signs = set.GetSizeSigns();
        signs.SetTexts(0, QStringLiteral("Обхват бедер"), QStringLiteral("Сб"));
        signs.SetTexts(1, QStringLiteral("Обхват талии"), QStringLiteral("Ст"));
        signs.SetTexts(2, QStringLiteral("Длина юбки"), QStringLiteral("Дю"));
        // Centimetres: value at the base trio, then per size, height and
        // fullness step.
        CICGradTableInfo* table = set.GetTable(0);
        table->SetEntry(0, {4.0, 0.0, 4.0, 96.0});
        table->SetEntry(1, {4.0, 0.0, 3.0, 74.0});
        table->SetEntry(2, {0.5, 2.0, 0.0, 60.0});
        set.SelectTable(0);

        kv::InstallOperatorBodies();
        catalogue.Build();
        registered = kv::RegisterOperators(catalogue);
        algorithm.m_strName = QStringLiteral("skirt.cnstr");
        Wire();
        const char* table_[][3] = {
            {"Ширина половины юбки", "Ш", "Сб/4+10"},
            {"Длина", "Д", "Дю"},
            {"Глубина бедер", "Гб", "200"},
            {"Сужение спереди", "Пп", "(Сб-Ст)*10/11"},
            {"Сужение сзади", "Пз", "(Сб-Ст)*15/11"},
            {"Отступ нити", "Нн", "130"},
        };
        for (const auto& f : table_)
            formulas.AppendFormula(QString::fromUtf8(f[0]), QString::fromUtf8(f[1]), QString::fromUtf8(f[2]));
        CICMeasureReportWithRealValues* doc = model.AddDocument(nullptr);
        doc->AppendRow(QStringLiteral("Ширина юбки по бедрам"), QStringLiteral("М1"), QStringLiteral("Ш*2"));
        doc->AppendRow(QStringLiteral("Длина юбки"), QStringLiteral("М2"), QStringLiteral("Д"));
        doc->AppendRow(QStringLiteral("Талия переда"), QStringLiteral("М3"), QStringLiteral("Ш-Пп"));
        doc->AppendRow(QStringLiteral("Талия спинки"), QStringLiteral("М4"), QStringLiteral("Ш-Пз"));
        doc->AppendRow(QStringLiteral("Прибавка по бедрам"), QStringLiteral("М5"), QStringLiteral("Ш*4-Сб"));

        // Point coordinates of the sample by point name.
        const QHash<QString, QString> points = {
            {"F1", "0 Д"},        {"F2", "0 0"},          {"F3", "Ш 0"},          {"F4", "Ш Д-Гб"},
            {"F5", "Ш-Пп Д"},     {"B1", "2*Ш Д"},        {"B2", "2*Ш 0"},        {"B5", "Ш+Пз Д"},
            {"G1", "Ш-Нн 100"},   {"G2", "Ш-Нн Д-100"},   {"G3", "Ш+Нн 100"},     {"G4", "Ш+Нн Д-100"},
        };
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        algorithm.RecreateData(0);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const int id = line.section(QLatin1Char('\t'), 0, 0).toInt();
            QString operand = line.section(QLatin1Char('\t'), 1);
            if (id == kPoint) {
                const QString name = operand.section(QLatin1Char(' '), 0, 0);
                if (!points.contains(name))
                    return;
                operand = name + QStringLiteral(" - ") + points.value(name);
            }
            algorithm.Append();
            algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
            algorithm.SetOperand(operand);
            algorithm.Post();
            ++rows;
        }
        algorithm.Append();
        algorithm.Post();
        algorithm.SetCurrentLine(0);
    }
    static constexpr int kPoint = 1111;
    bool registered = false;
    int rows = 0;
};

// Extents of a trio's piece: the longer and the shorter side.
inline std::pair<double, double> PieceSides(const CICModelTrio& trio, const QString& name)
{
    const auto* piece = dynamic_cast<const CICDetalModel*>(trio.FindDetal(name));
    if (!piece)
        return {0.0, 0.0};
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    piece->GetExtent(&minX, &maxX, &maxY, &minY, 0);
    return {std::max(maxX - minX, maxY - minY), std::min(maxX - minX, maxY - minY)};
}

} // namespace kv::test
