# Installs the build into a fresh prefix and uses what was installed: the
# files are in place, the installed kivtool runs from there, and a program
# builds against the installed header and kiv.pc and runs with libkiv.so.
#   cmake -DBUILD_DIR=... -DLIBDIR=lib -DCXX=c++ -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)

set(work ${BUILD_DIR}/Testing/install-test)
set(prefix ${work}/prefix)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
  set(errors "${err}" PARENT_SCOPE)
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file
    bin/kivplus bin/kivtool bin/libseedkey.so
    ${LIBDIR}/libkiv.so ${LIBDIR}/pkgconfig/kiv.pc
    include/kiv/KIV.h include/kiv/KIVMessages.h include/kiv/KIVCanRecord.h
    share/applications/kivplus.desktop share/icons/hicolor/scalable/apps/kivplus.svg
    share/kivplus/examples/demo.dbc share/kivplus/examples/demo.kiv
    share/kivplus/translations/kivplus_en.qm
    lib/udev/rules.d/70-kiv2xx.rules
    share/man/man1/kivtool.1 share/man/man1/kivplus.1 share/bash-completion/completions/kivtool share/mime/packages/kivplus.xml)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(READ ${prefix}/lib/udev/rules.d/70-kiv2xx.rules rules)
foreach(wanted [[ATTRS{idVendor}=="0483", ATTRS{idProduct}=="5740", TAG+="uaccess"]]
               [[ATTRS{idVendor}=="0525", ATTRS{idProduct}=="a4a7", TAG+="uaccess"]])
  string(FIND "${rules}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the udev rule lacks ${wanted}")
  endif()
endforeach()
file(READ ${prefix}/share/applications/kivplus.desktop desktop)
if(NOT desktop MATCHES "\nExec=kivplus %f\n" OR NOT desktop MATCHES "\nIcon=kivplus\n"
   OR NOT desktop MATCHES "\nMimeType=application/x-kivplus-keymap;")
  message(FATAL_ERROR "the desktop entry does not start kivplus with its icon:\n${desktop}")
endif()

# The installed programs take libkiv.so from the prefix, not from the build.
foreach(program kivtool kivplus)
  run("ldd ${program}" ldd ${prefix}/bin/${program})
  if(NOT output MATCHES "libkiv\\.so[^\n]*=> ${prefix}/")
    message(FATAL_ERROR "${program} does not load the installed libkiv.so:\n${output}")
  endif()
endforeach()

run("installed kivtool db dump" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
    ${prefix}/bin/kivtool db dump ${prefix}/share/kivplus/examples/demo.dbc)
if(NOT output MATCHES "\"messages\": \\[")
  message(FATAL_ERROR "kivtool db dump printed:\n${output}")
endif()

# The installed programs find the installed English catalogue.
run("installed kivtool --lang en" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
    ${prefix}/bin/kivtool --lang en db dump ${prefix}/share/kivplus/examples/demo.dbc)
if(errors MATCHES "cannot read")
  message(FATAL_ERROR "the installed kivtool did not find its English catalogue:\n${errors}")
endif()

file(WRITE ${work}/probe.cpp [[
#include <kiv/KIV.h>

#include <cstdio>

int main()
{
    CKIV* kiv = CKIV::getInstance();
    if (kiv->connectUSB("/dev/kiv-install-probe") != KIVCommon::KIV_FAIL)
        return 1;
    char reason[128];
    if (kiv->esGetLastOpenError(reason, sizeof reason) != KIVCommon::KIV_OK)
        return 1;
    std::puts(reason);
    return 0;
}
]])
run("pkg-config" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
    pkg-config --cflags --libs kiv)
string(STRIP "${output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run("building against the installed library" ${CXX} -std=c++17 -Wall -Wextra -Werror ${work}/probe.cpp ${flags}
    -o ${work}/probe)
run("the probe" ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${work}/probe)
if(NOT output STREQUAL "cannot open /dev/kiv-install-probe: No such file or directory\n")
  message(FATAL_ERROR "the probe printed: ${output}")
endif()

file(REMOVE_RECURSE ${work})
