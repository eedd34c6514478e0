// The operand grammars of the construction language, operator by operator.
// next (n) makes the following operand mandatory, alternative (a) makes it
// optional, loop (k) repeats the group that ends here from k nodes back.

#include "interpreter/operatorregistry.h"

#include <unordered_map>

namespace {

// A prompt: a string-table id, or a fixed text.
struct Prompt
{
    Prompt(unsigned id) : id(id) {}
    Prompt(const char16_t* text) : text(text) {}
    unsigned id = 0;
    const char16_t* text = nullptr;
};

class G
{
public:
    explicit G(CICOperatorDefinition& d) : m_def(d) {}
    G& f(int type, Prompt p)
    {
        m_node = p.text ? m_def.FirstOperandLiteral(type, QString::fromUtf16(p.text)) : m_def.FirstOperand(type, p.id);
        return *this;
    }
    G& n(int type, Prompt p)
    {
        m_node = p.text ? m_node->NextOperandLiteral(type, QString::fromUtf16(p.text)) : m_node->NextOperand(type, p.id);
        return *this;
    }
    G& a(int type, Prompt p)
    {
        m_node = p.text ? m_node->AltOperandLiteral(type, QString::fromUtf16(p.text)) : m_node->AltOperand(type, p.id);
        return *this;
    }
    G& loop(int back)
    {
        m_node->LoopBack(back);
        return *this;
    }

private:
    CICOperatorDefinition& m_def;
    CICOperandDefinition* m_node = nullptr;
};

using Builder = void (*)(G&);

// clang-format off
const std::unordered_map<int, Builder>& Grammars()
{
    static const std::unordered_map<int, Builder> grammars = {
        // ---- algorithm structure: control flow, blocks and modules
        {1081, [](G& g) { g.f(14, 16852); }},                                  // Стоп
        {1035, [](G& g) { g.f(23, 16472).a(14, 17000); }},                      // Если
        {1036, [](G&) {}},                                                     // Иначе
        {1033, [](G&) {}},                                                     // (
        {1034, [](G&) {}},                                                     // )
        {1031, [](G& g) { g.f(13, 16470); }},                                  // Метка
        {1032, [](G& g) { g.f(13, 16471); }},                                  // Переход
        {1027, [](G&) {}},                                                     // Пауза
        {1028, [](G& g) { g.f(33, 16467).a(14, 16469).loop(0); }},              // Модуль
        {1029, [](G& g) { g.f(13, 16469).loop(0); }},                           // Параметры
        {1104, [](G& g) { g.f(14, 16665).loop(0); }},                           // ОписательП
        {1030, [](G&) {}},                                                     // Возврат
        // The block row carries its formal parameters after the name.
        {1170, [](G& g) { g.f(13, 17001).a(13, 16469).loop(0); }},              // Блок
        {1171, [](G& g) { g.f(13, 17001).a(14, 16469).loop(0); }},              // Вызвать Блок
        {1172, [](G& g) { g.f(13, 17001); }},                                  // Возврат из блока

        // ---- sheets, variables, messages and name templates
        {1000, [](G& g) { g.f(15, 16583).n(21, 16584).n(21, 16585).a(13, 16586).a(21, u"Base X").n(21, u"Base Y"); }},
        {1046, [](G& g) { g.f(30, 16495); }},                                  // Перейти на лист
        {1011, [](G& g) { g.f(15, 16418).n(23, 16419).a(14, 16420); }},         // Присвоить
        {1167, [](G& g) { g.f(14, 16975).n(23, 16976).a(14, 16977); }},         // Переменная
        {1139, [](G& g) { g.f(14, 16831).n(23, 16832).a(14, 16833); }},         // Изменить
        {1143, [](G& g) { g.f(14, 16853); }},                                  // Сообщение
        {1144, [](G& g) { g.f(14, 16857).n(14, 16858); }},                      // Шаблон имен

        // ---- segments, arcs and circles
        {1002, [](G& g) { g.f(15, u"Введите имя нового отрезка").n(6, u"Укажите начало нового отрезка").n(6, u"Укажите конец нового отрезка"); }},
        {1003, [](G& g) { g.f(15, u"Введите имя новой окружности").n(6, u"Укажите точку центра новой окружности").n(21, u"Введите радиус новой окружности"); }},
        {1058, [](G& g) { g.f(15, u"Введите имя новой окружности").n(6, u"Укажите первую точку новой окружности").n(6, u"Укажите вторую точку новой окружности").n(20, u"Введите угол касательной в первой точке новой окружности"); }},
        {1059, [](G& g) { g.f(15, u"Введите имя новой окружности").n(6, u"Укажите первую точку новой окружности").n(6, u"Укажите вторую точку новой окружности").n(6, u"Укажите третью точку новой окружности"); }},
        {1060, [](G& g) { g.f(15, u"Введите имя новой дуги").n(6, u"Укажите первую точку новой дуги").n(6, u"Укажите вторую точку новой дуги").n(20, u"Введите угол касательной в первой точке новой дуги").n(13, u"Введите знак + или - для выбора способа проведения дуги"); }},
        {1061, [](G& g) { g.f(15, u"Введите имя новой дуги").n(6, u"Укажите первую точку новой дуги").n(6, u"Укажите вторую точку новой дуги").n(6, u"Укажите третью точку новой дуги"); }},

        // ---- smooth lines
        {1004, [](G& g) { g.f(15, 16598).n(48, 16600).a(48, 16599).loop(0); }}, // Плавная линия

        // ---- line editing and deletion
        {1021, [](G& g) { g.f(49, u"Укажите первый удаляемый объект").a(49, u"Укажите следующий удаляемый объект").loop(0); }},

        // ---- line corrections
        {1045, [](G& g) { g.f(1, u"Line").n(6, u"Point1").n(6, u"Point2").n(13, u"PointCorrect").loop(0); }},
        {1121, [](G& g) { g.f(1, u"Line").n(21, u"Lenght").n(6, u"Point1").n(6, u"Point2").n(23, u"PointsAmount").n(13, u"Arm").loop(0); }},

        // ---- pattern pieces
        {1026, [](G& g) { g.f(15, u"Введите имя новой детали").n(6, u"Укажите первую точку новой детали").n(1, u"Укажите первую линию новой детали")
                             .n(6, u"Укажите следующую точку новой детали").n(1, u"Укажите следующую линию новой детали")
                             .a(6, u"Укажите следующую точку новой детали").n(1, u"Укажите следующую линию новой детали").loop(1); }},
    };
    return grammars;
}
// clang-format on

} // namespace

namespace kv {

bool BuildOperatorGrammar(int id, CICOperatorDefinition& definition)
{
    const auto& grammars = Grammars();
    auto it = grammars.find(id);
    if (it == grammars.end())
        return false;
    G g(definition);
    it->second(g);
    return true;
}

} // namespace kv
