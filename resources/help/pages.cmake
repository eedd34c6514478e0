# The help pages of the programs, made when the build is configured:
# resources/help/<program>/ copied beside the programs with the style
# help.css, and one page per
# operator of the construction language (topic: operator id + 1) written
# from the operator texts of the string table. The operator list's page
# (10001) gets the list of them in place of its "<!--operators-->" line.
#
# In: KV_HELP_SOURCE (resources/help), KV_HELP_OUT (the built help folder),
# KV_OPERATOR_TEXTS (the operator texts, id<TAB>name\ndescription\nsyntax).

function(_kv_html_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(kv_make_help_pages)
  file(GLOB_RECURSE sources RELATIVE ${KV_HELP_SOURCE} ${KV_HELP_SOURCE}/*/*.html)
  foreach(page ${sources})
    if(NOT page STREQUAL "devirevorav/10001.html")
      configure_file(${KV_HELP_SOURCE}/${page} ${KV_HELP_OUT}/${page} COPYONLY)
    endif()
  endforeach()
  # One style for the pages of every program.
  foreach(program devirevorav ladderon kroveta rezoridudarar)
    configure_file(${KV_HELP_SOURCE}/help.css ${KV_HELP_OUT}/${program}/help.css COPYONLY)
  endforeach()

  # Semicolons and brackets would split CMake's lists: they travel as
  # character references, which the pages show as the characters.
  file(READ ${KV_OPERATOR_TEXTS} texts)
  string(REPLACE ";" "&#59;" texts "${texts}")
  string(REPLACE "[" "&#91;" texts "${texts}")
  string(REPLACE "]" "&#93;" texts "${texts}")
  string(REPLACE "\n" ";" lines "${texts}")
  set(index "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9]+)\t(.*)$")
      continue()
    endif()
    set(id ${CMAKE_MATCH_1})
    set(text "${CMAKE_MATCH_2}")
    math(EXPR topic "${id} + 1")
    # Name, description and syntax line are separated by a written "\n".
    string(REPLACE "\\n" ";" parts "${text}")
    list(GET parts 0 name)
    list(LENGTH parts count)
    set(description "")
    set(syntax "")
    if(count GREATER 1)
      list(GET parts 1 description)
    endif()
    if(count GREATER 2)
      list(GET parts 2 syntax)
    endif()
    _kv_html_escape("${name}" name)
    _kv_html_escape("${description}" description)
    _kv_html_escape("${syntax}" syntax)
    string(STRIP "${description}" description)
    if(description STREQUAL "")
      set(about "")
    else()
      set(about "<p class=\"lead\">${description}.</p>\n")
    endif()
    file(WRITE ${KV_HELP_OUT}/devirevorav/${topic}.html
"<!DOCTYPE html>
<html lang=\"ru\"><head><meta charset=\"utf-8\"><title>Оператор «${name}»</title>
<link rel=\"stylesheet\" href=\"help.css\"></head><body>
<p class=\"nav\"><a href=\"20010.html\">Содержание справки</a> · <a href=\"10001.html\">Список операторов</a> · <a href=\"20004.html\">Окно операторов</a></p>
<h1>Оператор «${name}»</h1>
${about}<h2>Запись в алгоритме</h2>
<pre>${syntax}</pre>
<p>Слова, написанные заглавными буквами, — операнды: имена точек, линий и деталей чертежа, числа и формулы. Операнды пишутся через пробел в порядке записи; имя, в котором есть пробел, берется в кавычки. Операнды, которые повторяются (<code>...</code>), можно указать столько раз, сколько нужно.</p>
<h2>Как ввести оператор</h2>
<ul>
<li>Откройте палитру операторов (меню <b>Мастера</b>, например «Все операторы», <kbd>Alt^0</kbd>) и выберите «${name}»: мастер оператора спросит операнды по одному в строке ввода окна вывода, а точки и линии можно указывать щелчком в окне чертежа. <kbd>Enter</kbd> принимает операнд, <kbd>F10</kbd> выполняет мастер, <kbd>Esc</kbd> отменяет его.</li>
<li>Или напишите строку прямо в окне операторов: название оператора и его операнды, затем выполните ее шагом вперед (<kbd>F10</kbd>).</li>
</ul>
<p>Ошибку в операндах программа показывает в окне вывода; чертеж при этом остается таким, каким был до строки. Клавиша <kbd>F1</kbd> на строке алгоритма открывает страницу ее оператора.</p>
</body></html>
")
    string(APPEND index "<li><a href=\"${topic}.html\">${name}</a>")
    if(NOT description STREQUAL "")
      string(APPEND index " — ${description}")
    endif()
    string(APPEND index "</li>\n")
  endforeach()

  file(READ ${KV_HELP_SOURCE}/devirevorav/10001.html list_page)
  string(REPLACE "<!--operators-->" "<ul class=\"operators\">\n${index}</ul>" list_page "${list_page}")
  file(WRITE ${KV_HELP_OUT}/devirevorav/10001.html "${list_page}")
endfunction()
