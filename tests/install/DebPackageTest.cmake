# Builds the Debian package from the build folder and reads it back: its
# control fields (name, version, library dependencies found by shlibdeps),
# its files and its scripts.
#   cmake -DBUILD_DIR=... -DCPACK=cpack -DVERSION=0.1.0 -P DebPackageTest.cmake
cmake_minimum_required(VERSION 3.25)

find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
  message("SKIP: dpkg-deb or dpkg-shlibdeps (dpkg-dev) is not installed")
  return()
endif()

set(work ${BUILD_DIR}/Testing/deb-test)
file(REMOVE_RECURSE ${work})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${work}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(deb ${work}/kivplus_${VERSION}_${arch}.deb)
if(NOT result EQUAL 0 OR NOT EXISTS ${deb})
  message(FATAL_ERROR "cpack -G DEB did not make ${deb} (${result}):\n${out}\n${err}")
endif()

function(field name wanted)
  execute_process(COMMAND ${DPKG_DEB} -f ${deb} ${name} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT value MATCHES "${wanted}")
    message(FATAL_ERROR "${name}: '${value}' does not match '${wanted}'")
  endif()
endfunction()
field(Package "^kivplus$")
field(Version "^${VERSION}$")
foreach(library libqt6widgets6 libqt6core6 libxml2 libxslt1.1 libudev1 libdeflate0)
  field(Depends "(^|, )${library} \\(>= ")
endforeach()

execute_process(COMMAND ${DPKG_DEB} -c ${deb} OUTPUT_VARIABLE listing)
foreach(file usr/bin/kivplus usr/bin/kivtool usr/bin/libseedkey.so usr/lib/libkiv.so usr/lib/pkgconfig/kiv.pc
    usr/include/kiv/KIV.h usr/lib/udev/rules.d/70-kiv2xx.rules usr/share/applications/kivplus.desktop
    usr/share/icons/hicolor/scalable/apps/kivplus.svg usr/share/man/man1/kivtool.1 usr/share/man/man1/kivplus.1
    usr/share/bash-completion/completions/kivtool usr/share/kivplus/examples/demo.kiv usr/share/mime/packages/kivplus.xml)
  if(NOT listing MATCHES " \\./${file}( -> [^\n]*)?\n")
    message(FATAL_ERROR "the package lacks /${file}:\n${listing}")
  endif()
endforeach()

execute_process(COMMAND ${DPKG_DEB} -I ${deb} postinst OUTPUT_VARIABLE postinst)
if(NOT postinst MATCHES "udevadm control --reload-rules")
  message(FATAL_ERROR "postinst does not reload the udev rules:\n${postinst}")
endif()
