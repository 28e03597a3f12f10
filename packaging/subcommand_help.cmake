# Writes a help2man include file with a section "COMMANDS": the --help of every subcommand of
# a program, as literal lines, so that the manual page lists every option there is and not
# only those of the top level. The subcommands are read from the program's own --help (the
# indented names under its "Subcommands:" heading).
#   cmake -DPROGRAM=<path> -DNAME=<name shown> -DOUT=<file> -P subcommand_help.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE top RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()
string(REGEX MATCH "(SUBCOMMANDS|Subcommands):\n(( +[^\n]*\n)+)" _ "${top}")
# The first word of each line of the block.
string(REGEX MATCHALL "\n +[a-z][a-z0-9-]*" names "\n${CMAKE_MATCH_2}")
set(text "[COMMANDS]\n")
foreach(entry ${names})
  string(STRIP "${entry}" sub)
  execute_process(COMMAND ${PROGRAM} ${sub} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${sub} --help failed (${rc})")
  endif()
  # roff: a backslash is \e, a minus \- (so that options copy as typed), and a line that
  # starts with a dot or an apostrophe is protected by \&.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS \"${NAME} ${sub}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUT} "${text}")
