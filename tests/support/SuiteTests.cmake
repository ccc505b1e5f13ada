# Lists a test program's cases and writes one CTest test per suite, or per run of at most
# CHUNK cases of a larger suite: each test process pays its start (sanitizer shadow, Qt, a
# virtual X server) once for several cases instead of once per case.
# Run after each link: cmake -DEXE= -DOUT= -DWORKDIR= -DCHUNK= -DCOST= [-DLAUNCHER=] -P SuiteTests.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                        ${EXE} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} could not list its tests (${status}):\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  # Parameterised cases carry their value after "  # ".
  string(REGEX REPLACE " +#.*$" "" line "${line}")
  if(line MATCHES "^  +(.+)$")
    list(APPEND cases_${suite} "${suite}.${CMAKE_MATCH_1}")
  elseif(line MATCHES "^(.+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
  endif()
endforeach()

set(launcher "")
if(LAUNCHER)
  set(launcher "[==[${LAUNCHER}]==] ")
endif()
set(text "")
foreach(suite IN LISTS suites)
  list(LENGTH cases_${suite} count)
  math(EXPR parts "(${count} + ${CHUNK} - 1) / ${CHUNK}")
  # Cases spread evenly over the parts, in the order the program runs them.
  set(part 0)
  set(first 0)
  while(part LESS parts)
    math(EXPR part "${part} + 1")
    math(EXPR size "(${count} - ${first} + ${parts} - ${part}) / (${parts} - ${part} + 1)")
    list(SUBLIST cases_${suite} ${first} ${size} chosen)
    math(EXPR first "${first} + ${size}")
    list(JOIN chosen ":" filter)
    if(parts EQUAL 1)
      set(name "${suite}")
    else()
      set(name "${suite}(${part}/${parts})")
    endif()
    math(EXPR cost "${size} * ${COST}")
    # A window case (cost 30) gets 600 s, another case 20 s, a test at least 1200 s: room for
    # a machine six times slower than a quiet one, where a window case takes up to 100 s.
    math(EXPR timeout "${cost} * 20")
    if(timeout LESS 1200)
      set(timeout 1200)
    endif()
    string(APPEND text
      "add_test([==[${name}]==] ${launcher}[==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
      " TIMEOUT ${timeout} COST ${cost} RESOURCE_GROUPS cpu:1)\n")
  endwhile()
endforeach()
file(WRITE "${OUT}" "${text}")
