# cmake -DINPUT=<text file> -DOUTPUT=<header> -DNAME=<identifier> -P EmbedText.cmake
# Writes a header that holds the file's text as `inline constexpr char NAME[]`.
file(READ "${INPUT}" text)
string(FIND "${text}" ")embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's closing mark")
endif()
get_filename_component(source_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}" "#pragma once\n// Generated from ${source_name} at build time.\n\ninline constexpr char ${NAME}[] = R\"embedded(${text})embedded\";\n")
