# Refuses text beyond ASCII handed to a Latin-1 conversion. Sources are UTF-8, so such a literal
# shows each of its bytes as a character of its own ("Customize…" as "Customizeâ€¦"); text beyond
# ASCII is written as UTF-16, u"…"_s or a QStringView of u"…".
# Run as: cmake -DFILES=<file listing one source per line> -DBASE=<folder of relative names>
#               -DSTAMP=<file to touch> -P CheckLatin1Text.cmake

# A double-quoted literal (escapes included) or a character literal.
set(string_literal "\"([^\"\\\\]|\\\\.)*\"")
set(char_literal "'([^'\\\\]|\\\\.)*'")
set(space "[ \t\r\n]*")
set(conversion "(QLatin1StringView|QLatin1String|QLatin1Char|fromLatin1)${space}\\(${space}(${string_literal}(${space}${string_literal})*|${char_literal})")
set(suffixed "(${string_literal}|${char_literal})_L1")
# Any byte that is neither printable ASCII nor blank space.
set(beyond_ascii "[^\t\r\n -~]")

file(STRINGS "${FILES}" sources)
set(faults "")
foreach(source IN LISTS sources)
  if(NOT IS_ABSOLUTE "${source}")
    set(source "${BASE}/${source}")
  endif()
  file(READ "${source}" text)
  if(NOT text MATCHES "${beyond_ascii}")
    continue()
  endif()
  foreach(pattern IN ITEMS "${conversion}" "${suffixed}")
    set(rest "${text}")
    while(rest MATCHES "${pattern}")
      set(found "${CMAKE_MATCH_0}")
      string(FIND "${rest}" "${found}" at)
      if(found MATCHES "${beyond_ascii}")
        string(FIND "${text}" "${found}" offset)
        string(SUBSTRING "${text}" 0 ${offset} before)
        string(REGEX MATCHALL "\n" lines "${before}")
        list(LENGTH lines line)
        math(EXPR line "${line} + 1")
        string(APPEND faults "${source}:${line}: text beyond ASCII read as Latin-1: ${found}\n")
      endif()
      string(LENGTH "${found}" length)
      math(EXPR after "${at} + ${length}")
      string(SUBSTRING "${rest}" ${after} -1 rest)
    endwhile()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}Write such text as UTF-16: u\"…\"_s, or a QStringView of u\"…\".")
endif()
file(TOUCH "${STAMP}")
