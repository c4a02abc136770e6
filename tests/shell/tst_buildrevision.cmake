# The build's revision header, made by SCRIPT from a scratch git repository
# in WORK_DIR: outside a checkout, after a commit, after an edit, after the
# next commit, and run again with nothing changed.
#   cmake -DSCRIPT=<BuildRevision.cmake> -DGIT_EXECUTABLE=<git> -DWORK_DIR=<folder> -P tst_buildrevision.cmake
cmake_minimum_required(VERSION 3.25)

set(checkout ${WORK_DIR}/checkout)
set(header ${WORK_DIR}/generated/BuildRevision.h)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${checkout})

# Nothing of the machine's git set-up counts, and the search for a repository
# stops at the scratch folder, which lies inside the build's own checkout.
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{GIT_CONFIG_GLOBAL} /dev/null)
set(ENV{GIT_CEILING_DIRECTORIES} ${WORK_DIR})

function(run_git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -c user.name=Test -c user.email=test@localhost
        -c init.defaultBranch=main -c commit.gpgsign=false ${ARGN}
        WORKING_DIRECTORY ${checkout} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
        message(FATAL_ERROR "git ${ARGN} failed: ${out}")
    endif()
endfunction()

function(head_revision out_var)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=12 HEAD
        WORKING_DIRECTORY ${checkout} OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out_var} ${revision} PARENT_SCOPE)
endfunction()

# Runs the generator and checks the header it leaves.
function(expect_header step revision dirty)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${checkout} -DOUTPUT=${header}
        -DGIT_EXECUTABLE=${GIT_EXECUTABLE} -P ${SCRIPT} RESULT_VARIABLE failed ERROR_VARIABLE out)
    if(failed)
        message(FATAL_ERROR "${step}: the generator failed: ${out}")
    endif()
    file(READ ${header} text)
    string(FIND "${text}" "#define MAVO_BUILD_REVISION \"${revision}\"\n" at_revision)
    string(FIND "${text}" "#define MAVO_BUILD_DIRTY \"${dirty}\"\n" at_dirty)
    if(at_revision EQUAL -1 OR at_dirty EQUAL -1)
        message(FATAL_ERROR "${step}: expected revision ${revision} and dirty ${dirty}, the header reads:\n${text}")
    endif()
    message(STATUS "${step}: revision ${revision} dirty ${dirty}")
endfunction()

# A source tarball: no revision to tell, so nothing vouches for the sources.
expect_header("outside a checkout" 000000000000 true)

file(WRITE ${checkout}/main.cpp "int main() { return 0; }\n")
run_git(init --quiet)
run_git(add main.cpp)
run_git(commit --quiet -m first)
head_revision(first)
expect_header("first commit" ${first} false)

# Run again with nothing changed, a second later: the header keeps its time,
# so nothing that includes it is built again.
file(TIMESTAMP ${header} written "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
expect_header("unchanged" ${first} false)
file(TIMESTAMP ${header} kept "%s")
if(NOT kept STREQUAL written)
    message(FATAL_ERROR "unchanged: the header was written again (${written} then ${kept})")
endif()

file(APPEND ${checkout}/main.cpp "// an edit\n")
expect_header("edited" ${first} true)

run_git(commit --quiet -a -m second)
head_revision(second)
if(second STREQUAL first)
    message(FATAL_ERROR "the second commit has the first one's revision")
endif()
expect_header("second commit" ${second} false)

file(REMOVE_RECURSE ${WORK_DIR})
