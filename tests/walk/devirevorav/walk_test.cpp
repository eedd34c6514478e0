// The construction program walked at random as a user works in it: keys of
// the menus, rows typed into the operator list, clicks on its captions and
// cells, masters started from the menus and the palettes and fed with the
// draft's own objects and typed values, steps back, dialogs answered at
// random, saves and opens. After every action the bound grids are checked;
// a master stepped back is checked against a fresh one fed the inputs that
// are left, an undo, F9 or Ctrl+F9 against the document before the step, an
// open against the save that wrote the file.

#include "tests/walk/devirevorav/devwalk.h"

#include <gtest/gtest.h>

namespace {

TEST(Walk, Devirevorav)
{
    kvwalk::DevWalk walk;
    const std::string failure = walk.Run();
    EXPECT_TRUE(failure.empty()) << failure;
}

} // namespace

namespace {

using kvwalk::DevWalk;

// Sequences a walk shortened, each replayed on a fresh start with every
// check, as the lines the walk printed.
TEST(DevirevoravSequence, ShortenedSequencesHold)
{
    const struct
    {
        const char* what;
        std::vector<const char*> lines;
    } sequences[] = {
        {"a measuring master stepped back over its first point ends as a fresh one",
         {"start menu Расстояние по прямой", "pick object 3 way 0", "Ctrl+Backspace on the input line",
          "pick object 3 way 0", "pick object 5 way 0"}},
        // The size-sign window shows the measures through a filter.
        {"Ctrl+End in the size-sign window frames a shown record",
         {"menu Окно/Окно размерных признаков", "key Ctrl+End"}},
        // The new row, not yet a size sign, stayed current but left the
        // window's rows when it was moved.
        {"a new row of the size-sign window moved down with Ctrl+D stays framed",
         {"menu Окно/Окно размерных признаков [answers 681535225]", "key Ctrl+F4 [answers 867170653]",
          "click caption 7 of grid 2 [answers 40796291]", "key Ctrl+I [answers 1460804837]",
          "key Ctrl+D [answers 1283532749]"}},
        // A typed row and then a click gave the same point; the step back
        // over the click left its mark, as the typed name still named it.
        {"a step back over a click takes its mark when a typed input names the same object",
         {"click cell 5 4 [answers 3466537514]", "key F7 [answers 2138404484]",
          "start menu Угол направления линии [answers 3383952267]", "type row 3 884 [answers 1683985267]",
          "pick object 986 way 1 [answers 3741871276]", "Ctrl+Backspace on the input line [answers 3905861942]"}},
        // A line given first to «Угол направления линии» and taken back stayed
        // beside the point given in its place.
        {"a step back over a line, then a point: the direction starts from the point",
         {"start menu Угол направления линии [answers 2987840564]",
          "pick object 801 way 1 [answers 2127462354]",
          "Ctrl+Backspace on the input line [answers 1919769286]",
          "pick object 551 way 0 [answers 16253950]",
          "pick object 5 way 3 [answers 1198144087]",
          "Ctrl+Backspace on the input line [answers 1189416742]"}},
        // A click held by the master became the input with the next click,
        // which the master then held in its place.
        {"a held click becomes the input with the next click, which is held in turn",
         {"start palette Основные операторы [answers 313722437]",
          "pick object 787 way 2 [answers 3665359774]",
          "pick object 665 way 3 [answers 3461793177]",
          "type row 1 224 [answers 1085088665]",
          "Ctrl+Backspace on the input line [answers 2405496417]"}},
        // A click that went onto the input line, taken with Enter.
        {"a click onto the input line taken with Enter is fed to the fresh master as a click",
         {"key Ctrl+F4 [answers 66072565]",
          "type row 1 125 [answers 1730309388]",
          "key Ctrl+Y [answers 668156373]",
          "key Ctrl+Y [answers 689893526]",
          "menu Файл/Экспорт/Экспорт для САПР \"Кровета\" версий  212-330 without a password [answers 2441453607]",
          "start palette Графические действия [answers 1712134841]",
          "pick object 339 way 3 [answers 201184742]",
          "key Enter [answers 3600126105]",
          "pick object 644 way 3 [answers 784106822]",
          "Ctrl+Backspace on the input line [answers 1043179226]"}},
        {"a second step back shows the line as it stood when its own input was given",
         {"start menu Расстояние по кривой", "type value 0 0", "pick object 0 way 0", "pick object 0 way 0",
          "Ctrl+Backspace on the input line", "Ctrl+Backspace on the input line"}},
        {"a step back over a typed input after a step back over a pick",
         {"start palette Основные операторы [answers 429194097]", "pick object 0 way 0",
          "Ctrl+Backspace on the input line", "type row 3 1", "Ctrl+Backspace on the input line"}},
        // The list's own mark follows the current object, not the master.
        {"with «Показ» open a step back leaves the pick that is left marked",
         {"menu Вид/Показать все", "start menu Расстояние по кривой", "pick object 0 way 0", "pick object 11 way 0",
          "Ctrl+Backspace on the input line"}},
        {"a step back, the same point picked again, then a name typed and taken",
         {"start menu Расстояние по прямой", "pick object 0 way 0", "Ctrl+Backspace on the input line",
          "pick object 0 way 0", "type value 1 10"}},
        // The pick went onto the line and was typed over.
        {"a step back over a number typed over a pick for a value",
         {"start palette Основные операторы", "type value 1 10", "pick object 0 way 0", "type value 0 0",
          "Ctrl+Backspace on the input line"}},
        // A row typed into the list goes to the master's line; Enter there
        // first closed the direction helper the point opened.
        // An empty Enter closed the helper and gave the master an empty
        // input.
        {"two step backs over rows typed into the list while a master runs",
         {"start palette Графические действия [answers 2891180284]", "type row 0 0", "pick object 0 way 0",
          "Ctrl+Backspace on the input line", "type row 3 1", "Ctrl+Backspace on the input line"}},
        {"a step back over a row typed into the list while a master runs",
         {"start palette Графические действия [answers 2879886997]", "pick object 0 way 0", "type row 0 0",
          "Ctrl+Backspace on the input line"}},
        // A point held for its optional angle is taken with an empty
        // answer by the fresh master.
        {"a step back over a point given an angle by a typed number",
         {"start palette Основные операторы [answers 102867540]", "type value 1 10", "pick object 0 way 0",
          "type value 0 0", "Ctrl+Backspace on the input line"}},
        // The piece the point brought went back with it.
        {"a step back over a point typed into the list that brought its piece",
         {"start palette Действия с деталями [answers 2421945973]", "type row 3 0",
          "Ctrl+Backspace on the input line"}},
        // A line refused by the distance along a curve stayed marked after
        // a step back.
        {"a step back after a line refused by the distance along a curve",
         {"start menu Расстояние по кривой [answers 237887898]", "type row 3 128", "pick object 696 way 0",
          "type value 1 24", "type value 3 116", "Ctrl+Backspace on the input line"}},
        // A line picked for a reflection comes with a name the master adds:
        // the fresh master gets the line by a click, as the user gave it.
        {"a step back after a picked line that the master gave a name",
         {"start palette Графические действия [answers 4003862273]", "pick object 273 way 3",
          "pick object 796 way 3", "Ctrl+Backspace on the input line"}},
        // The sign's label ___тп2 given back: the next ___тп name is
        // ___тп2, as the templet lowers a counter by one.
        {"Ctrl+F9 after formulas recounted takes out a sign",
         {"start palette Графические действия [answers 149474616]", "pick object 611 way 2 [answers 172184894]",
          "start palette Все операторы [answers 3427416474]", "menu Формулы/Пересчитать формулы [answers 1233845710]",
          "key Ctrl+F9 [answers 306557860]"}},
        // Cascaded, the draft's window was a title bar: a click on it took
        // an object once, and nothing when the fresh master was fed.
        {"a step back over a point picked after the windows were cascaded",
         {"menu Окно/Каскадом [answers 2733694576]", "start menu Расстояние по кривой [answers 2567588650]",
          "pick object 951 way 1 [answers 3624953349]", "pick object 199 way 2 [answers 305265386]",
          "Ctrl+Backspace on the input line [answers 308996204]"}},
        // The open writes the size-sign rows afresh in the set's order.
        {"a size sign moved down in its window, saved and opened again",
         {"menu Окно/Окно размерных признаков [answers 3067393330]", "key Ctrl+D [answers 2394503038]",
          "key Ctrl+S [answers 3990390724]", "menu Файл/Новый [answers 164031881]",
          "open saved file 1 [answers 116971892]"}},
        // The list bound over one object framed nothing.
        {"«Показ» opened over the first row", {"key Ctrl+F4", "key Shift+F10", "menu Вид/Показать все"}},
        // A point clicked for "Плавная линия" is held for its angle and
        // taken when a row typed into the list gives the next one.
        {"a step back after a held click taken by a typed row",
         {"start palette Основные операторы [answers 544858250]", "pick object 469 way 3 [answers 4039232478]",
          "type row 3 170 [answers 876395497]", "pick object 310 way 1 [answers 3219913522]",
          "pick object 349 way 1 [answers 2333221911]", "Ctrl+Backspace on the input line [answers 1477920738]"}},
        // Another file opened closes the changed document with a save,
        // answered by the save question: that save wrote Юбка.cnstr.
        {"a document saved by the question of an open, opened again",
         {"key Ctrl+S twice [answers 241961345]", "key Ctrl+Backspace [answers 1758528433]",
          "key Ctrl+F9 [answers 1827888303]",
          "menu Файл/Экспорт/Экспорт для САПР \"Кровета\" версий  212-330 without a password [answers 1655020444]",
          "click cell 32 4 [answers 3589979703]", "pick object 650 way 3 [answers 3424732994]",
          "pick object 688 way 0 [answers 3155585171]", "type row 0 72 [answers 674911759]",
          "open saved file 10 [answers 450751701]", "menu Файл/Сохранить как [answers 599209615]",
          "menu Файл/Экспорт/Экспорт для САПР \"Кровета\" версий  212-330 without a password [answers 1329121770]",
          "menu Формулы/Табель мер [answers 2755978096]", "key Ctrl+F4 [answers 156921236]",
          "pick object 621 way 2 [answers 1551332163]", "open saved file 10 [answers 1000915199]"}},
        // The same after a typed point, itself held, was taken by the click.
        {"a step back after a held click taken by a typed row, the click having given the point before it",
         {"click caption 2 of grid 2 [answers 650626202]", "start palette Основные операторы [answers 544858250]",
          "type value 1 70 [answers 2687402686]", "pick object 469 way 3 [answers 4039232478]",
          "type row 3 170 [answers 876395497]", "pick object 310 way 1 [answers 3219913522]",
          "pick object 349 way 1 [answers 2333221911]", "key Ctrl+A [answers 152798175]",
          "Ctrl+Backspace on the input line [answers 1477920738]"}},
        // A click on a point gave its piece, and the master a name of its
        // own: the piece was the click's.
        {"a step back after a piece taken by a click on its point",
         {"start palette Действия с деталями [answers 374760706]", "pick object 579 way 2 [answers 3655137606]",
          "type value 1 137 [answers 1935301821]", "Ctrl+Backspace on the input line [answers 797655038]"}},
        {"a step back over a line after a point that brought its piece",
         {"start palette Действия с деталями [answers 188702882]", "pick object 796 way 3 [answers 3450553463]",
          "pick object 519 way 0 [answers 791769277]", "Ctrl+Backspace on the input line [answers 2552046001]"}},
        {"a size sign appended in its window and taken back by the undo",
         {"menu Окно/Окно размерных признаков [answers 116949373]", "key Ctrl+F4 [answers 1433555644]",
          "click cell 22 6 [answers 191560615]", "key Ctrl+A [answers 217888913]", "key Ctrl+Z [answers 2048751557]"}},
        // The open writes the size-sign rows afresh: the one taken out comes
        // back.
        {"a size sign taken out in its window, saved by the question of an open and opened again",
         {"menu Окно/Окно размерных признаков [answers 2019254891]", "type row 2 659 [answers 2784545397]",
          "click cell 42 4 [answers 3277242870]", "key Ctrl+Y [answers 1261542106]", "key F9 [answers 1466799580]",
          "open saved file 10 [answers 415401045]", "open saved file 13 [answers 1582749899]"}},
        // The variable т9_-_-31.5_-39 gave the point prefix т the number 9:
        // Ctrl+F9 gives one back, and т9 comes next.
        {"Ctrl+F9 over a variable whose name begins as a numbered point's",
         {"start palette Основные операторы [answers 1875998905]", "type row 0 9 [answers 2113686047]",
          "type value 3 682 [answers 2427321534]", "type value 2 311 [answers 789841529]",
          "key Ctrl+F9 [answers 1448300487]"}},
        // Ctrl+S right after a row moved by Ctrl+D, before the idle update.
        {"a row moved below the last by Ctrl+D, saved at once and opened again",
         {"key Shift+F9 [answers 3441681009]", "key Ctrl+D [answers 2539947130]", "key Ctrl+S [answers 77585695]",
          "open saved file 12 [answers 389925271]", "start palette Действия с линиями [answers 3343341244]",
          "open saved file 8 [answers 3004937310]"}},
        // F7 ran the draft back under the master: its inputs name objects of
        // another line.
        {"a master stepped back over, the algorithm run to the cursor, then ended",
         {"start menu Угол направления линии [answers 2883286730]", "type value 1 445 [answers 3122280143]",
          "click cell 0 2 [answers 2666665630]", "Ctrl+Backspace on the input line [answers 2379825847]",
          "pick object 384 way 2 [answers 4204394650]", "pick object 812 way 3 [answers 848382994]",
          "key F7 [answers 463859943]", "key Enter [answers 3111187260]"}},
        // The row took the letter а, which stays taken: б comes next.
        {"Ctrl+F9 over a row that took a letter name",
         {"type row 1 898 [answers 3311231348]", "key Ctrl+End [answers 2799292579]",
          "click caption 7 of grid 1 [answers 205566547]", "key Ctrl+Backspace [answers 2400226261]",
          "pick object 1 way 1 [answers 1707771747]", "pick object 672 way 1 [answers 3536814118]",
          "pick object 420 way 3 [answers 692495513]", "key Ctrl+U [answers 2691137478]",
          "start palette Действия с деталями [answers 1138154288]", "type value 1 297 [answers 2534518101]",
          "type value 1 278 [answers 2208353297]", "type value 2 5 [answers 3111743496]",
          "type value 3 232 [answers 3643412351]", "type row 0 967 [answers 1429363050]",
          "key Ctrl+F9 [answers 3658984291]"}},
        // Two Ctrl+F9: the letter а the later row took stays taken when
        // the earlier row goes too.
        {"two Ctrl+F9 over rows of which the later took a letter name",
         {"start palette Действия с линиями [answers 4237266056]", "pick object 53 way 2 [answers 1196686702]",
          "start palette Основные операторы [answers 3208987379]", "type value 0 391 [answers 893380403]",
          "type row 2 894 [answers 155428312]", "pick object 156 way 0 [answers 1026866108]",
          "key Enter [answers 723268972]", "key Ctrl+F9 [answers 658100258]",
          "key Ctrl+F9 [answers 3976419224]"}},
        // A measure the user started under the master after its step back
        // wrote its own line last.
        {"a master stepped back over, a measure started under it, then ended",
         {"start palette Действия с деталями [answers 4206634885]", "pick object 907 way 2 [answers 489260861]",
          "Ctrl+Backspace on the input line [answers 610871972]", "start menu Угол направления линии [answers 3901954535]",
          "type value 1 21 [answers 3647596483]", "pick object 697 way 3 [answers 2206724486]",
          "type row 0 363 [answers 2757523766]", "key F10 [answers 2665612907]"}},
        // The line a click started the measure with, refused after the
        // second point: the point stays and the next line is measured.
        {"a measure along its start line refused, then another line",
         {"start palette Действия с точками [answers 4022946109]", "pick object 314 way 0 [answers 2972918271]",
          "type value 1 450 [answers 3084225590]", "pick object 286 way 2 [answers 3532015736]",
          "pick object 91 way 3 [answers 3549616901]"}},
        // The suggested name taken back and another given: the fresh master
        // is stepped back over its suggestion as well.
        {"a step back in a master whose suggested name was replaced",
         {"start palette Действия с линиями [answers 2235141837]", "key Ctrl+Backspace [answers 3579108658]",
          "pick object 252 way 2 [answers 3559799807]", "type row 1 464 [answers 3564421862]",
          "pick object 946 way 3 [answers 2981143144]", "key F5 [answers 2265284412]",
          "key Down [answers 2486888249]", "type value 0 48 [answers 536262519]",
          "pick object 60 way 3 [answers 3010363644]", "key Ctrl+D [answers 2358063971]",
          "key Ctrl+I [answers 3166865669]", "Ctrl+Backspace on the input line [answers 218211816]"}},
    };
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.what);
        std::vector<walk::Action> actions;
        for (const char* line : sequence.lines)
            actions.push_back(DevWalk::Act(line));
        DevWalk walk;
        EXPECT_EQ(walk.Replay(actions), "");
    }
}

TEST(DevirevoravSequence, PrintedLinesReadBackAsTheirActions)
{
    const walk::Action value = DevWalk::Act("type value 3 417 [answers 99]: 12 Тс");
    EXPECT_EQ(value.line, "type value 3 417");
    EXPECT_EQ(value.a, 3);
    EXPECT_EQ(value.b, 417);
    EXPECT_EQ(value.answers, 99U);
    EXPECT_EQ(DevWalk::Act("key Ctrl+F9").line, "key Ctrl+F9");
    EXPECT_EQ(DevWalk::Act("pick object 812 way 2").a, 812);
    EXPECT_EQ(DevWalk::Act("click caption 5 of grid 1").b, 1);
    EXPECT_EQ(DevWalk::Act("menu Сервис/Настройки").line, "menu Сервис/Настройки");
    EXPECT_THROW(DevWalk::Act("key Ctrl+Q"), std::invalid_argument);
}

} // namespace

