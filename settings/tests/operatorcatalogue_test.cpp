/*
 * Checks the operator catalogue, a data set with one row per operator, from its row order and
 * texts to name lookup, colours, list editing and operand defaults. A test builds the catalogue,
 * puts definitions into some rows, then calls a method that works through the table; the outcome
 * is read from cells, from the definitions' flag bits or from their operands. The edit dialog and
 * the document query are static hooks that stand in for the user and the open document. They and
 * the message recorder are shared between tests, so the fixture resets them.
 */
#include "settings/operatorcatalogue.h"

#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/defaultoperands.h"
#include "settings/operatordefinition.h"
#include "tabulon/field.h"
#include "tabulon/variant.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <array>

namespace {

// The operator table's row order, as the language's reference lists it.
const char* const kTableOrder =
    "1000 1001 1002 1003 1058 1059 1004 1005 1006 1007 1008 1009 1010 1011 1012 1013 1014 1015 1016 1017 1018 "
    "1019 1020 1021 1022 1023 1024 1025 1026 1027 1028 1029 1030 1031 1032 1035 1036 1033 1034 1037 1038 1039 "
    "1040 1041 1042 1043 1044 1045 1046 1047 1048 1049 1050 1051 1052 1053 1054 1055 1056 1057 1060 1061 1062 "
    "1063 1064 1065 1071 1066 1067 1068 1069 1070 1072 1073 1074 1075 1076 1077 1079 1078 1080 1081 1082 1083 "
    "1084 1085 1086 1087 1088 1089 1090 1091 1092 1093 1094 1096 1095 1097 1098 1099 1100 1101 1102 1103 1104 "
    "1105 1107 1106 1108 1109 1110 1111 1112 1113 1114 1115 1116 1117 1118 1119 1120 1121 1122 1123 1124 1125 "
    "1126 1127 1128 1129 1130 1131 1132 1133 1134 1135 1136 1137 1138 1139 1140 1141 1142 1143 1144 1145 1146 "
    "1147 1148 1149 1150 1151 1153 1154 1155 1156 1157 1158 1159 1160 1161 1162 1163 1164 1165 1166 1167 1168 "
    "1169 1170 1171 1172 1173 1174 1175 1176 1177 1178 1179 1180 1182 1181 1183";

// Counts the searches by operator id, so that a test can show how often a table run really looks
// an operator up. The results are those of the base class.
class CountingCatalogue : public CICOperatorDefinitions
{
public:
    // Overriding one overload hides the base's others of the same name, which the using
    // declaration below brings back.
    int LocateByFieldValue(CICField* field, const CICVariant* value, int flag) override
    {
        // Searches in other columns, such as those by name, are left out of the count.
        if (field == GetField(colId))
            ++idLocates;
        return CICOperatorDefinitions::LocateByFieldValue(field, value, flag);
    }
    using CICOperatorDefinitions::LocateByFieldValue;
    int idLocates = 0;
};

class OperatorCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_catalogue.Build();
        // Messages recorded earlier must not add to the ones a test counts.
        kv::CurrentRecordingService()->Clear();
    }
    void TearDown() override
    {
        // The hooks set by the tests are lambdas that refer to locals of the test, so they must
        // not stay behind once it has ended.
        CICOperatorDefinitions::SetEditDialog(nullptr);
        CICOperatorDefinitions::SetDocumentQuery(nullptr);
    }

    // The row is the real record number. While the table is shown sorted, a position on screen has
    // to go through GetRecordRealNumber first.
    QString Text(int row, int column) { return m_catalogue.GetField(column)->GetAsString(m_catalogue.GetRecordPtr(row)); }
    int Int(int row, int column) { return m_catalogue.GetField(column)->GetAsInteger(m_catalogue.GetRecordPtr(row)); }

    // Gives a row the definition the interpreter would register.
    CICOperatorDefinition* Install(uint32_t id, uint32_t flags)
    {
        const int row = m_catalogue.FindRow(id);
        // ASSERT_GE can only stand in a function that returns void, so a missing operator is
        // reported here without stopping.
        EXPECT_GE(row, 0) << id;
        auto* def = new CICOperatorDefinition(flags);
        // The pointer is written in the flat state, not through Edit and Post as SetCell does.
        // Browse state has to be back before the tests use the table.
        m_catalogue.SetStateFlat();
        m_catalogue.GotoRecord(row);
        m_catalogue.GetField(CICOperatorDefinitions::colDefinition)->SetAsPointer(def);
        m_catalogue.SetStateBrowse();
        return def;
    }

    // Changes a cell the way an edit does, with Edit before and Post after the write. The current
    // record is left on this row.
    void SetCell(int row, int column, int value)
    {
        m_catalogue.GotoRecord(row);
        m_catalogue.Edit();
        m_catalogue.GetField(column)->SetAsInteger(value);
        m_catalogue.Post();
    }

    CountingCatalogue m_catalogue;
};

TEST_F(OperatorCatalogueTest, RowsStandInTheOperatorTableOrder)
{
    // The order is not numeric: 1058 and 1059 follow 1003, which puts 1004 in row 6. A row can
    // therefore not be worked out from an id and has to be found.
    const QStringList order = QString::fromLatin1(kTableOrder).split(QLatin1Char(' '));
    // An assertion, because the loop below uses the list's size to index the rows.
    ASSERT_EQ(order.size(), CICOperatorDefinitions::ROW_COUNT);
    ASSERT_EQ(m_catalogue.GetNumRecords(), CICOperatorDefinitions::ROW_COUNT);
    for (int row = 0; row < order.size(); ++row)
        EXPECT_EQ(m_catalogue.GetId(row), order[row].toUInt()) << row;
    // 1152 is a gap inside the range of ids and 1184 comes after the last one, 1183. Both must
    // give -1 and not a neighbouring row.
    EXPECT_EQ(m_catalogue.FindRow(1152), -1);
    EXPECT_EQ(m_catalogue.FindRow(1184), -1);
    EXPECT_EQ(m_catalogue.FindRow(1111), 111);
    // A successful FindRow also moves the current record to the row it found.
    EXPECT_EQ(m_catalogue.GetCurRecord(), 111);

    // The samples cover the kinds 0 to 4, which are kept as numbers in colNewName. Some sit behind
    // places where the order jumps, such as row 37, which holds operator 1033.
    const struct { int row; const char* name; int kind; } named[] = {
        {0, "Лист", 3},   {4, "Окружность2", 2}, {9, "Точка на линии", 1}, {37, "(", 0},
        {88, "Сцена", 3}, {98, "Плоскость 3 точки", 4}, {150, "Отложить", 0}, {180, "Ломаная", 0},
        {182, "Параллель к линии", 0},
    };
    for (const auto& n : named) {
        EXPECT_EQ(Text(n.row, CICOperatorDefinitions::colName), QString::fromUtf8(n.name)) << n.row;
        EXPECT_EQ(Int(n.row, CICOperatorDefinitions::colNewName), n.kind) << n.row;
    }
}

TEST_F(OperatorCatalogueTest, RowTextsComeFromTheOperatorTexts)
{
    // One string per operator, stored under the operator's id, carries name, description and
    // syntax as its three lines.
    EXPECT_EQ(kv::LoadStr(1000), QStringLiteral("Лист\nСоздать новый лист (чертеж)\nЛист ИМЯ ШИРИНА ВЫСОТА"));
    EXPECT_EQ(Text(0, CICOperatorDefinitions::colName), QStringLiteral("Лист"));
    EXPECT_EQ(Text(0, CICOperatorDefinitions::colDescription), QStringLiteral("Создать новый лист (чертеж)"));
    EXPECT_EQ(Text(0, CICOperatorDefinitions::colSyntax), QStringLiteral("Лист ИМЯ ШИРИНА ВЫСОТА"));

    // Every text is three lines and no line is cut by its column.
    for (int row = 0; row < m_catalogue.GetNumRecords(); ++row) {
        const QStringList lines = kv::LoadStr(m_catalogue.GetId(row)).split(QLatin1Char('\n'));
        // Stops the test before lines[1] and lines[2] are read from a list that is too short.
        ASSERT_EQ(lines.size(), 3) << m_catalogue.GetId(row);
        EXPECT_FALSE(lines[0].isEmpty()) << row;
        EXPECT_EQ(Text(row, CICOperatorDefinitions::colName), lines[0]) << row;
        EXPECT_EQ(Text(row, CICOperatorDefinitions::colDescription), lines[1]) << row;
        EXPECT_EQ(Text(row, CICOperatorDefinitions::colSyntax), lines[2]) << row;
        // Building leaves the setting column at 0; the marks come from the operator lists later.
        EXPECT_EQ(Int(row, CICOperatorDefinitions::colIfBasic), 0) << row;
    }
    EXPECT_EQ(Text(m_catalogue.FindRow(1028), CICOperatorDefinitions::colSyntax),
              QStringLiteral("МОДУЛЬ СИСТЕМА\\АЛГОРИТМ ПАРАМЕТРЫ"));
    // Texts whose blanks are part of the text.
    const struct { uint32_t id; const char* text; } exact[] = {
        {1088, "Сцена\nСоздать сцену для трехмерных построений\n Сцена ИМЯ РАЗМЕР КОММЕНТАРИЙ"},
        {1089, "Точка 3D\nПоставить трехмерную точку по координатам\nТочка 3D  ИМЯ X Y Z БАЗА"},
        {1090, "Отрезок 3D\nПровести трехмерный отрезок через две точки\nОтрезок 3D  ИМЯ ТОЧКА3D1 ТОЧКА3D2"},
        {1092, "Точка на линии 3D\nПоставить точку на трехмерной линии на заданном расстоянии\nТочка на линии 3D  ТОЧКА ЛИНИЯ БАЗА РАССТОЯНИЕ"},
        {1076, "Копия линии\nСоздать копию линии, перенесенную к новым точкам\nКопия линии НОВАЯ_ЛИНИЯ СТАРАЯ_ЛИНИЯ НОВОЕ_НАЧАЛО НОВЫЙ_КОНЕЦ СТАРОЕ_НАЧАЛО СТАРЫЙ_КОНЕЦ О    "},
        {1154, "ПараллельУст\nПровести параллель к линии (устаревший оператор)\nПараллель к линии СТАРАЯ_ЛИНИЯ "
               "НАПРАВЛЕНИЕ РАССТОЯНИЕ НОВАЯ_ЛИНИЯ ТОЧКА1 ТОЧКА2 ЛИНИЯ1 ЛИНИЯ2"},
    };
    // Compared whole, so that trimming shows up: 1088 has a blank before its syntax line, 1089 two
    // blanks in the middle and 1076 four at the end.
    for (const auto& e : exact)
        EXPECT_EQ(kv::LoadStr(e.id), QString::fromUtf8(e.text)) << e.id;
    // No operator text quotes anything.
    for (int row = 0; row < m_catalogue.GetNumRecords(); ++row)
        EXPECT_FALSE(kv::LoadStr(m_catalogue.GetId(row)).contains(QLatin1Char('"'))) << m_catalogue.GetId(row);

    const CICField* name = m_catalogue.GetField(CICOperatorDefinitions::colName);
    EXPECT_EQ(name->GetDisplayLabel(), QStringLiteral("Оператор"));
    EXPECT_EQ(name->GetDisplayWidth(), 120);
    EXPECT_EQ(m_catalogue.GetField(CICOperatorDefinitions::colDescription)->GetDisplayLabel(), QStringLiteral("Описание"));
    EXPECT_EQ(m_catalogue.GetField(CICOperatorDefinitions::colIfCycled)->GetDisplayLabel(), QStringLiteral("В цикле?"));
    // Of the columns only two are shown by default, though the others have labels too, as the one
    // for cycles does.
    EXPECT_EQ(m_catalogue.GetNumVisibleFields(), 2);
}

TEST(OperatorTextTest, SplitsAtTheFirstTwoLineBreaks)
{
    // Parts that are missing come back empty. Only the first two breaks divide the text, so a
    // later one stays inside the syntax, and two breaks in a row give an empty description instead
    // of being taken as one.
    const struct { const char* text; const char* name; const char* description; const char* syntax; } cases[] = {
        {"Имя\nОписание\nИмя А Б", "Имя", "Описание", "Имя А Б"},
        {"Имя\nОписание до конца", "Имя", "Описание до конца", ""},
        {"Имя", "Имя", "", ""},
        {"Имя\n\nСинтаксис\nещё", "Имя", "", "Синтаксис\nещё"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        QString name, description, syntax;
        CICOperatorDefinitions::SplitOperatorText(QString::fromUtf8(c.text), name, description, syntax);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(description, QString::fromUtf8(c.description)) << c.text;
        EXPECT_EQ(syntax, QString::fromUtf8(c.syntax)) << c.text;
    }
}

TEST_F(OperatorCatalogueTest, ColoursColourTheNameCell)
{
    std::vector<uint32_t> colours(size_t(CICOperatorDefinitions::ROW_COUNT), ICCOLOR_NONE);
    // The return value tells whether any row got a colour; a full list of ICCOLOR_NONE gives
    // false.
    EXPECT_FALSE(m_catalogue.ApplyColours(colours));
    EXPECT_EQ(m_catalogue.GetRecColor(5, CICOperatorDefinitions::colName), ICCOLOR_NONE);

    // A short list leaves the rows past its end without a colour.
    colours.assign(10, ICCOLOR_NONE);
    colours[5] = 0x0000FF;
    EXPECT_TRUE(m_catalogue.ApplyColours(colours));
    EXPECT_EQ(m_catalogue.GetRecColor(5, CICOperatorDefinitions::colName), 0x0000FFu);
    // The colour belongs to the name cell alone, and the rest of the row stays plain.
    EXPECT_EQ(m_catalogue.GetRecColor(5, CICOperatorDefinitions::colDescription), ICCOLOR_NONE);
    EXPECT_EQ(m_catalogue.GetRecColor(150, CICOperatorDefinitions::colName), ICCOLOR_NONE);
}

TEST_F(OperatorCatalogueTest, OnlySettingColumnsAreEditable)
{
    // The columns from colIfBasic on are the settings, so the rule depends on the order of the
    // column constants. A new column becomes editable or not by where it is put.
    for (int column = 0; column < CICOperatorDefinitions::COLUMN_COUNT; ++column)
        EXPECT_EQ(m_catalogue.IsCellEditable(0, column), column >= CICOperatorDefinitions::colIfBasic ? 1 : 0);
}

TEST_F(OperatorCatalogueTest, IndentedNamesFindTheirOperator)
{
    // Only indent characters at the front are skipped. A dot inside a word stays part of the name,
    // so Отр.езок matches nothing, and a text of dots alone leaves no name to look for.
    const struct { const char* text; int found; int row; } cases[] = {
        {"..Отрезок", 1, 2}, {".Плавная линия", 1, 6}, {"Отрезок", 1, 2}, {"Отр.езок", 0, -1}, {"...", 0, -1},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        CICVariant value;
        value.SetTextRef(text);
        // Starts away from the expected rows, so that the current record checked below shows where
        // the search went.
        m_catalogue.GotoRecord(0);
        EXPECT_EQ(m_catalogue.LocateByFieldValue(m_catalogue.GetField(CICOperatorDefinitions::colName), &value, 0),
                  c.found)
            << c.text;
        if (c.found) {
            EXPECT_EQ(m_catalogue.GetCurRecord(), c.row) << c.text;
        }
    }
    // Replaces the dot as indent character, after which leading dashes are skipped in the same
    // way.
    m_catalogue.SetIndentChar(QLatin1Char('-'));
    const QString dashed = QStringLiteral("--Отрезок");
    CICVariant value;
    value.SetTextRef(dashed);
    EXPECT_EQ(m_catalogue.LocateByFieldValue(m_catalogue.GetField(CICOperatorDefinitions::colName), &value, 0), 1);
}

TEST_F(OperatorCatalogueTest, ListsSetAndClearTheKindBits)
{
    // The definitions start with bits that the lists must take away: this one is hidden and 1002
    // is basic, yet neither is in that list.
    CICOperatorDefinition* point = Install(1111, 0x4001 | CICOperatorDefinition::KIND_HIDDEN);
    CICOperatorDefinition* cross = Install(1008, 0x4001);
    CICOperatorDefinition* segment = Install(1002, 0x4002 | CICOperatorDefinition::KIND_BASIC);
    CICOperatorLists lists;
    lists.basic = {1008, 1111};
    lists.hidden = {1008};
    lists.cycled1 = {1002};
    lists.cycled2 = {1002, 1111};
    // The lists stand for the bits 0x400 (basic), 0x800 (hidden), 0x1000 (cycled1) and 0x2000
    // (cycled2). Each bit follows its own list, so 1002, being in both cycled lists, gets both and
    // ends at 0x7002. Bits outside these four, such as 0x4001, are kept.
    m_catalogue.MarkLists(lists);
    EXPECT_EQ(point->GetFlags(), 0x4001u | 0x400u | 0x2000u);
    EXPECT_EQ(cross->GetFlags(), 0x4001u | 0x400u | 0x800u);
    EXPECT_EQ(segment->GetFlags(), 0x4002u | 0x1000u | 0x2000u);
}

TEST_F(OperatorCatalogueTest, EditingListsNeedsMastersAndADocument)
{
    bool dialogRan = false;
    // The assignment notes that the dialog ran and also returns true, which counts as OK.
    CICOperatorDefinitions::SetEditDialog([&](CICOperatorDefinitions&, const QString&) { return dialogRan = true; });
    CICOperatorLists lists;
    lists.basic = {1008};
    std::vector<uint32_t> colours;

    // Without master rights the call is refused silently, before any message about a document.
    EXPECT_FALSE(m_catalogue.EditLists(false, lists, colours));
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());

    CICOperatorDefinitions::SetDocumentQuery([] { return false; });
    EXPECT_FALSE(m_catalogue.EditLists(true, lists, colours));
    // An assertion, since front() below needs an entry to be there.
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown.front().text,
              QStringLiteral("Для редактирования списка базовых операторов в начале откройте любой алгоритм"));
    EXPECT_FALSE(dialogRan);
    EXPECT_EQ(lists.basic, std::vector<uint32_t>{1008});
}

TEST_F(OperatorCatalogueTest, DialogEditsListsInNameOrderOnlyOnOk)
{
    CICOperatorDefinition* segment = Install(1002, 0x4002);
    CICOperatorDefinitions::SetDocumentQuery([] { return true; });
    CICOperatorLists lists;
    lists.basic = {1008, 1111};
    lists.hidden = {1021};
    lists.cycled1 = {1002};
    lists.cycled2 = {1002, 1003};
    std::vector<uint32_t> colours(size_t(CICOperatorDefinitions::ROW_COUNT), ICCOLOR_NONE);
    // A copy to compare with after the cancelled run, because EditLists works on the caller's
    // lists.
    const CICOperatorLists before = lists;

    QString caption;
    bool accept = false;
    // Plays the user: checks what the dialog is given, changes some cells and then answers with OK
    // or Cancel. It runs twice, and accept is captured by reference so that the second run can
    // answer differently.
    CICOperatorDefinitions::SetEditDialog([&](CICOperatorDefinitions& catalogue, const QString& title) {
        caption = title;
        // Shown sorted by name.
        const CICField* name = catalogue.GetField(CICOperatorDefinitions::colName);
        // Neighbours are compared by position in the sorted view; each position is turned into a
        // real record number before the name is read.
        for (int pos = 1; pos < catalogue.GetNumShowRecords(); ++pos)
            EXPECT_LE(name->GetAsString(catalogue.GetRecordPtr(catalogue.GetRecordRealNumber(pos - 1)))
                          .compare(name->GetAsString(catalogue.GetRecordPtr(catalogue.GetRecordRealNumber(pos)))),
                      0);
        // Operators in lists 3 and 4 show list 3.
        EXPECT_EQ(Int(2, CICOperatorDefinitions::colIfCycled), 1);
        EXPECT_EQ(Int(m_catalogue.FindRow(1003), CICOperatorDefinitions::colIfCycled), 2);
        // In the second run this also shows that the cells are filled from the lists again, since
        // the cancelled first run had set this one to 0.
        EXPECT_EQ(Int(m_catalogue.FindRow(1111), CICOperatorDefinitions::colIfBasic), 1);
        EXPECT_EQ(Int(m_catalogue.FindRow(1021), CICOperatorDefinitions::colIfHidden), 1);
        // Takes 1111 out of the basic list and puts 1002 in, so that both a removal and an
        // addition are tested.
        SetCell(m_catalogue.FindRow(1111), CICOperatorDefinitions::colIfBasic, 0);
        SetCell(m_catalogue.FindRow(1002), CICOperatorDefinitions::colIfBasic, 1);
        catalogue.GotoRecord(7);
        catalogue.Edit();
        uint32_t red = 0x0000FF;
        catalogue.GetField(CICOperatorDefinitions::colColor)->SetAsPointer(&red);
        catalogue.Post();
        return accept;
    });

    // On Cancel the cells have been changed, but neither the lists nor the colours may take
    // anything over.
    EXPECT_FALSE(m_catalogue.EditLists(true, lists, colours));
    EXPECT_EQ(caption, QStringLiteral("Операторы"));
    EXPECT_EQ(lists.basic, before.basic);
    EXPECT_EQ(lists.cycled2, before.cycled2);
    EXPECT_EQ(colours[7], ICCOLOR_NONE);
    // The sorting for the dialog is a filter put on for its duration. It has to be removed after
    // Cancel as well as after OK, or the table would stay sorted.
    EXPECT_EQ(m_catalogue.GetActiveFilter(), nullptr);
    EXPECT_EQ(m_catalogue.GetNumFilters(), 0);

    accept = true;
    EXPECT_TRUE(m_catalogue.EditLists(true, lists, colours));
    // "Отрезок" sorts before "Пересечение линий".
    EXPECT_EQ(lists.basic, (std::vector<uint32_t>{1002, 1008}));
    EXPECT_EQ(lists.hidden, std::vector<uint32_t>{1021});
    EXPECT_EQ(lists.cycled1, std::vector<uint32_t>{1002});
    // 1002 was in both cycled lists, but its cell can hold only one value and showed 1. Reading
    // the cells back therefore leaves it in cycled1 alone, and only 1003 remains here.
    EXPECT_EQ(lists.cycled2, std::vector<uint32_t>{1003});
    EXPECT_EQ(colours[7], 0x0000FFu);
    // The definitions are marked from the new lists: 0x400 for basic and 0x1000 for cycled1. The
    // bit 0x2000 is absent because 1002 is no longer in cycled2.
    EXPECT_EQ(segment->GetFlags(), 0x4002u | 0x400u | 0x1000u);
    EXPECT_EQ(m_catalogue.GetActiveFilter(), nullptr);
    EXPECT_EQ(m_catalogue.GetNumFilters(), 0);
}

// Adds two operators with known operand chains, one that loops and one that ends, and two empty
// default tables for the tests to fill.
class DefaultTablesTest : public OperatorCatalogueTest
{
protected:
    void SetUp() override
    {
        OperatorCatalogueTest::SetUp();
        // "Деталь": name, point, line, point, line, then repeating pairs.
        m_piece = Install(1026, 0x10008);
        std::vector<CICOperandDefinition*> n;
        n.push_back(m_piece->FirstOperandLiteral(15, QStringLiteral("n0")));
        n.push_back(n.back()->NextOperandLiteral(6, QStringLiteral("n1")));
        n.push_back(n.back()->NextOperandLiteral(1, QStringLiteral("n2")));
        n.push_back(n.back()->NextOperandLiteral(6, QStringLiteral("n3")));
        n.push_back(n.back()->NextOperandLiteral(1, QStringLiteral("n4")));
        n.push_back(n.back()->AltOperandLiteral(6, QStringLiteral("n5")));
        n.push_back(n.back()->NextOperandLiteral(1, QStringLiteral("n6")));
        // Closes the chain, so operand numbers beyond the seven defined here still lead to a
        // definition.
        n.back()->LoopBack(1);
        // "Лист": six operands, the last three optional.
        m_sheet = Install(1000, 0x4020);
        CICOperandDefinition* height =
            m_sheet->FirstOperandLiteral(15, QStringLiteral("s0"))->NextOperandLiteral(21, QStringLiteral("s1"))
                ->NextOperandLiteral(21, QStringLiteral("s2"));
        // Nothing loops back here, so this operator ends at its sixth operand and a higher number
        // has no definition.
        height->AltOperandLiteral(13, QStringLiteral("s3"))->AltOperandLiteral(21, QStringLiteral("s4"))
            ->NextOperandLiteral(21, QStringLiteral("s5"));

        m_values.CreateFields();
        m_values.RecreateData(0);
        m_behaviour.CreateFields();
        m_behaviour.RecreateData(0);
    }

    // Fills either table, as both begin with operator id, operand number and value. Operand
    // numbers count from 1, while GetOperandDefinition counts from 0.
    static void AddValue(CICDataSet& table, int id, int operand, const QString& value, bool comment = false)
    {
        table.Append();
        table.GetField(0)->SetAsInteger(id);
        table.GetField(1)->SetAsInteger(operand);
        table.GetField(2)->SetAsString(value);
        table.Post();
        // The row is turned into a comment after it has been posted, when it is the last one in
        // the table.
        if (comment)
            table.CommentRecord(table.GetNumRecords() - 1);
    }

    // The four switches go into neighbouring columns from colAutoStepForward on: step forward,
    // call list, replace list value, step list. Their order in the array has to match the order of
    // the columns.
    void AddBehaviour(int id, int operand, const QString& value, std::array<int, 4> switches, bool comment = false)
    {
        AddValue(m_behaviour, id, operand, value, comment);
        // Goes back to the row that AddValue has just posted and opens it for a second edit.
        m_behaviour.GotoRecord(m_behaviour.GetNumRecords() - 1);
        m_behaviour.Edit();
        for (int i = 0; i < 4; ++i)
            m_behaviour.GetField(CICDataSetDefaultOperandBehavior::colAutoStepForward + i)->SetAsInteger(switches[size_t(i)]);
        m_behaviour.Post();
    }

    CICOperatorDefinition* m_piece = nullptr;
    CICOperatorDefinition* m_sheet = nullptr;
    CICDataSetDefaultOperandValues m_values;
    CICDataSetDefaultOperandBehavior m_behaviour;
};

TEST_F(DefaultTablesTest, OperandsTakeValuesMarksAndBehaviour)
{
    // Left over from an earlier filling: reset first.
    m_sheet->GetOperandDefinition(1)->m_bHasValues = 1;
    m_sheet->GetOperandDefinition(1)->m_strDefValue = QStringLiteral("old");

    // Two values for the same operand: the mark says that there are values, not how many, so it
    // stays 1.
    AddValue(m_values, 1026, 1, QStringLiteral("Перед"));
    AddValue(m_values, 1026, 1, QStringLiteral("Спинка"));
    AddValue(m_values, 1000, 3, QStringLiteral("x"), true);   // comment
    AddValue(m_values, 1999, 1, QStringLiteral("y"));         // no such operator
    AddValue(m_values, 1000, 9, QStringLiteral("z"));         // past the last operand
    AddValue(m_values, 1026, 9, QStringLiteral("w"));         // through the loop

    AddBehaviour(1026, 2, QStringLiteral("т1"), {1, 0, 1, 0});
    AddBehaviour(1026, 3, QString(), {0, 1, 0, 1});
    AddBehaviour(1000, 1, QStringLiteral("лист"), {1, 1, 1, 1}, true);   // comment
    AddBehaviour(1000, 5, QStringLiteral("0"), {0, 0, 0, 1});

    // Cleared so that searches made while the fixture was set up are not counted.
    m_catalogue.idLocates = 0;
    m_catalogue.ApplyDefaultTables(m_values, m_behaviour);

    EXPECT_EQ(m_piece->GetOperandDefinition(0)->m_bHasValues, 1);
    // Operand 9 of a chain with seven definitions, reached through the loop. The same number for
    // 1000 is past the end and has to be passed over.
    EXPECT_EQ(m_piece->GetOperandDefinition(8)->m_bHasValues, 1);
    EXPECT_EQ(m_piece->GetOperandDefinition(1)->m_bHasValues, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_sheet->GetOperandDefinition(i)->m_bHasValues, 0) << i;
    // The old text is gone although no row names this operand, so the defaults are cleared before
    // the tables are read.
    EXPECT_EQ(m_sheet->GetOperandDefinition(1)->m_strDefValue, QString());

    const CICOperandDefinition* second = m_piece->GetOperandDefinition(1);
    EXPECT_EQ(second->m_strDefValue, QStringLiteral("т1"));
    EXPECT_EQ(second->m_nAutoStepForward, 1);
    EXPECT_EQ(second->m_nAutoCallList, 0);
    EXPECT_EQ(second->m_nReplaceListValue, 1);
    EXPECT_EQ(second->m_nAutoStepList, 0);
    EXPECT_EQ(m_piece->GetOperandDefinition(2)->m_nAutoStepList, 1);
    // The row for this operand is a comment, so neither its text nor its switches are taken.
    EXPECT_EQ(m_sheet->GetOperandDefinition(0)->m_strDefValue, QString());
    EXPECT_EQ(m_sheet->GetOperandDefinition(4)->m_strDefValue, QStringLiteral("0"));
    EXPECT_EQ(m_sheet->GetOperandDefinition(4)->m_nAutoStepList, 1);

    // Values: 1026, 1999, 1000, 1026 (the comment row is passed over);
    // behaviour: 1026, 1000.
    EXPECT_EQ(m_catalogue.idLocates, 6);
}

} // namespace
