/*
 * Builds a ready-made size-sign set for women's figures from the constants and the table below.
 * FillStandardSet does the work on any set it is given; InstallStandardSet saves the result as a
 * file in a folder, and FillStandardSetReference places it in a model's reference together with
 * the base and limit indexes. Parameter values are handled as zero-based indexes throughout, so
 * the constants must stay consistent with one another.
 */
#include "model/standardset.h"

#include "model/ladderon.h"
#include "model/model.h"
#include "platform/exceptions.h"

#include <QDir>
#include <QFileInfo>

#include <iterator>

namespace {

// Sizes are the bust girth, heights the body height, fullness groups the
// step of the hip girth over the bust girth (4 cm a group).
constexpr int kFirstSize = 84, kSizeStep = 4, kSizeCount = 10;        // 84 .. 120
// Index h stands for 152 + 6 * h, so the base height index 2 is 164.
constexpr int kFirstHeight = 152, kHeightStep = 6, kHeightCount = 5;   // 152 .. 176
// The index is one less than the group number: base index 1 is group 2.
constexpr int kFullnessCount = 4;                                      // 1 .. 4
// The base figure 164-88-96: size 88, height 164, fullness 2.
constexpr int kBaseSize = 1, kBaseHeight = 2, kBaseFullness = 1;
// The second table starts at size 104: larger figures put on more waist
// per size.
constexpr int kSecondTableSize = 5;

// Maps a size index to centimetres: index 1 gives 84 + 4 = 88, and index 5, where the second table
// starts, gives 104.
int SizeOf(int s) { return kFirstSize + kSizeStep * s; }

// Which figures exist: the first fullness group only up to size 104, the
// third from 88 and the fourth from 96; the tallest height up to size 112.
bool Exists(int s, int h, int f)
{
    // A figure must pass both the fullness and the height test. Index 6 is size 108, too large for
    // the first group; index 8 is size 116, which exists at every height but the tallest.
    const int size = SizeOf(s);
    const bool fullness = (f == 0 && size <= 104) || f == 1 || (f == 2 && size >= 88) || (f == 3 && size >= 96);
    const bool height = h < kHeightCount - 1 || size <= 112;
    return fullness && height;
}

struct Sign
{
    const char* name;
    const char* designation;
    // Per table: change per size, height and fullness step, value at the
    // table's base figure (sizes 88 and 104, height 164, fullness 2).
    CICValAndDelta3 entry[2];
};

const Sign kSigns[] = {
    {"Рост", "Р", {{0.0, 6.0, 0.0, 164.0}, {0.0, 6.0, 0.0, 164.0}}},
    {"Обхват груди третий", "Ог", {{4.0, 0.0, 0.0, 88.0}, {4.0, 0.0, 0.0, 104.0}}},
    {"Обхват талии", "От", {{4.2, -0.4, 4.0, 70.0}, {4.8, -0.4, 4.0, 86.8}}},
    {"Обхват бедер с учетом выступа живота", "Об", {{4.0, 0.0, 4.0, 96.0}, {4.0, 0.0, 4.0, 112.0}}},
    {"Расстояние от линии талии до линии бедер", "Дтб", {{0.3, 0.6, 0.3, 19.0}, {0.3, 0.6, 0.3, 20.2}}},
    {"Высота линии талии", "Вт", {{0.0, 3.8, 0.0, 101.8}, {0.0, 3.8, 0.0, 101.8}}},
    {"Длина юбки до середины колена", "Дю", {{0.0, 2.0, 0.0, 58.0}, {0.0, 2.0, 0.0, 58.0}}},
};
constexpr int kSignCount = int(std::size(kSigns));

// This text repeats sizes, steps, limits and waist changes from the constants and kSigns. Nothing
// derives it from them, so it has to be changed by hand along with them.
const char* const kDescription =
    "Женские типовые фигуры, размерные признаки в сантиметрах.\n"
    "Размер - обхват груди третий Ог: 84, 88 ... 120 (шаг 4 см). "
    "Рост Р: 152, 158 ... 176 (шаг 6 см). "
    "Полнота - полнотная группа 1 ... 4: обхват бедер Об = Ог + 4 x полнота.\n"
    "Базовая фигура 164-88-96: размер 88, рост 164, полнота 2.\n"
    "Есть фигуры: полнота 1 до размера 104, полнота 3 с размера 88, полнота 4 с размера 96; "
    "рост 176 до размера 112.\n"
    "Признаки: Р - рост; Ог - обхват груди третий; От - обхват талии; "
    "Об - обхват бедер с учетом выступа живота; Дтб - расстояние от линии талии до линии бедер; "
    "Вт - высота линии талии; Дю - длина юбки до середины колена.\n"
    "Таблица 1 - размеры 84-100, таблица 2 - размеры 104-120: обхват талии растет на 4,2 и 4,8 см на размер, "
    "на 4 см на полноту и уменьшается на 0,4 см на рост.";

} // namespace

namespace kv {

// The name serves both as the file name in InstallStandardSet and as the name held in a model's
// reference, so the two stay alike.
QString StandardSetName()
{
    return QStringLiteral("Женские типовые фигуры");
}

void FillStandardSet(CICLadderon& set)
{
    set.Reset();
    set.SetUnits(2);   // centimetres
    // The set's own text is its author; its description is each table's,
    // as the set-properties dialog keeps it.
    set.SetAuthor(QString());
    set.SetSizeName(QStringLiteral("Размер"));
    set.SetHeightName(QStringLiteral("Рост"));
    set.SetFullnessName(QStringLiteral("Полнота"));
    // The counts come first, because the values and presence cells that follow are addressed by
    // index within them.
    set.SetSizeCount(kSizeCount);
    set.SetHeightCount(kHeightCount);
    set.SetFullnessCount(kFullnessCount);
    for (int s = 0; s < kSizeCount; ++s)
        set.SetParam1Value(s, QString::number(SizeOf(s)));
    for (int h = 0; h < kHeightCount; ++h)
        set.SetParam2Value(h, QString::number(kFirstHeight + kHeightStep * h));
    for (int f = 0; f < kFullnessCount; ++f)
        set.SetParam3Value(f, QString::number(f + 1));
    // The bases are kept as texts and read back from the lists just filled, here "88", "164" and
    // "2", so this must follow the three loops above.
    set.SetParam1Base(set.GetParam1Value(kBaseSize));
    set.SetParam2Base(set.GetParam2Value(kBaseHeight));
    set.SetParam3Base(set.GetParam3Value(kBaseFullness));
    for (int f = 0; f < kFullnessCount; ++f)
        for (int s = 0; s < kSizeCount; ++s)
            for (int h = 0; h < kHeightCount; ++h)
                set.SetPresenceCell(s, h, f, Exists(s, h, f) ? 1 : 0);
    set.SetAllCombinations(0);

    set.SetSizeSignCount(kSignCount);
    for (int i = 0; i < kSignCount; ++i)
        set.GetSizeSigns().SetTexts(i, QString::fromUtf8(kSigns[i].name), QString::fromUtf8(kSigns[i].designation));
    // One table is appended although two are filled below: the set already has its first one at
    // this point.
    set.AppendTable();
    // The ranges are inclusive and adjoin without overlap: indexes 0 to 4 are sizes 84 to 100, and
    // 5 to 9 are sizes 104 to 120.
    const int ranges[2][2] = {{0, kSecondTableSize - 1}, {kSecondTableSize, kSizeCount - 1}};
    // Each table's base size must be the one its entries in kSigns are given for: index 1 is 88
    // and index 5 is 104.
    const int baseSizes[2] = {kBaseSize, kSecondTableSize};
    for (int t = 0; t < 2; ++t) {
        CICGradTableInfo* table = set.GetTable(t);
        table->SetRange(CICGradTableInfo::paramSize, ranges[t][0], ranges[t][1], baseSizes[t]);
        table->SetRange(CICGradTableInfo::paramHeight, 0, kHeightCount - 1, kBaseHeight);
        table->SetRange(CICGradTableInfo::paramFullness, 0, kFullnessCount - 1, kBaseFullness);
        table->SetName(QStringLiteral("Таблица %1").arg(t + 1));
        table->SetDescription(QString::fromUtf8(kDescription));
        for (int i = 0; i < kSignCount; ++i)
            table->SetEntry(i, kSigns[i].entry[t]);
    }
    set.SelectTable(0);
}

// Returns true only when a new file has been written. An empty folder name, a file already there
// and a failed save all give false, and the caller cannot tell them apart.
bool InstallStandardSet(const QString& folder, const QString& author)
{
    if (folder.isEmpty())
        return false;
    const QString target = QDir(folder).filePath(StandardSetName() + QStringLiteral(".grd"));
    // An existing file is left as it is, so changes a user has made to the set survive a later
    // call.
    if (QFileInfo::exists(target))
        return false;
    CICLadderon set;
    FillStandardSet(set);
    // This has to follow FillStandardSet, which empties the author.
    set.SetAuthor(author);
    try {
        set.SaveToFile(target);   // creates the folder when it is missing
    } catch (const CException&) {
        return false;
    }
    return true;
}

void FillStandardSetReference(CICModelLadderon& ref)
{
    ref.Clear();
    ref.m_strName = StandardSetName();
    FillStandardSet(ref.GetLadderon());
    using I = CICModelLadderon::Index;
    // The limits span the whole set, sizes 0 to 9, heights 0 to 4 and fullness groups 0 to 3, with
    // the base figure at 1, 2 and 1. Being taken from the counts, they follow when a count
    // changes.
    const int indexes[][2] = {
        {I::baseSize, kBaseSize},         {I::minSize, 0},     {I::maxSize, kSizeCount - 1},
        {I::baseHeight, kBaseHeight},     {I::minHeight, 0},   {I::maxHeight, kHeightCount - 1},
        {I::baseFullness, kBaseFullness}, {I::minFullness, 0}, {I::maxFullness, kFullnessCount - 1},
    };
    for (const auto& [index, value] : indexes)
        ref.SetIndex(index, value);
}

} // namespace kv
