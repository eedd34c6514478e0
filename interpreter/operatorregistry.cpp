/*
 * Joins the fixed operator table with bodies installed at run time and stores the resulting
 * definitions in the operator catalogue that interpreters read. The table decides which members an
 * operator has, a body supplies the code for them, and a missing body is replaced by a fallback
 * that reports the operator as not built when it is used. RegisterOperatorsFor is the way in for
 * an interpreter: it builds the catalogue, has RegisterOperators fill in the definitions if some
 * are absent, then hands the catalogue over. Bodies have to be in place before that, either
 * through InstallOperatorBody or through the installer, which runs at the first registration. The
 * bodies, the installer and the reader count are shared by the whole process.
 */
#include "interpreter/operatorregistry.h"

#include "settings/operatorcatalogue.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"

#include <algorithm>
#include <atomic>

#include <unordered_map>

namespace {

using X = CICOperatorTableRow;
using M = CICOperatorTableRow;

// clang-format off
const CICOperatorTableRow kTable[kv::kOperatorCount] = {
    {1000, 0x4020, X::ExecGeneric, false, M::MasterGeneric, true}, // "Лист"
    {1001, 0x4001, X::ExecOwn, false, M::MasterGeneric, false}, // "ТочкаК"
    {1002, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Отрезок"
    {1003, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Окружность"
    {1058, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Окружность2"
    {1059, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Окружность3"
    {1004, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Плавная линия"
    {1005, 0x4001, X::ExecOwn, false, M::MasterGeneric, false}, // "Проекция"
    {1006, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Отражение2"
    {1007, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Точка на линии"
    {1008, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Пересечение линий"
    {1009, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Пересечение дуг"
    {1010, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Ограничить линию"
    {1011, 0x4020, X::ExecOwn, false, M::MasterGeneric, false}, // "Присвоить"
    {1012, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Продлить"
    {1013, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "ПерпендикулярУст"
    {1014, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Параллель"
    {1015, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "БиссектрисаУст"
    {1016, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Вертикаль"
    {1017, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Горизонталь"
    {1018, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Наклонная"
    {1019, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Деление"
    {1020, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Разделить линию"
    {1021, 0x8104, X::ExecGeneric, false, M::MasterGeneric, true}, // "Удалить"
    {1022, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Сдвиг"
    {1023, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Сдвиг под углом"
    {1024, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Вращение"
    {1025, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Отражение"
    {1026, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Деталь"
    {1027, 0x8020, X::ExecNone, false, M::MasterNone, false}, // "Пауза"
    {1028, 0x8020, X::ExecOwn, true, M::MasterGeneric, false}, // "Модуль"
    {1029, 0x8020, X::ExecNone, true, M::MasterGeneric, false}, // "Параметры"
    {1030, 0x8020, X::ExecOwn, false, M::MasterNone, false}, // "Возврат"
    {1031, 0x8020, X::ExecNone, false, M::MasterGeneric, false}, // "Метка"
    {1032, 0x8020, X::ExecOwn, false, M::MasterGeneric, false}, // "Переход"
    {1035, 0x8020, X::ExecOwn, false, M::MasterGeneric, false}, // "Если"
    {1036, 0x8020, X::ExecOwn, false, M::MasterNone, false}, // "Иначе"
    {1033, 0x8020, X::ExecNone, false, M::MasterNone, false}, // "("
    {1034, 0x8020, X::ExecNone, false, M::MasterNone, false}, // ")"
    {1037, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Долевая линия"
    {1038, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Надсечки"
    {1039, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Косые надсечки"
    {1040, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Отклонение,%"
    {1041, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Раппорт"
    {1042, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Кратность"
    {1043, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Класс"
    {1044, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Вращение2"
    {1045, 0x8004, X::ExecOwn, false, M::MasterLineCorrection, false}, // "Коррекция"
    {1046, 0x8020, X::ExecOwn, false, M::MasterGeneric, false}, // "Перейти на лист"
    {1047, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Подобие"
    {1048, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Отражение1"
    {1049, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Вращение1"
    {1050, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "ПродлитьТ"
    {1051, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Копия детали"
    {1052, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "КопияДТ"
    {1053, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Касательная"
    {1054, 0x8104, X::ExecGeneric, false, M::MasterGeneric, true}, // "Переименовать"
    {1055, 0x8104, X::ExecGeneric, false, M::MasterGeneric, true}, // "Переименовать2"
    {1056, 0x8104, X::ExecGeneric, false, M::MasterGeneric, true}, // "Переименовать3"
    {1057, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "ПараллельТ"
    {1060, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Дуга2"
    {1061, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Дуга3"
    {1062, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Деление на N"
    {1063, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Шов"
    {1064, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Наметочная линия"
    {1065, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Наколы"
    {1071, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Прогнуть2"
    {1066, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Прогнуть"
    {1067, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Плавность"
    {1068, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Надписи"
    {1069, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Аннотация"
    {1070, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Совмещения"
    {1072, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Неподвижная точка"
    {1073, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Сгиб детали"
    {1074, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Копия"
    {1075, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "КопияТУст"
    {1076, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Копия линии"
    {1077, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Растянуть детали"
    {1079, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Достроить плавную"
    {1078, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Точку в деталь"
    {1080, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Изменить контур"
    {1081, 0x8020, X::ExecOwn, false, M::MasterGeneric, false}, // "Стоп"
    {1082, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Раскрытие"
    {1083, 0x4020, X::ExecOwn, false, M::MasterGeneric, false}, // "Импорт Стаприм"
    {1084, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "КопияТЗУст"
    {1085, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Развернуть деталь"
    {1086, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Удалить наколы"
    {1087, 0x8104, X::ExecGeneric, false, M::MasterGeneric, true}, // "Цвет"
    {1088, 0x4020, X::ExecGeneric, false, M::MasterGeneric, true}, // "Сцена"
    {1089, 0x4040, X::ExecGeneric, false, M::MasterGeneric, true}, // "Точка 3D"
    {1090, 0x4080, X::ExecGeneric, false, M::MasterGeneric, true}, // "Отрезок 3D"
    {1091, 0x4080, X::ExecGeneric, false, M::MasterGeneric, true}, // "Плавная линия 3D"
    {1092, 0x4040, X::ExecGeneric, false, M::MasterGeneric, true}, // "Точка на линии 3D"
    {1093, 0x4040, X::ExecOwn, false, M::MasterGeneric, false}, // "Проекция 3D"
    {1094, 0x8080, X::ExecGeneric, false, M::MasterGeneric, true}, // "Ограничить линию 3D"
    {1096, 0x8100, X::ExecGeneric, false, M::MasterGeneric, true}, // "Сдвиг 3D"
    {1095, 0x8100, X::ExecGeneric, false, M::MasterGeneric, true}, // "Вращение 3D"
    {1097, 0x8100, X::ExecGeneric, false, M::MasterGeneric, true}, // "Вращение2 3D"
    {1098, 0x4200, X::ExecGeneric, false, M::MasterGeneric, true}, // "Плоскость 3 точки"
    {1099, 0x8200, X::ExecGeneric, false, M::MasterGeneric, true}, // "Активизировать П"
    {1100, 0x4200, X::ExecGeneric, false, M::MasterGeneric, true}, // "Поверхность1"
    {1101, 0x4200, X::ExecGeneric, false, M::MasterGeneric, true}, // "Плоскость XY"
    {1102, 0x4200, X::ExecGeneric, false, M::MasterGeneric, true}, // "Плоскость XZ"
    {1103, 0x4200, X::ExecGeneric, false, M::MasterGeneric, true}, // "Плоскость YZ"
    {1104, 0x8020, X::ExecNone, false, M::MasterGeneric, false}, // "ОписательП"
    {1105, 0x4020, X::ExecGeneric, false, M::MasterGeneric, true}, // "Импорт рисунка"
    {1107, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Удалить надсечки"
    {1106, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Удалить наметочные"
    {1108, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Параллель к детали"
    {1109, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "ПрямоугольникУст"
    {1110, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Сдвиг по линии"
    {1111, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Точка"
    {1112, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Точка под углом"
    {1113, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "УравнятьУст"
    {1114, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Обозначить"
    {1115, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Обозначить все"
    {1116, 0x4020, X::ExecOwn, false, M::MasterGeneric, false}, // "Импорт модели"
    {1117, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Наметочные наколы"
    {1118, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "ДолевыеУ"
    {1119, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Ростовые надсечки"
    {1120, 0x4020, X::ExecOwn, false, M::MasterGeneric, false}, // "Импорт DXF уст"
    {1121, 0x8004, X::ExecOwn, false, M::MasterBezierCorrection, false}, // "Коррекция Безье"
    {1122, 0x8080, X::ExecGeneric, false, M::MasterGeneric, true}, // "Продлить3D"
    {1123, 0x8080, X::ExecGeneric, false, M::MasterGeneric, true}, // "ПродлитьТ3D"
    {1124, 0x4040, X::ExecGeneric, false, M::MasterGeneric, true}, // "Деление 3D"
    {1125, 0x4040, X::ExecGeneric, false, M::MasterGeneric, true}, // "Деление на N 3D"
    {1126, 0x8100, X::ExecGeneric, false, M::MasterGeneric, true}, // "Копия 3D"
    {1127, 0x4200, X::ExecGeneric, false, M::MasterGeneric, true}, // "Поверхность2"
    {1128, 0x4200, X::ExecGeneric, false, M::MasterGeneric, true}, // "Поверхность3"
    {1129, 0x4200, X::ExecGeneric, false, M::MasterGeneric, true}, // "Поверхность4"
    {1130, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Удалить долевые"
    {1131, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Симметричный рез"
    {1132, 0x4040, X::ExecGeneric, false, M::MasterGeneric, true}, // "ПересечениеЛ Пов"
    {1133, 0x4040, X::ExecGeneric, false, M::MasterGeneric, true}, // "Проекция Пов"
    {1134, 0x4080, X::ExecGeneric, false, M::MasterGeneric, true}, // "Пересечение Пов"
    {1135, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Удалить служебные"
    {1136, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Купон"
    {1137, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Порядок"
    {1138, 0x4004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Надпись чертежа"
    {1139, 0x8020, X::ExecOwn, false, M::MasterGeneric, false}, // "Изменить"
    {1140, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Уравнять длину"
    {1141, 0x8001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Пересечение2"
    {1142, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Раскрыть деталь"
    {1143, 0x8020, X::ExecGeneric, false, M::MasterGeneric, true}, // "Сообщение"
    {1144, 0x8020, X::ExecGeneric, false, M::MasterGeneric, true}, // "Шаблон имен"
    {1145, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Примерка BMP"
    {1146, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Точка плавной"
    {1147, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Метка на детали"
    {1148, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Огибающая линия"
    {1149, 0x8104, X::ExecGeneric, false, M::MasterGeneric, true}, // "Заменить"
    {1150, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Отложить"
    {1151, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Биссектриса"
    {1153, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Перпендикуляр"
    {1154, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "ПараллельУст"
    {1155, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Отложить по линии"
    {1156, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Повернуть"
    {1157, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Отразить"
    {1158, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Сдвинуть"
    {1159, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Продлить линию"
    {1160, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Сдвинуть по линии"
    {1161, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Прогнуть линию"
    {1162, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Приложить"
    {1163, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Исключить из детали"
    {1164, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "КопияТ"
    {1165, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "КопияТЗ"
    {1166, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Очистить чертеж"
    {1167, 0x4020, X::ExecOwn, false, M::MasterGeneric, false}, // "Переменная"
    {1168, 0x8004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Уравнять"
    {1169, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Долевая под углом"
    {1170, 0x8020, X::ExecNone, true, M::MasterGeneric, false}, // "Блок"
    {1171, 0x8020, X::ExecOwn, true, M::MasterGeneric, false}, // "Вызвать Блок"
    {1172, 0x8020, X::ExecOwn, false, M::MasterGeneric, false}, // "Возврат из блока"
    {1173, 0x20008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Наметка петель"
    {1174, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Скопировать деталь"
    {1175, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Приложить деталь"
    {1176, 0x4020, X::ExecOwn, false, M::MasterGeneric, false}, // "Импорт AAMA DXF"
    {1177, 0x8002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Направить линию"
    {1178, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Наметка стежки"
    {1179, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Прямоугольник"
    {1180, 0x10008, X::ExecGeneric, false, M::MasterGeneric, true}, // "Круг (эллипс)"
    {1182, 0x4004, X::ExecGeneric, false, M::MasterGeneric, true}, // "Ломаная"
    {1181, 0x4001, X::ExecGeneric, false, M::MasterGeneric, true}, // "Деление на N частей"
    {1183, 0x4002, X::ExecGeneric, false, M::MasterGeneric, true}, // "Параллель к линии"

};
// clang-format on

std::unordered_map<int, CICOperatorBody>& Bodies()
{
    // Constructed on the first call, so a body can be installed from the static initialisation of
    // another source file without depending on the order in which those run.
    static std::unordered_map<int, CICOperatorBody> bodies;
    return bodies;
}

// The one installer slot, empty until SetOperatorBodyInstaller fills it. It is returned by
// reference because callers both test it and assign to it.
std::function<void()>& Installer()
{
    static std::function<void()> installer;
    return installer;
}

// Gives the installer its single run, at the first registration that finds one set. With no
// installer the flag stays false, so one set later still gets its turn at the next registration.
// After the run, setting another installer has no effect here.
void RunInstallerOnce()
{
    static bool done = false;
    if (done || !Installer())
        return;
    // Set before the call, so that an installer which itself leads back to RegisterOperators is
    // not started a second time. It also means that an installer which throws is not tried again.
    done = true;
    Installer()();
}

// Fallback for a missing execute or stepBack member. Registration therefore succeeds without the
// body, and the error comes only when the operator is really carried out or stepped back. There is
// no return value because the call ends in a throw.
int NotBuiltMember(CICInterpretator& in)
{
    kv::ThrowOperatorNotBuilt(in);
}

// Fallback for a missing build member. The preview pointer tells the two uses apart: a list means
// that only a preview is wanted and the result is 0, while null means a real build, which must end
// with the error and not silently produce nothing.
int NotBuiltBuild(CICInterpretator& in, CICPreviewList* preview)
{
    // A preview of an operator without a body shows nothing.
    if (preview != nullptr)
        return 0;
    kv::ThrowOperatorNotBuilt(in);
}

// Makes the definition of one table row; the caller owns it. Members are copied out of the body as
// it is now, so a body installed, replaced or cleared afterwards does not change a definition
// already made. A member the row does not ask for is left unset even if the body brings one.
std::unique_ptr<CICOperatorDefinitionEx> MakeDefinition(const CICOperatorTableRow& row)
{
    auto def = std::make_unique<CICOperatorDefinitionEx>(row.flags);
    // Null when nothing is installed for this id, which is a normal case: every use below tests it
    // and then falls back.
    const CICOperatorBody* body = kv::FindOperatorBody(row.id);
    // The built-in grammar is tried first and writes straight into the definition; the body's
    // grammar is used only when there is none for the id. For 1002 the built-in one is found and a
    // body's grammar is ignored; 1001 has none, so its operands come from the body. An id listed
    // with an empty grammar, such as 1036, counts as found.
    if (!kv::BuildOperatorGrammar(row.id, *def) && body != nullptr && body->grammar)
        body->grammar(*def);

    switch (row.execute) {
    case X::ExecGeneric:
        // Empty: the step calls ExecuteByDefinition, which calls build.
        break;
    case X::ExecOwn:
        // For 1081 this takes the body's execute if there is one, otherwise the fallback that
        // throws. The member is thus set in both cases, which matters because an empty m_execute
        // would send the step to ExecuteByDefinition.
        def->m_execute = body != nullptr && body->execute ? body->execute : CICOperatorDefinitionEx::Member(NotBuiltMember);
        break;
    case X::ExecNone:
        // The row has no action when a run reaches it, as with 1027 or 1031. A function returning
        // 0 is needed here, since leaving the member empty would select the generic path. A body's
        // execute is not looked at.
        def->m_execute = [](CICInterpretator&) { return 0; };
        break;
    }
    // The generic path of execution ends in this member, so a row marked for it gets either the
    // body's build or the fallback, not an empty one.
    if (row.build)
        def->m_build = body != nullptr && body->build ? body->build : CICOperatorDefinitionEx::BuildMember(NotBuiltBuild);
    // Set for the few rows that need more than the usual step back, for example 1028 and 1171. For
    // other rows the member stays empty.
    if (row.stepBack)
        def->m_stepBack = body != nullptr && body->stepBack ? body->stepBack : CICOperatorDefinitionEx::Member(NotBuiltMember);

    const int id = row.id;
    switch (row.master) {
    case M::MasterGeneric:
        def->m_startMaster = body != nullptr && body->startMaster
            ? body->startMaster
            : CICOperatorDefinitionEx::MasterMember([](CICInterpretator& in, int operatorId) {
                  // Unlike execute and build, a missing startMaster is no error here: the common
                  // master is started by operator id and 1 is returned. A body needs its own
                  // startMaster only to replace that.
                  in.StartOperatorMaster(operatorId);
                  return 1;
              });
        break;
    case M::MasterLineCorrection:
    case M::MasterBezierCorrection:
        // The correction operators 1045 and 1121 have no common master to fall back on, so without
        // a body starting one ends with the not-built error. The id parameter is unnamed because
        // the error takes the name from the interpreter.
        def->m_startMaster = body != nullptr && body->startMaster
            ? body->startMaster
            : CICOperatorDefinitionEx::MasterMember([](CICInterpretator& in, int) -> int { kv::ThrowOperatorNotBuilt(in); });
        break;
    // Rows without operands to ask for, such as 1027 or 1036, keep m_startMaster empty, and a
    // body's startMaster is ignored.
    case M::MasterNone:
        break;
    }
    (void)id;
    return def;
}

} // namespace

namespace kv {

// Gives the first of kOperatorCount rows. Their order is the order of the catalogue's records,
// because RegisterOperators matches the two by position.
const CICOperatorTableRow* OperatorTable()
{
    return kTable;
}

const CICOperatorTableRow* FindOperatorTableRow(int id)
{
    // The ids are not in ascending order (1058 and 1059 stand between 1003 and 1004), so the row
    // can be found neither by subtracting 1000 nor by a binary search.
    for (const CICOperatorTableRow& row : kTable)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Stores the body under its id. A second body for the same id replaces the first one whole;
// members are not merged, so one left empty in the new body falls back even if the old body had
// it. Definitions already in the catalogue keep the old members until RegisterOperators makes them
// again.
void InstallOperatorBody(int id, CICOperatorBody body)
{
    Bodies()[id] = std::move(body);
}

// The pointer goes to the entry in the map. Adding other bodies leaves it valid, but it ends with
// ClearOperatorBodies, so it should be used at once and not kept.
const CICOperatorBody* FindOperatorBody(int id)
{
    auto it = Bodies().find(id);
    return it == Bodies().end() ? nullptr : &it->second;
}

// Empties the map only. Definitions made before keep their copied members, and the installer is
// not run again, so a later RegisterOperators would find just the bodies installed after this
// call.
void ClearOperatorBodies()
{
    Bodies().clear();
}

// Has to be called before the first registration that should see the bodies, since the installer
// is started from there and not from here.
void SetOperatorBodyInstaller(std::function<void()> installer)
{
    Installer() = std::move(installer);
}

// Makes a new definition for each record whose id agrees with the table row at the same position,
// and returns true only if the two agree completely. On false the matching records have still been
// filled, unless the definition field itself is missing. Each call replaces the definitions held
// before, so pointers into them become invalid.
bool RegisterOperators(CICOperatorDefinitions& catalogue)
{
    // Must come before the loop: MakeDefinition looks the bodies up, and one installed later would
    // leave the fallback in the definition.
    RunInstallerOnce();
    CICField* field = catalogue.GetField(CICOperatorDefinitions::colDefinition);
    if (field == nullptr)
        return false;
    // A different number of records already makes the result false, but the rows both sides have
    // are still filled.
    bool all = catalogue.GetNumRecords() == kOperatorCount;
    // The loop moves the current record, so the position is kept here and put back at the end.
    const int current = catalogue.GetCurRecord();
    catalogue.SetStateFlat();
    const int rows = std::min(catalogue.GetNumRecords(), kOperatorCount);
    for (int row = 0; row < rows; ++row) {
        // Position and id must both agree. Row 4 of the table is 1058; a catalogue sorted by id
        // would have 1004 there, and that record would be skipped with its old content while the
        // result becomes false.
        if (catalogue.GetId(row) != uint32_t(kTable[row].id)) {
            all = false;
            continue;
        }
        std::unique_ptr<CICOperatorDefinitionEx> def = MakeDefinition(kTable[row]);
        // The field writes to the current record, so the move has to come before SetAsPointer;
        // otherwise the definition would land in another operator's record.
        catalogue.GotoRecord(row);
        // The field owns the definition and deletes the one it held.
        field->SetAsPointer(def.release());
    }
    catalogue.SetStateBrowse();
    // Restored only if there was a valid position before; a negative one means there is nothing to
    // go back to.
    if (current >= 0 && current < catalogue.GetNumRecords())
        catalogue.GotoRecord(current);
    return all;
}

namespace {

// The number of current users that need the catalogue left unchanged. Atomic, so that threads can
// count themselves in and out without a lock.
std::atomic<int> g_catalogueReaders {0};

// Every row of the table has its definition in the catalogue.
bool HoldsAllDefinitions(const CICOperatorDefinitions& catalogue)
{
    // Records beyond the table's rows are accepted here, although RegisterOperators answers false
    // for them.
    if (catalogue.GetNumRecords() < kOperatorCount)
        return false;
    // Only records whose id matches the table are asked for a definition. RegisterOperators skips
    // the others, so counting them as absent would cause every definition to be made anew on each
    // call.
    for (int row = 0; row < kOperatorCount; ++row)
        if (catalogue.GetId(row) == uint32_t(kTable[row].id) && catalogue.GetDefinition(row) == nullptr)
            return false;
    return true;
}

} // namespace

// Takes a signed count: a positive one adds readers, a negative one takes them off. Each addition
// needs its matching removal, or RegisterOperatorsFor would stay on its short path and no longer
// bring the catalogue up to date.
void AddCatalogueReaders(int count)
{
    g_catalogueReaders += count;
}

// Prepares the application's catalogue and gives the interpreter a pointer to it. False means that
// there are no application parameters of the expected class, and the interpreter is then left as
// it was. True says that the interpreter has its catalogue, not that every table row matched: the
// result of RegisterOperators is not passed on.
bool RegisterOperatorsFor(CICInterpretator& interpreter)
{
    auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
    if (params == nullptr)
        return false;
    // While readers are counted the shared catalogue must not be rebuilt or have its current
    // record moved, so it is handed over as it stands. Nothing is filled in on this path, so a
    // complete call has to come before the first reader is counted.
    if (g_catalogueReaders > 0) {
        interpreter.SetCatalogue(&params->m_operators);
        return true;
    }
    // Comes first because definitions are attached to existing records and matched by their ids.
    params->BuildOperatorCatalogue();
    // The definitions are made once: the masters and operand lists of the
    // documents open already point into them, and new ones would be the
    // same.
    if (!HoldsAllDefinitions(params->m_operators))
        RegisterOperators(params->m_operators);
    // This and the next call are made each time, also when the definitions were kept from an
    // earlier call.
    params->MarkOperatorLists();
    params->ApplyDefaultOperandTables();
    // The interpreter gets the catalogue inside the application parameters, not one of its own, so
    // interpreters prepared here work on the same records and definitions.
    interpreter.SetCatalogue(&params->m_operators);
    return true;
}

// Ends the attempt to use an operator without a body. The name comes from the interpreter's
// current operator, so the fallbacks need not know which row they were made for.
void ThrowOperatorNotBuilt(CICInterpretator& interpreter)
{
    interpreter.ThrowParseError(
        QStringLiteral("Operator \"%1\" is not built yet.").arg(interpreter.GetCurrentOperatorName()), nullptr,
        QString(), -1);
}

} // namespace kv
