#pragma once
// The yes-or-no options of the construction program: single bits of the two
// option words of its settings object, stored in the settings archive. Each
// is one check box of a settings page; the pages and the options' users
// read and write the masks (SetFlagBits), a few through named getters and
// setters of the settings object.

#include "geometry/helpers.h"

#include <cstdint>

namespace kv::opt {

// Option word 1; a fresh settings object holds OPTIONS1_DEFAULT.
enum Options1 : uint32_t {
    ACCESSORIES_FROM_DISPATCHER = 0x1,          // "Справочник фурнитуры из диспетчера"
    BLOCK_INVALID_DETAL_NAMES = 0x2,            // "Блокирование недопустимых имен деталей"
    BLOCK_INVALID_OBJECT_NAMES = 0x4,           // "Блокирование недопустимых имен объектов"
    DOS_STYLE_NEW_NAMES = 0x8,                  // "DOS-стиль имен новых объектов"
    KEEP_MEASURE_LINES = 0x10,                  // "Оставлять линии измерения на экране"
    ADD_SMOOTH_PART_WITHOUT_CTRL = 0x20,        // "Добавлять часть плавной линии в линию без Ctrl"
    LIMIT_ROW_HEIGHT = 0x40,                    // "Ограничить высоту строки "
    AUTO_START_MEASURE_MASTER = 0x80,           // "Автоматический запуск мастера измерений"
    COPY_IDENTIFICATION_TO_CLIPBOARD = 0x100,   // "Копировать текст идентификации в буфер обмена"
    SHOW_FORMULA_FOLDERS = 0x200,               // "Показывать папки в окне формул"
    INSERT_EMPTY_ROW_INTO_FOLDER = 0x400,       // "Сразу вставлять в папку пустую строку"
    COLOUR_FOLDERS = 0x800,                     // "Выделять папки разными цветами"
    ONE_DIMENSIONAL_TABLE = 0x1000,             // "Одномерная таблица"
    ADD_DOCUMENT_TYPE_TO_NAME = 0x2000,         // "Добавить тип документа в его название"
    BLOCK_LINE_STYLES = 0x4000,                 // "Блокировать стили линий"
    EXIT_CYCLE_BY_ENTER = 0x8000,               // "Выход из циклического оператора по Enter"
    DETAILED_MODULE_QUERIES = 0x10000,          // "Подробные запросы в модулях"
    SORT_BY_CLICK = 0x20000,                    // "Сортировать записи в окнах по клику мышки"
    KEEP_SORT_AFTER_CLOSE = 0x40000,            // "Сохранять тип сортировки после закрытия окна"
    SINGLE_WINDOW = 0x80000,                    // "Единое окно"
    // Set when the box "Мастер \"Отложить\" завершать линией " is clear.
    POSTPONE_MASTER_WITHOUT_LINE = 0x100000,
    MASTER_STARTS_CYCLED = 0x200000,            // "Мастер сразу запускается циклично"
    ASK_POINT_FOR_DIRECTION = 0x400000,         // "При задании направления запрашивать точку"
    COLOUR_TABLE_FORMULAS = 0x800000,           // "Выделять цветом табличные формулы"
    TABLE_ANGLE_TYPE = 0x1000000,               // "Задавать тип угла таблично"
    TABLE_OPERATOR_EDITING = 0x2000000,         // "Табличное редактирование операторов"

    OPTIONS1_DEFAULT = AUTO_START_MEASURE_MASTER,
};

// Option word 2; 0 in a fresh settings object.
enum Options2 : uint32_t {
    TABLE_OPERAND_EDITING = 0x1,                // "Табличное редактирование операндов"
    TABLE_OPERATOR_EDITING_AFTER_F7 = 0x2,      // "Табличное редактирование оператора после F7"
    BACK_TO_POINT_OR_LINE_CHANGE = 0x4,         // "Возврат к моменту изменения точки или линии"
    BACK_TO_DETAL_CHANGE = 0x8,                 // "Возврат к моменту изменения детали"
    SEAM_SHOWS_STEPS = 0x10,                    // "\"Шов\" - показывать промежуточные результаты"
    LEFT_BUTTON_POINTS_AND_LINES = 0x20,        // "Левой кнопкой мыши указывать и точки, и линии"
    SEAM_ALLOWANCES_IN_WINDOW = 0x40,           // "Задавать припуски на шов отдельным окном"
    NEW_DETAL_NAME_IN_WINDOW = 0x80,            // "Задавать имя новой детали отдельным окном"
    NEW_OBJECT_NAME_IN_WINDOW = 0x100,          // "Задавать имя новой точки или линии отдельным окном"
    MEASURE_LINE_FIRST = 0x200,                 // "При измерении расстояния линию указывать первой"
    SHOW_BRACKET_LEVELS = 0x400,                // "Показывать вложенность скобок"
    CLICK_WHILE_MASTER_WAITS = 0x800,           // "Толковать щелчок мыши по ожиданию мастера"

    OPTIONS2_DEFAULT = 0,
};

// 1 when the mask's bit is set.
inline int TestBit(uint32_t word, uint32_t mask)
{
    return (word & mask) != 0 ? 1 : 0;
}

// Sets the bit for a non-zero value, clears it for zero.
inline void SetBit(uint32_t& word, uint32_t mask, int on)
{
    SetFlagBits(&word, mask, on != 0);
}

} // namespace kv::opt
